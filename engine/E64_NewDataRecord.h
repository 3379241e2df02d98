#pragma once
// The processed record of one row: one processed field per processed column of the style sheet,
// field i for processed column i.
#include <QString>
#include <QStringList>
#include <vector>

class CE64_NewDataField;
class CM010101_OrgDBRecord;
class CM0103_SampleDBRecord;

class CE64_NewDataRecord {
public:
    explicit CE64_NewDataRecord(CM010101_OrgDBRecord* record);
    explicit CE64_NewDataRecord(CM0103_SampleDBRecord* sample);
    virtual ~CE64_NewDataRecord();
    CE64_NewDataRecord(const CE64_NewDataRecord&) = delete;
    CE64_NewDataRecord& operator=(const CE64_NewDataRecord&) = delete;

    // Creates the field of processed column `index` (called for 0, 1, 2, ... in order); 0 or 1.
    int CreateNewField(int index, const QStringList& numberNames);
    // The processed value of field `index`; empty outside the fields.
    const QString& GetFieldValue(int index) const;
    int GetFieldCount() const { return static_cast<int>(m_aFields.size()); }
    // Fetches the field list and the fields ahead of reading them (see CM010101_DBRecord::Prefetch).
    void Prefetch() const
    {
        for (const CE64_NewDataField* field : m_aFields)
            __builtin_prefetch(field);
    }

    CM010101_OrgDBRecord* m_pOrgRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleRecord = nullptr;
    std::vector<CE64_NewDataField*> m_aFields; // owned
};
