#pragma once
// The test-data choice shared by the single-column and all-column tests: which data ("test_db")
// and which record ("record": a sample record, a record number or, for the single-column test
// only, a typed value).
#include "model/M00_KSXElement.h"

#include <QString>

class CM04_TextProcess;
class CXmlElement;

class CM0400_TestRecord : public CM00_KSXElement {
public:
    enum TestDB : short { kSampleDB = 0, kOriginalDB = 1, kKeyboard = 2 };
    enum SampleRecord : short { kMin = 0, kAve = 1, kMax = 2 };

    explicit CM0400_TestRecord(CM04_TextProcess* owner) : m_pParent(owner) {}

    void SetSampleRecord(short sample) { m_nSampleRecord = sample; }
    void SetRecordNo(int number) { m_nRecordNum = number; }

    CM04_TextProcess* m_pParent;
    short m_nTestDB = kSampleDB;
    short m_nSampleRecord = kAve;
    int m_nRecordNum = 1;
    QString m_strKbText; // the single-column test's typed value

protected:
    // "test_db" ("kb" only when allowed), then "record" read for the test data that leaves.
    void OpenRecord(const CXmlElement& node, bool allowKb);
    void SaveRecord(CXmlElement& element) const;
};
