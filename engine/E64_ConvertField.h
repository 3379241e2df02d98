#pragma once
// Column processing: builds one processed record per sample row and per working record. Compound
// column and string selection run record by record; the conversion tables run over the values of
// a column joined with "\r\r", in a few large groups (one Perl start per group and table) so that
// the columns and groups convert side by side; prefixes and suffixes are added last, record by
// record. The record-by-record steps share nothing but the column definitions, so they run on
// every usable processor.
#include "model/M040204_AdditionalWord.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class CE60_Execution;
class CE64_NewDataRecord;
class CM04_TextProcess;
class CM040203_ConversionTable;
class CM0402_NewField;

class CE64_ConvertField {
public:
    explicit CE64_ConvertField(CE60_Execution* execution);
    // Deletes only processed records the driver has not taken over.
    virtual ~CE64_ConvertField();
    CE64_ConvertField(const CE64_ConvertField&) = delete;
    CE64_ConvertField& operator=(const CE64_ConvertField&) = delete;

    // 0 on success and after a cancel, nonzero on failure (the records made are then deleted).
    int ExecProc();

    // Row numbers of the samples (1, 2, 3) and output numbers of the samples present and of
    // every working record.
    void SetRecordNo();
    // The conversion tables over the values of one sample record.
    int ExecConversionTable(CE64_NewDataRecord* record);
    // The conversion tables over the working records' columns, each column joined into one text.
    int ExecConversionTable();
    // Prefixes and suffixes of every processed value of one record.
    int ExecAdditionalWord(CE64_NewDataRecord* record);

    // Splits a converted column text at every "\r\r"; "\r\n" stays, any other CR is dropped.
    static QStringList SplitColumnText(const QString& text);
    // True when a value goes through the join and split unchanged: it holds no CR but in "\r\n".
    static bool IsJoinSafe(const QString& value);

    CE60_Execution* m_pExecution;
    CE64_NewDataRecord* m_pNewMinRecord = nullptr;
    CE64_NewDataRecord* m_pNewAveRecord = nullptr;
    CE64_NewDataRecord* m_pNewMaxRecord = nullptr;
    std::vector<CE64_NewDataRecord*> m_aNewRecords;
    QStringList m_aColumnTexts;
    QStringList m_aNumberNames; // the five record-number column names of the run
    std::vector<CAdditionalWordValues> m_aWordValues; // per processed column, read by ExecProc

private:
    class CColumnTables; // a column's tables for converting values one by one
    int ProcessSample(CE64_NewDataRecord* record);
    int ProcessRecords();
    // Runs a step over every working record, the first alone, the rest in parallel; 0, -1 when
    // cancelled, or the step's failure.
    int ForEachRecord(const std::function<int(CE64_NewDataRecord*)>& step);
    struct CColumnWork;     // the conversion work of one column
    struct CConversionTask; // one piece of it, run on any processor
    void GatherValues(const std::vector<int>& converting, std::vector<CColumnWork>& work) const;
    static void PlanColumn(int column, CColumnWork& work, std::vector<CConversionTask>& tasks);
    static void RunTasks(std::vector<CColumnWork>& work, std::vector<CConversionTask>& tasks);
    static int ConvertJoined(int column, CColumnWork& work, const qsizetype* positions, size_t count);
    int Fail(int result);
    void DeleteRecords();
    int GetColumnCount() const;
    const CM04_TextProcess* m_pTextProcess = nullptr;
};
