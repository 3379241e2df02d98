#pragma once
// The output table: chosen and renamed columns of the processed records, as CSV or TSV.
#include "engine/E62_IntermediateColumns.h"

#include <QString>
#include <QStringList>
#include <vector>

class CE60_Execution;
class CE64_NewDataRecord;
class CM04_TextProcess;
class CM0102_FldFormat;
class CM0808_OutputTable;
class CM010101_OrgDBRecord;
class CUtf16TextFile;

class CE67_OutputTable {
public:
    // The pseudo columns, in the order they are written.
    enum Pseudo { kDBFileNo, kDBRecNo, kDBEndRecNo, kOutRecNo, kOutEndRecNo, kPseudoCount };

    explicit CE67_OutputTable(CE60_Execution* execution);
    virtual ~CE67_OutputTable();

    // 0 or 1.
    int ExecProc();
    // Writes the table to the element's file; 0 or 1.
    int OutputTableFile();

    CM0102_FldFormat* m_pFldFormat = nullptr;
    CM04_TextProcess* m_pTextProcess = nullptr;
    CM0808_OutputTable* m_pOutputTable = nullptr;
    CE60_Execution* m_pExecution;
    std::vector<CM010101_OrgDBRecord*> m_aRecords;
    std::vector<CE64_NewDataRecord*> m_aNewRecords;
    // The column plan: which columns are written, in order, under which names.
    std::vector<int> m_aDBFieldIndex; // value positions
    QStringList m_aDBFieldName;
    bool m_bPseudo[kPseudoCount] = {};
    QString m_strPseudoName[kPseudoCount];
    std::vector<int> m_aNewFieldIndex;
    QStringList m_aNewFieldName;

private:
    void MakePlan();
    // Whether the column `name` is written; with "field_mod" on, its output name goes to `outName`.
    bool Select(const QString& name, QString& outName) const;
    void WriteCell(CUtf16TextFile& out, QStringView text, QStringView column, bool substitute) const;
    void WriteRecord(CUtf16TextFile& out, size_t i) const;

    QChar m_cSeparator = u'\t';
    QString m_strReturn;
    CE62_IntermediateColumns m_cells{nullptr}; // the TSV cells and the file's report
};
