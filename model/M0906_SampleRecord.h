#pragma once
// Element "sample_record": the tag template put before each sample record.
#include "model/M09_TagTemplateElement.h"
#include "core/ZWTINI.h"

class CM0906_SampleRecord : public CM09_TagTemplateElement {
public:
    explicit CM0906_SampleRecord(CM00_KSXElement* parent) : CM09_TagTemplateElement(parent, Settings().GetSampleRecordComment()) {}
};
