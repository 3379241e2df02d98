/*
 * Writes the chosen columns of the run's records as one table, in CSV or TSV. The constructor
 * gathers settings and records and builds a column plan; the header and the records then walk that
 * same plan, so names stay above their values only while both keep one order: database fields,
 * pseudo columns, new fields. ExecProc wraps OutputTableFile with logging. OutputTableFile sets
 * the separator before the first cell, because WriteCell picks its quoting rules by it, and sends
 * the records through WriteRecord to a file that CommitFile finishes.
 */
#include "engine/E67_OutputTable.h"

#include "core/TraceLog.h"
#include "engine/E60_Execution.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E64_NewDataRecord.h"
#include "model/KSX.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M04_TextProcess.h"
#include "model/M08_Execution.h"
#include "model/M0808_OutputTable.h"
#include "platform/TextEncoding.h"
#include "platform/Utf16TextFile.h"

namespace {
// True when the text cannot stand bare in a CSV cell. Empty text gives false, so an empty cell is
// written without quotes.
bool HasCsvSpecial(QStringView text)
{
    for (QChar c : text)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n')
            return true;
    return false;
}
} // namespace

CE67_OutputTable::CE67_OutputTable(CE60_Execution* execution) : m_pExecution(execution)
{
    // The execution's own field format and output table win; the document fills in only what is
    // still null. The text process and the line-break substitute come from the document alone, so
    // without one there are no new-field columns.
    CKSX* doc = CE62_IntermediateColumns::Document();
    if (execution != nullptr) {
        m_pFldFormat = execution->m_pFldFormat;
        if (execution->m_pExecution != nullptr)
            m_pOutputTable = execution->m_pExecution->m_pOutputTable.get();
        m_aRecords = execution->m_aRecords;
    }
    if (doc != nullptr) {
        if (m_pFldFormat == nullptr)
            m_pFldFormat = doc->m_pFileProcess->m_pFldFormat.get();
        if (m_pOutputTable == nullptr)
            m_pOutputTable = doc->m_pExecution->m_pOutputTable.get();
        m_pTextProcess = doc->m_pTextProcess.get();
        m_strReturn = doc->m_pFileProcess->GetExcelReturn();
    }
    // Must stay last: the plan is made from the pointers set above.
    MakePlan();
}

CE67_OutputTable::~CE67_OutputTable() = default;

int CE67_OutputTable::ExecProc()
{
    ZWT_TRACE("CE67_OutputTable::ExecProc");
    const int result = OutputTableFile();
    if (result != 0) {
        ZWT_LOG(1, QStringLiteral("CE67_OutputTable::ExecProc() [ERROR]"));
        ZWT_TRACE_ERROR();
    }
    return result;
}

bool CE67_OutputTable::Select(const QString& name, QString& outName) const
{
    // Without settings, or with m_nFieldMod at 0, every column passes under its own name.
    if (m_pOutputTable == nullptr || m_pOutputTable->m_nFieldMod == 0) {
        outName = name;
        return true;
    }
    // With m_nFieldMod on, a field missing from the settings is left out just like one switched
    // off, and outName then keeps its old value.
    const CM080801_Field* field = m_pOutputTable->FindField(name);
    if (field == nullptr || field->m_nOutput == 0)
        return false;
    outName = field->m_strModName;
    return true;
}

void CE67_OutputTable::MakePlan()
{
    m_aDBFieldIndex.clear();
    m_aDBFieldName.clear();
    m_aNewFieldIndex.clear();
    m_aNewFieldName.clear();
    QString outName;
    if (m_pFldFormat != nullptr) {
        const auto& orders = m_pFldFormat->m_aOrder;
        for (size_t i = 0; i < orders.size(); ++i) {
            // The position in m_aOrder is stored, not a running count, because WriteRecord reads
            // the value by it. With fields 0 and 2 chosen out of three, the index list is {0, 2}.
            // Index and name are added together, so both lists stay the same length.
            if (orders[i]->m_nKSX >= 1 && Select(orders[i]->m_strName, outName)) {
                m_aDBFieldIndex.push_back(int(i));
                m_aDBFieldName.append(outName);
            }
        }
    }
    // The joined list is indexed by the Pseudo values, so it must hold at least kPseudoCount names
    // in that order.
    const QStringList pseudo = CE62_IntermediateColumns::DBNumberNames() + CE62_IntermediateColumns::OutputNumberNames();
    for (int k = 0; k < kPseudoCount; ++k) {
        m_bPseudo[k] = Select(pseudo[k], outName);
        m_strPseudoName[k] = m_bPseudo[k] ? outName : QString();
    }
    if (m_pTextProcess != nullptr) {
        for (int i = 0; i < m_pTextProcess->GetCount(); ++i) {
            if (Select(m_pTextProcess->GetNewField(i)->GetName(), outName)) {
                m_aNewFieldIndex.push_back(i);
                m_aNewFieldName.append(outName);
            }
        }
    }
}

