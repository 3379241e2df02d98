#pragma once
// Element "sample_record" of the execution section: the sample and input records a test run uses.
// Read and written like the file-process section's own "sample_record".
#include "model/M0105_SampleRecord.h"

class CM0803_SampleRecord : public CM0105_SampleRecord {
public:
    explicit CM0803_SampleRecord(CM00_KSXElement* parent) : CM0105_SampleRecord(parent) {}
};
