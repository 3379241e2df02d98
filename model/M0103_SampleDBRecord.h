#pragma once
// A sample row (title, minimum, average or maximum) in the form of an input record, so the engines
// read sample rows and input rows alike. Row numbers stay 0.
#include "model/M010101_DBRecord.h"

class CM0103_SampleDB;

class CM0103_SampleDBRecord : public CM010101_DBRecord {
public:
    explicit CM0103_SampleDBRecord(CM0103_SampleDB* owner) : CM010101_DBRecord(kSample), m_pOwner(owner) {}
    void RemoveAll() { RemoveAllFields(); }

    CM0103_SampleDB* m_pOwner;
};
