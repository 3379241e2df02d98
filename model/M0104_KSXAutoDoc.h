#pragma once
// Element "ksx_auto_doc": the document the user styled, from which style statements are generated.
#include "model/M0104_LayoutDoc.h"

class CM0104_KSXAutoDoc : public CM0104_LayoutDoc {
public:
    CM0104_KSXAutoDoc(CM00_KSXElement* parent, CKSX* document) : CM0104_LayoutDoc(parent, document, {328, 312, 320}) {}
};
