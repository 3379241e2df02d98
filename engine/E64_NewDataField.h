#pragma once
// The value of one processed column for one row, worked out from the row: source values, compound
// column and string selection. Made for each row and column while the column is computed; the
// value is then kept by the run's processed columns (CE64_NewDataColumns).
#include "model/M010101_DBRecord.h"

#include <QString>
#include <QStringList>

class CM0402_NewField;

class CE64_NewDataField {
public:
    // The field definitions are the current document's (without one, every input column that is
    // not a record-number column is unknown). `outputNo` and `outputCount` are the row's output
    // record number and the last output record number of the run.
    CE64_NewDataField(const CM010101_DBRecord& row, int outputNo, int outputCount, CM0402_NewField* newField);

    // Fills the source values, then runs the compound column and the string selection; 0 or 1.
    // numberNames: the five record-number column names of the run (file number, record number,
    // last record number, output number, last output number).
    int CreateNewField(const QStringList& numberNames);
    // One source value per input column: a record-number column, else the row's value of the DB
    // column of that name. An unknown name: message 278, 1.
    int SetSrcFieldValue(QStringList& values, const QStringList& numberNames) const;
    // Position of a DB column's value in a row; -1 when no field definition has the name.
    static int GetOrgFieldIndex(const QString& name);
    QString GetValue() const { return m_strValue; }
    // The value of a record-number column for `row`, or nothing when `name` is none of them.
    static bool GetNumberValue(const CM010101_DBRecord& row, int outputNo, int outputCount, const QString& name,
                               const QStringList& numberNames, QString& value);

    CM0402_NewField* m_pNewField;
    QString m_strValue;

private:
    // The value of input `input`: a record-number column or the row's DB column; 1 (message 278)
    // when no DB column has its name.
    int SourceValue(int input, const QStringList& numberNames, QString& value) const;

    CM010101_DBRecord m_row;
    int m_nOutputNo;
    int m_nOutputCount;
};
