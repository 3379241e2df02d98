#pragma once
// Element "sample_doc": the sample document, into which the sample text is typeset.
#include "model/M0104_LayoutDoc.h"

class CM0104_SampleDoc : public CM0104_LayoutDoc {
public:
    CM0104_SampleDoc(CM00_KSXElement* parent, CKSX* document) : CM0104_LayoutDoc(parent, document, {326, 310, 318}) {}
};
