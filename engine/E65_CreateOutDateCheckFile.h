#pragma once
// The output data check sheet: which columns each output record wrote, through which statements.
// Each record written is one entry: the record being written collects its columns in an entry
// object; the records before it keep only the id of their interned profile (four bytes a record).
#include "engine/E65_CheckSheetNames.h"
#include "model/M010101_RecordList.h"

#include <QStringList>
#include <memory>
#include <vector>

class CE60_Execution;
class CE65_CreateOutDateCheckData;
class CM0102_FldFormat;
class CM04_TextProcess;

class CE65_CreateOutDateCheckFile {
public:
    explicit CE65_CreateOutDateCheckFile(CE60_Execution* execution);
    virtual ~CE65_CreateOutDateCheckFile();
    CE65_CreateOutDateCheckFile(const CE65_CreateOutDateCheckFile&) = delete;
    CE65_CreateOutDateCheckFile& operator=(const CE65_CreateOutDateCheckFile&) = delete;

    // A new entry for the record about to be written, valid until the next AddRecord; owned by
    // this object. The entry before it is complete then and is interned.
    CE65_CreateOutDateCheckData* AddRecord(const CM010101_DBRecord& record);
    std::size_t GetEntryCount() const { return m_aProfiles.size(); }
    // Entry i (in the order of AddRecord) as a sealed entry, for the record at i in the working list.
    std::unique_ptr<CE65_CreateOutDateCheckData> GetEntry(std::size_t i);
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
    CM010101_RecordList m_aRecords; // the working list, after selection and sorting
    int m_nInputRecordCount = 0;
    int m_nExtractRecordCount = 0;
    int m_nOutputRecordCount = 0;
    QStringList m_aColumns;

private:
    // Interns the entry being collected.
    void SealCurrent();

    CE65_CheckSheetNames m_names;
    std::vector<int> m_aProfiles; // per entry its profile; the last one's is set when sealed
    std::unique_ptr<CE65_CreateOutDateCheckData> m_pCurrent;
    CM04_TextProcess* m_pTextProcess = nullptr;
    QString m_strReturn;
};
