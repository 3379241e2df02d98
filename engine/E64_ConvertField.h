#pragma once
// Column processing: works out the processed columns of the sample rows and of every working
// record. Compound column and string selection run record by record on every usable processor;
// the values of a column are then kept once each (CE64_NewDataColumns). The conversion tables run
// over a column's distinct values in a few large groups (one Perl start per group and table), so
// that the columns and groups convert side by side: in-program lookups over the group's values
// joined with "\r\r", Perl tables over its values one by one, each result exactly as the script
// left it. A column with a script table ("pl形式") or a table that reads the frame's column,
// whose result may depend on the other values, converts all its records' values in record order
// in one group instead, keeping equal results once. Prefixes and suffixes are added to the distinct values last. A column that takes
// one DB column's values unchanged keeps nothing of its own.
#include "engine/E64_NewDataColumns.h"
#include "engine/E64_NewDataRecord.h"
#include "model/M040204_AdditionalWord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

class CE60_Execution;
class CM04_TextProcess;
class CM040203_ConversionTable;
class CM0402_NewField;

class CE64_ConvertField {
public:
    explicit CE64_ConvertField(CE60_Execution* execution);
    virtual ~CE64_ConvertField();
    CE64_ConvertField(const CE64_ConvertField&) = delete;
    CE64_ConvertField& operator=(const CE64_ConvertField&) = delete;

    // 0 on success and after a cancel, nonzero on failure (nothing made is then kept).
    int ExecProc();

    // Row numbers of the samples (1, 2, 3), and the output numbers of the samples present and of
    // the working records.
    void SetRecordNo();
    // The conversion tables over the values of one sample row, in m_aColumnTexts.
    int ExecConversionTable(std::vector<QString>& values);
    // The conversion tables over the working records' columns: over a column's distinct values,
    // or, where a script table may keep state, over every record's value in record order in one
    // interpreter. 0, CE63_ConvTableProc::kCancelled, or the failure (values then unchanged).
    int ExecConversionTable();

    // Splits a converted column text at every "\r\r"; "\r\n" stays, any other CR is dropped.
    static QStringList SplitColumnText(const QString& text);
    // True when a value goes through the join and split unchanged: it holds no CR but in "\r\n".
    static bool IsJoinSafe(QStringView value);

    // The processed record of a sample present (0 minimum, 1 average, 2 maximum), or of working
    // record p; null when there is none.
    CE64_NewDataRecord GetNewSampleRecord(int kind) const;
    CE64_NewDataRecord GetNewRecord(std::size_t p) const;

    CE60_Execution* m_pExecution;
    // What the step made, until the driver takes it over: the samples present (rows in the order
    // minimum, average, maximum) and the working records (one row per entry of the list).
    std::unique_ptr<CE64_NewDataColumns> m_pNewSamples;
    std::unique_ptr<CE64_NewDataColumns> m_pNewRecords;
    int m_aSampleRow[3] = {-1, -1, -1}; // the row of each sample kind in m_pNewSamples, -1 when absent
    QStringList m_aColumnTexts;
    QStringList m_aNumberNames; // the five record-number column names of the run
    std::vector<CAdditionalWordValues> m_aWordValues; // per processed column, read by ExecProc

private:
    class CColumnTables; // a column's tables for converting values one by one
    struct CColumnWork;     // the conversion work of one column
    struct CConversionTask; // one piece of it, run on any processor
    struct CSegment;        // converted values joined, split in place
    int ProcessSample(int kind);
    int ProcessRecords();
    int MakeColumns();
    int OutputNumber(std::size_t p) const;
    static void PlanColumn(int column, CColumnWork& work, std::vector<CConversionTask>& tasks);
    static bool RunTasks(std::vector<CColumnWork>& work, std::vector<CConversionTask>& tasks);
    static bool ConvertAsOneText(int column, const CM040203_ConversionTable* element, std::size_t count,
                                 const std::function<QStringView(std::size_t)>& value, int& result, QString& text,
                                 std::vector<std::uint32_t>& ends);
    static int ConvertJoined(int column, CColumnWork& work, CConversionTask& task, const qsizetype* positions,
                             std::size_t count);
    static int ConvertRecords(int column, CColumnWork& work, CConversionTask& task);
    static void SplitInPlace(QString& text, std::vector<std::uint32_t>& ends);
    int AddWords(int column, const QString& value, QString& result) const;
    int Fail(int result);
    int GetColumnCount() const;
    const CM04_TextProcess* m_pTextProcess = nullptr;
    std::vector<std::vector<QString>> m_aSampleValues; // per sample kind present: its values
    std::vector<std::uint32_t> m_aOutputNo; // test runs with a record listed twice: its later number
};