// A CSV cell that holds a comma, a quote or a line break is quoted (quotes doubled), so that
// every value stays in its own column and a quoted line break inside its record; `substitute`
// writes its CR LFs as the line-break substitute. A TSV cell cannot be quoted: every line break
// becomes the substitute and a TAB a blank, whatever `substitute` says.
void CE67_OutputTable::WriteCell(CUtf16TextFile& out, QStringView text, QStringView column, bool substitute) const
{
    if (m_cSeparator != u',') {
        m_cells.WriteCell(out, text, column);
        return;
    }
    // Text with none of the four characters is written without making a copy. The second test
    // covers a substitute that itself holds one of them.
    if (!HasCsvSpecial(text) && !(substitute && HasCsvSpecial(m_strReturn))) {
        if (substitute)
            CE62_IntermediateColumns::WriteReplaced(out, text, m_strReturn);
        else
            out.Write(text);
        return;
    }
    QString cell = text.toString();
    if (substitute)
        cell.replace(QStringLiteral("\r\n"), m_strReturn);
    // Tested again because the replacement may have removed the only line breaks. With "/" as the
    // substitute, a CR LF between a and b gives a/b, which needs no quotes.
    if (!HasCsvSpecial(cell)) {
        out.Write(cell);
        return;
    }
    // Quotes are doubled after the replacement, so one that the substitute brought in is doubled
    // too. The value a"b is written as "a""b".
    cell.replace(u'"', QStringLiteral("\"\""));
    out.Write(u"\"");
    out.Write(cell);
    out.Write(u"\"");
}

void CE67_OutputTable::WriteRecord(CUtf16TextFile& out, size_t i) const
{
    const QChar separator[1] = {m_cSeparator};
    bool first = true;
    // Puts the separator before each cell but the first. It is called even for a cell that stays
    // empty, which keeps later values in their columns.
    auto next = [&] {
        if (!first)
            out.Write(QStringView(separator, 1));
        first = false;
    };
    const CM010101_OrgDBRecord record = m_aRecords[i];
    for (size_t c = 0; c < m_aDBFieldIndex.size(); ++c) {
        next();
        WriteCell(out, record.GetFieldView(m_aDBFieldIndex[c]), m_aDBFieldName[qsizetype(c)], true);
    }
    // The order must match the Pseudo enum, since k picks both the flag and the number. The output
    // number counts from 1: of five records, the one at i = 0 gets 1, and the last column gives 5
    // on every row.
    const int numbers[kPseudoCount] = {CE62_IntermediateColumns::GetFileNumber(record), record.GetDBRecNum(),
                                       CE62_IntermediateColumns::GetFileRecordCount(record), int(i) + 1,
                                       int(m_aRecords.size())};
    for (int k = 0; k < kPseudoCount; ++k) {
        if (m_bPseudo[k]) {
            next();
            out.Write(QString::number(numbers[k]));
        }
    }
    const CE64_NewDataRecord newRecord = m_pExecution != nullptr ? m_pExecution->GetNewRecord(i) : CE64_NewDataRecord();
    for (size_t c = 0; c < m_aNewFieldIndex.size(); ++c) {
        next();
        // A null new record still gets its separators, so the row has as many columns as the
        // header.
        if (!newRecord.IsNull())
            WriteCell(out, newRecord.GetFieldValue(m_aNewFieldIndex[c]), m_aNewFieldName[qsizetype(c)], true);
    }
    out.Write(u"\r\n");
}

int CE67_OutputTable::OutputTableFile()
{
    static const QString where = QStringLiteral("CE67_OutputTable::OutputTableFile()");
    if (m_pOutputTable == nullptr)
        return CE62_IntermediateColumns::ReportWriteError(QString(), QStringLiteral("no output table settings"), where);
    // Format 1 means CSV; any other value gives TSV.
    m_cSeparator = m_pOutputTable->m_nFormat == 1 ? u',' : u'\t';
    const QString path = CE62_IntermediateColumns::ResolvePath(m_pOutputTable->m_strFName);
    // The table is UTF-16LE whatever the style sheet says; its value is kept, the log says so.
    if (const short said = m_pOutputTable->m_nEncoding; said != CTextEncoding::kUtf16LE) {
        const QString name = CTextEncoding::CodeName(said);
        ZWT_LOG(1, QStringLiteral("CE67_OutputTable [WARNING] 出力テーブルの文字コード「%1」は使えないため、Unicode（UTF-16LE）で出力します: %2")
                       .arg(name.isEmpty() ? QString::number(said) : name, path));
    }
    CUtf16TextFile out;
    if (m_cells.OpenFile(out, path, where) != 0)
        return 1;
    const QChar separator[1] = {m_cSeparator};
    bool first = true;
    // Column names pass through WriteCell as well, so a name with a comma is quoted in CSV like
    // any value.
    auto header = [&](const QString& name, bool substitute) {
        if (!first)
            out.Write(QStringView(separator, 1));
        first = false;
        WriteCell(out, name, name, substitute);
    };
    for (const QString& name : m_aDBFieldName)
        header(name, true);
    for (int k = 0; k < kPseudoCount; ++k)
        if (m_bPseudo[k])
            header(m_strPseudoName[k], false);
    for (const QString& name : m_aNewFieldName)
        header(name, true);
    out.Write(u"\r\n");
    // With no records the file holds the header line alone.
    for (size_t i = 0; i < m_aRecords.size(); ++i)
        WriteRecord(out, i);
    // The writes above are not checked one by one; the step's result is what the commit returns.
    return CE62_IntermediateColumns::CommitFile(out, path, where);
}
