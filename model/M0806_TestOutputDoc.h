#pragma once
// Element "test_output_doc" of the execution section: the preview document of a test run.
#include "core/ZWTINI.h"
#include "model/M0806_OutputDoc.h"

class CM0806_TestOutputDoc : public CM0806_OutputDoc {
public:
    explicit CM0806_TestOutputDoc(CM00_KSXElement* parent) : CM0806_OutputDoc(parent, Settings().MakeAbsolutePath(Settings().GetLayoutSoftFName())) {}
};
