#pragma once
// The value of one processed column for one row.
#include <QString>
#include <QStringList>

class CE64_NewDataRecord;
class CM0102_FldFormat;
class CM0402_NewField;
class CM010101_OrgDBRecord;
class CM0103_SampleDBRecord;

class CE64_NewDataField {
public:
    CE64_NewDataField(CE64_NewDataRecord* owner, CM0402_NewField* newField);
    virtual ~CE64_NewDataField();

    // Fills the source values, then runs the compound column and the string selection; 0 or 1.
    int CreateNewField();
    QString GetValue() const { return m_strValue; }

    CM010101_OrgDBRecord* m_pOrgRecord = nullptr;
    CM0103_SampleDBRecord* m_pSampleRecord = nullptr;
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CE64_NewDataRecord* m_pOwner;
    CM0402_NewField* m_pNewField;
    QString m_strValue;
    QStringList m_aSrcValues;
};
