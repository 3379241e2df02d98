#pragma once
// The last choices of the all-column test: element "test_all_field". Its data is the sample or
// the original databases; a typed value is not offered.
#include "model/M0400_TestRecord.h"

class CM0404_TestAllField : public CM0400_TestRecord {
public:
    using CM0400_TestRecord::CM0400_TestRecord;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    void SetTestDB(short testDB) { m_nTestDB = testDB; }
};
