#pragma once
// The last choices of the single-column test: element "test_one_field".
#include "model/M0400_TestRecord.h"

class CM0403_TestOneField : public CM0400_TestRecord {
public:
    using CM0400_TestRecord::CM0400_TestRecord;

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // The column-processing dialog's test-data choice and the column under test.
    void SetFromDialog(short testDB, const QString& outField);

    QString m_strOutField;
};
