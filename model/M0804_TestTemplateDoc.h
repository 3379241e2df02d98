#pragma once
// Element "test_template_doc" of the execution section: the template document of the test run and the section the output goes into.
#include "model/M0104_LayoutDoc.h"

class CM0804_TestTemplateDoc : public CM0104_LayoutDoc {
public:
    CM0804_TestTemplateDoc(CM00_KSXElement* parent, CKSX* document) : CM0104_LayoutDoc(parent, document, {330, 314, 322}) {}
};
