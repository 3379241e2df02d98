#pragma once
// A record of an input file (kind 1): a view of one row of the file's store (see CM010101_DBRecord).
#include "model/M010101_DBRecord.h"

class CM010101_OrgDBRecord : public CM010101_DBRecord {
public:
    CM010101_OrgDBRecord() = default;
    CM010101_OrgDBRecord(const CM010101_FieldStore* store, std::uint32_t row) : CM010101_DBRecord(store, row) {}
};
