#pragma once
// The output data check sheet: which columns each output record wrote, through which statements.
#include "engine/E65_CheckSheetNames.h"

#include <QStringList>
#include <vector>

class CE60_Execution;
class CE65_CreateOutDateCheckData;
class CM010101_DBRecord;
class CM010101_OrgDBRecord;
class CM0102_FldFormat;
class CM04_TextProcess;

class CE65_CreateOutDateCheckFile {
public:
    explicit CE65_CreateOutDateCheckFile(CE60_Execution* execution);
    virtual ~CE65_CreateOutDateCheckFile();
    CE65_CreateOutDateCheckFile(const CE65_CreateOutDateCheckFile&) = delete;
    CE65_CreateOutDateCheckFile& operator=(const CE65_CreateOutDateCheckFile&) = delete;

    // A new entry for the record about to be written; owned by this object. The entry before it
    // is complete then and is interned.
    CE65_CreateOutDateCheckData* AddRecord(CM010101_DBRecord* record);
    // Counts, builds the column list and writes the sheet; 0 or 1.
    int ExecProc();
    // The three counts and the column list.
    void CountRecords();
    void MakeFieldList();
    // Writes the sheet to its file; 0 (also when cancelled) or 1.
    int ExportOutDataCheckFile();
    // The sheet's file: "CHECK_UP" "FNAME".
    QString GetFileName() const;

    CE65_CheckSheetNames& GetNames() { return m_names; }

    CM0102_FldFormat* m_pFldFormat = nullptr;
    CE60_Execution* m_pExecution;
    std::vector<CM010101_OrgDBRecord*> m_aRecords; // the working list, after selection and sorting
    std::vector<CE65_CreateOutDateCheckData*> m_aData; // owned
    int m_nInputRecordCount = 0;
    int m_nExtractRecordCount = 0;
    int m_nOutputRecordCount = 0;
    QStringList m_aColumns;

private:
    CE65_CheckSheetNames m_names;
    CM04_TextProcess* m_pTextProcess = nullptr;
    QString m_strReturn;
};
