#pragma once
// Element "sample_field": the tag template of one field of a sample record.
#include "model/M09_TagTemplateElement.h"
#include "core/ZWTINI.h"

class CM0907_SampleField : public CM09_TagTemplateElement {
public:
    explicit CM0907_SampleField(CM00_KSXElement* parent) : CM09_TagTemplateElement(parent, Settings().GetSampleFieldComment()) {}
};
