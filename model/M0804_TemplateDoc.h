#pragma once
// Element "template_doc" of the execution section: the template document of the batch run and the section the output goes into.
#include "model/M0104_LayoutDoc.h"

class CM0804_TemplateDoc : public CM0104_LayoutDoc {
public:
    CM0804_TemplateDoc(CM00_KSXElement* parent, CKSX* document) : CM0104_LayoutDoc(parent, document, {332, 316, 324}) {}
};
