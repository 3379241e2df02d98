#pragma once
// The value of one processed column for one row.
#include <QString>
#include <QStringList>

class CE64_NewDataRecord;
class CM0102_FldFormat;
class CM0402_NewField;
class CM010101_DBRecord;
class CM010101_OrgDBRecord;
class CM0103_SampleDBRecord;

class CE64_NewDataField {
public:
    // The field definitions are the current document's (without one, every input column that is
    // not a record-number column is unknown). A run keeps one field per processed column and row,
    // so a field holds only its result and what leads back to its row and column.
    CE64_NewDataField(CE64_NewDataRecord* owner, CM0402_NewField* newField);
    ~CE64_NewDataField() = default;
    CE64_NewDataField(const CE64_NewDataField&) = delete;
    CE64_NewDataField& operator=(const CE64_NewDataField&) = delete;

    // Fills the source values, then runs the compound column and the string selection; 0 or 1.
    // numberNames: the five record-number column names of the run (file number, record number,
    // last record number, output number, last output number).
    int CreateNewField(const QStringList& numberNames);
    // One source value per input column: a record-number column, else the row's value of the DB
    // column of that name. An unknown name: message 278, 1.
    int SetSrcFieldValue(QStringList& values, const QStringList& numberNames) const;
    // Position of a DB column's value in a row; -1 when no field definition has the name.
    int GetOrgFieldIndex(const QString& name) const;
    QString GetValue() const { return m_strValue; }

    CE64_NewDataRecord* m_pOwner;
    CM0402_NewField* m_pNewField;
    QString m_strValue;

private:
    const CM010101_DBRecord* Row() const;
    // The value of input `input`: a record-number column or the row's DB column; 1 (message 278)
    // when no DB column has its name.
    int SourceValue(int input, const QStringList& numberNames, QString& value) const;
    // The value of a record-number column, or nothing when `name` is none of them.
    bool GetNumberValue(const QString& name, const QStringList& numberNames, QString& value) const;
};
