#pragma once
// A record of an input file (kind 1).
#include "model/M010101_DBRecord.h"

class CM010101_Order;

class CM010101_OrgDBRecord : public CM010101_DBRecord {
public:
    explicit CM010101_OrgDBRecord(CM010101_Order* owner) : CM010101_DBRecord(kOrgDB), m_pOwner(owner) {}
    CM010101_OrgDBRecord(CM010101_Order* owner, const CM010101_FieldStore* store,
                         const CM010101_FieldStore::Span& span, int count)
        : CM010101_DBRecord(kOrgDB, store, span, count), m_pOwner(owner)
    {
    }

    CM010101_Order* m_pOwner;
};
