#pragma once
// Element "sample_text": the tagged text of the sample document.
#include "model/M09_PathElement.h"
#include "core/ZWTINI.h"

class CM0905_SampleText : public CM09_PathElement {
public:
    explicit CM0905_SampleText(CM00_KSXElement* parent) : CM09_PathElement(parent, QStringLiteral("fname"), Settings().GetSampleTextFName()) {}
};
