#pragma once
// The all-column test: every processed column of the style sheet, in order, with its stored
// settings, on one sample record (0 minimum, 1 average, 2 maximum) or one record of the input
// files (1-based over all records of all files, file after file). For each column it keeps the
// value of its first input column ("" for a column without input columns) and the final text.
// The first failing column ends the test with 1; the results before it stay. A missing input
// column and text extraction settings a run refuses are named with the run's messages (278,
// 1022). The working list holds pointers only: no record or value is copied, whatever the size of
// the input.
// The record-number columns ("!#ＤＢファイル番号" and its kin) take the numbers a run would give
// the record: a sample is record 1, 2 or 3 of file 1 and of the output; an input record keeps its
// file, its number in the file and, as output number, its number over all files.
#include "model/M010101_RecordList.h"

#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>
#include <vector>

class CKSX;
class CM0402_NewField;

class CE22_TestAllField {
public:
    explicit CE22_TestAllField(CKSX& document);
    virtual ~CE22_TestAllField() = default;

    // Both tests: 0, 1 on failure, or CE63_ConvTableProc::kCancelled when the user cancelled a
    // script table.
    int ExecProc_SampleDB(int kind);
    // A number outside 1 .. GetRecordCount() fails without reading anything.
    int ExecProc_OrgDB(int recordNo);

    int GetCount() const { return int(m_aInput.size()); }
    int GetRecordCount() const { return int(m_aRecords.size()); }
    // The i-th kept value (0-based, in processed-column order); empty outside the kept list.
    QString GetInputData(int i) const { return m_aInput.value(i); }
    QString GetOutputData(int i) const { return m_aOutput.value(i); }

private:
    // The values of the five record-number columns, in the order of their names.
    using Numbers = std::array<int, 5>;
    int ReadInputs(const CM0402_NewField& field, const Numbers& numbers,
                   const std::function<std::optional<QString>(const QString&)>& readColumn, QStringList& values) const;
    int RunColumn(const CM0402_NewField& field, const QStringList& values);

    CKSX& m_document;
    QStringList m_aNumberNames;
    CM010101_RecordList m_aRecords;
    QStringList m_aInput;
    QStringList m_aOutput;
};
