/*
 * Lays out and writes the cells of TAB-separated text files in which each record must stay on one
 * row. BuildOrder fixes the column order once, and header and values both walk that result, so
 * they line up. OpenFile stores the path and the caller's name for the TAB warning, so it has to
 * come before the cells, and CommitFile comes after them. Failures in either end in a logged,
 * displayed error and the result 1.
 */
#include "engine/E62_IntermediateColumns.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E65_FileError.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M08_Execution.h"
#include "platform/FileCalls.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"

#include <algorithm>
#include <utility>

namespace {
CZWTINI* Ini()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetINI() : nullptr;
}

// The ini text, or the built-in default without an application.
QString IniText(CZWTINI::Key key)
{
    if (CZWTINI* ini = Ini())
        return ini->GetRawText(key);
    return QString::fromUtf16(CZWTINI::Info(key).defaultValue);
}
} // namespace

// Without a document the substitute stays empty, so a line break is dropped and the text on both
// sides of it joins up.
CE62_IntermediateColumns::CE62_IntermediateColumns(const CM0102_FldFormat* fldFormat)
{
    BuildOrder(fldFormat);
    if (CKSX* doc = Document())
        m_strReturn = doc->m_pFileProcess->GetExcelReturn();
}

// Can be called again, since it starts by clearing the earlier order. Example: field A has layout
// orders {3} and field B {1, 5}; the sorted pairs are (1,B), (3,A), (5,B), so the columns become
// B, A and the second B is skipped.
void CE62_IntermediateColumns::BuildOrder(const CM0102_FldFormat* fldFormat)
{
    m_aIndex.clear();
    m_aName.clear();
    if (fldFormat == nullptr)
        return;
    // Sorted on the orders, so a gap in the numbering never drops a used column.
    std::vector<std::pair<int, int>> layout; // (typesetting order, definition position)
    // Only fields with no layout order of 1 or more get here, and they follow all the layout
    // columns whatever their use order.
    std::vector<std::pair<int, int>> styleOnly; // (use order, definition position)
    const auto& orders = fldFormat->m_aOrder;
    for (int i = 0; i < int(orders.size()); ++i) {
        bool inLayout = false;
        for (int b : orders[size_t(i)]->m_aLayout) {
            if (b >= 1) {
                layout.emplace_back(b, i);
                inLayout = true;
            }
        }
        if (!inLayout && orders[size_t(i)]->m_nKSX > 0)
            styleOnly.emplace_back(orders[size_t(i)]->m_nKSX, i);
    }
    // Pairs compare by order first and by definition position second, so fields with equal orders
    // keep the sequence of their definitions.
    std::stable_sort(layout.begin(), layout.end());
    std::stable_sort(styleOnly.begin(), styleOnly.end());
    std::vector<int> seenNums;
    auto append = [&](int position) {
        const CM010201_Order& order = *orders[size_t(position)];
        // Duplicates are recognised by field number, not by position: two definitions sharing a
        // number give one column, named after the first one reached.
        if (std::find(seenNums.begin(), seenNums.end(), order.m_nNum) != seenNums.end())
            return;
        seenNums.push_back(order.m_nNum);
        // Field numbers count from 1 and value positions from 0, so field 1 reads value 0.
        // m_aIndex and m_aName grow together and must stay parallel.
        m_aIndex.push_back(order.m_nNum - 1);
        m_aName.append(order.m_strName);
    };
    for (const auto& entry : layout)
        append(entry.second);
    for (const auto& entry : styleOnly)
        append(entry.second);
}

void CE62_IntermediateColumns::WriteDBHeader(CUtf16TextFile& out) const
{
    for (qsizetype i = 0; i < m_aName.size(); ++i) {
        if (i > 0)
            out.Write(u"\t");
        WriteCell(out, m_aName[i], m_aName[i]);
    }
}

void CE62_IntermediateColumns::WriteDBValues(CUtf16TextFile& out, const CM010101_DBRecord& record) const
{
    for (size_t i = 0; i < m_aIndex.size(); ++i) {
        if (i > 0)
            out.Write(u"\t");
        WriteCell(out, record.GetFieldView(m_aIndex[i]), m_aName[qsizetype(i)]);
    }
}

void CE62_IntermediateColumns::WriteCell(CUtf16TextFile& out, QStringView text, QStringView column) const
{
    // Only text that holds a TAB takes the path that copies the string; other cells are written
    // straight from the view.
    if (text.contains(u'\t'))
        WriteTabbed(out, text, column);
    else
        WriteReplaced(out, text, m_strReturn);
}

void CE62_IntermediateColumns::WriteSortValue(CUtf16TextFile& out, QStringView value, int k) const
{
    // Testing for the TAB here avoids building the key's header name for every ordinary value.
    if (value.contains(u'\t'))
        WriteTabbed(out, value, SortKeyName(k)); // the column is named only for the log
    else
        WriteReplaced(out, value, m_strReturn);
}

void CE62_IntermediateColumns::WriteTabbed(CUtf16TextFile& out, QStringView text, QStringView column) const
{
    // The flag is mutable so that const write methods can set it; OpenFile clears it, which gives
    // each file its own single warning. Later TABs are still replaced, just not logged.
    if (!m_bTabLogged) {
        m_bTabLogged = true;
        LogTab(m_strWhere, column, m_strFile);
    }
    QString cell = text.toString();
    cell.replace(u'\t', u' ');
    WriteReplaced(out, cell, m_strReturn);
}

