/*
 * Declares the exporter of the processed column table, which takes its inputs from the execution
 * when it is made and only borrows what its pointers refer to.
 */
#pragma once
// The intermediate file of column processing.
#include "engine/E62_IntermediateColumns.h"

#include <QString>
#include <QStringList>
#include <vector>

class CE60_Execution;
class CE63_SortRecord;
class CE64_NewDataRecord;
class CM0102_FldFormat;
class CM0103_SampleDB;
class CM0807_Intermediate;
class CM010101_DBRecord;
class CM010101_OrgDBRecord;
class CUtf16TextFile;

class CE64_CreateConvertFieldFile {
public:
    // sortRecord is null in a test run.
    CE64_CreateConvertFieldFile(CE60_Execution* execution, CE63_SortRecord* sortRecord);
    virtual ~CE64_CreateConvertFieldFile();

    // Writes the file when its output flag is on; 0 or 1.
    int ExecProc();
    int ExportConvertFieldFile(const QString& fname);

    // Must stay declared before m_columns, which is constructed from it: members are initialised
    // in the order of declaration.
    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM0103_SampleDB* m_pSampleDB = nullptr;
    CM0807_Intermediate* m_pIntermediate = nullptr;
    // May be null, which means a normal run whose processed cells stay empty.
    CE60_Execution* m_pExecution;
    CE63_SortRecord* m_pSortRecord;
    std::vector<CM010101_OrgDBRecord*> m_aRecords;
    CE64_NewDataRecord* m_pNewMinRecord = nullptr;
    CE64_NewDataRecord* m_pNewAveRecord = nullptr;
    CE64_NewDataRecord* m_pNewMaxRecord = nullptr;
    std::vector<CE64_NewDataRecord*> m_aNewRecords;
    CE62_IntermediateColumns m_columns;

private:
    bool IsTestRun() const;
    void WriteHeader(CUtf16TextFile& out, int keyCount) const;
    void WriteSampleRow(CUtf16TextFile& out, const CM010101_DBRecord* sample, const CE64_NewDataRecord* processed,
                        int k) const;
    // keyCount must be the one given to WriteHeader, or the cells shift against their headings.
    void WriteRecord(CUtf16TextFile& out, size_t p, int keyCount) const;
    void WriteProcessedValues(CUtf16TextFile& out, const CE64_NewDataRecord* processed) const;

    // Equals the size of m_aNewFieldName, which is indexed up to this count without a check.
    int m_nNewFieldCount = 0;
    QStringList m_aNewFieldName;
};