void CE62_IntermediateColumns::LogTab(const QString& where, QStringView column, const QString& path)
{
    // The column name may itself contain the TAB, because header cells pass their own text as the
    // column, so it is blanked for the log too.
    ZWT_LOG(1, QStringLiteral("%1 [WARNING] 列「%2」のTABを空白で出力しました: %3")
                   .arg(where, column.toString().replace(u'\t', u' '), path));
}

// Copies the stretches between breaks and puts the substitute at each break. With "/" as
// substitute, "a", CR LF, "b", LF, LF, "c" becomes "a/b//c": the pair counts once, the two lone
// LFs count separately.
void CE62_IntermediateColumns::WriteReplaced(CUtf16TextFile& out, QStringView text, QStringView substitute)
{
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        out.Write(text.mid(start, i - start));
        out.Write(substitute);
        // Steps over the LF of a CR LF pair, which would otherwise produce a second substitute.
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    out.Write(text.mid(start));
}

// The names must stay in the sequence file, record, end record, because the row writer puts its
// values in that same sequence.
QStringList CE62_IntermediateColumns::DBNumberNames()
{
    return {IniText(CZWTINI::kSysFldIntermediateNameDbFileNo), IniText(CZWTINI::kSysFldIntermediateNameDbRecNo),
            IniText(CZWTINI::kSysFldIntermediateNameDbEndRecNo)};
}

QStringList CE62_IntermediateColumns::OutputNumberNames()
{
    return {IniText(CZWTINI::kSysFldIntermediateNameOutRecNo), IniText(CZWTINI::kSysFldIntermediateNameOutEndRecNo)};
}

QString CE62_IntermediateColumns::SortKeyName(int k)
{
    return TextTemplate::FillD(IniText(CZWTINI::kSysFldIntermediateNameSortKey), k);
}

QString CE62_IntermediateColumns::AscendDescendName(int k)
{
    return TextTemplate::FillD(IniText(CZWTINI::kSysFldIntermediateNameAscendDescend), k);
}

// The position is found by comparing pointers, so the third file in the list gives 3 whatever its
// own number says. That own number is used only when the file has no list or is not in it; a
// record without a file gives 0.
int CE62_IntermediateColumns::GetFileNumber(const CM010101_OrgDBRecord& record)
{
    const CM010101_Order* file = record.GetOwner();
    if (file == nullptr)
        return 0;
    if (file->m_pOwner != nullptr) {
        const auto& files = file->m_pOwner->m_aOrder;
        for (size_t i = 0; i < files.size(); ++i)
            if (files[i].get() == file)
                return int(i) + 1;
    }
    return file->m_nNum;
}

int CE62_IntermediateColumns::GetFileRecordCount(const CM010101_OrgDBRecord& record)
{
    return record.GetOwner() ? record.GetOwner()->GetRecordCount() : 0;
}

CKSX* CE62_IntermediateColumns::Document()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetDocument() : nullptr;
}

// Returns the first element of that kind, still owned by the execution settings, or null. Callers
// must test for null.
CM0807_Intermediate* CE62_IntermediateColumns::Intermediate(int kind)
{
    CKSX* doc = Document();
    if (doc == nullptr || !doc->m_pExecution)
        return nullptr;
    for (const auto& element : doc->m_pExecution->m_aIntermediate)
        if (element->m_nKind == kind)
            return element.get();
    return nullptr;
}

// Without an application only the slashes are changed, and a relative name stays relative.
QString CE62_IntermediateColumns::ResolvePath(const QString& fname)
{
    QString path = QString(fname).replace(u'\\', u'/');
    if (CZWTINI* ini = Ini())
        path = ini->MakeAbsolutePath(path);
    return path;
}

int CE62_IntermediateColumns::OpenFile(CUtf16TextFile& out, const QString& path, const QString& where) const
{
    m_strFile = path;
    m_strWhere = where;
    m_bTabLogged = false;
    // An empty path is reported here and never reaches the file object.
    if (path.isEmpty())
        return ReportWriteError(path, QStringLiteral("no file name"), where);
    if (out.Open(path) != 0)
        return ReportFileError(out, path, where);
    return 0;
}

int CE62_IntermediateColumns::CommitFile(CUtf16TextFile& out, const QString& path, const QString& where)
{
    return out.Commit() == 0 ? 0 : ReportFileError(out, path, where);
}

// An error code of 0 means there is no system cause to classify, so it goes to the general write
// message. That branch returns first because ReportWriteError logs its own line; each failure is
// logged once.
int CE62_IntermediateColumns::ReportFileError(const CUtf16TextFile& out, const QString& path, const QString& where)
{
    // A cause the user can mend at the file (no permission, a missing folder) has the output
    // message; any other (a full disk, an I/O error) the file-error message. Both carry the
    // system's reason. The earlier file stays either way.
    if (out.ErrorCode() == 0)
        return ReportWriteError(path, out.ErrorString(), where);
    ZWT_LOG(1, QStringLiteral("%1 [ERROR] %2: %3").arg(where, path, out.ErrorString()));
    if (CFileCalls::IsAccessError(out.ErrorCode()))
        CMessageAlert::ShowCannotWrite(path, out.ErrorString());
    else
        E65_ShowFileError(path, out.ErrorString());
    return 1;
}

// The constant 1 lets callers return this call directly as their own failure result.
int CE62_IntermediateColumns::ReportWriteError(const QString& path, const QString& detail, const QString& where)
{
    ZWT_LOG(1, QStringLiteral("%1 [ERROR] %2: %3").arg(where, path, detail));
    CMessageAlert alert(nullptr, 276, 275, MessageType::kError, path);
    return 1;
}
