/*
 * Writes one statement for the current record: its text is expanded piece by piece, its line ends
 * are unified and the result goes to the output file. The pieces, the columns and both text
 * buffers belong to the style processor and are shared by the statements of a run, so a buffer's
 * content lasts only until the next statement. While values are filled in during a batch run, each
 * column used is also registered on the check sheet.
 */
#include "engine/E65_StyleBunProc.h"

#include "core/NumberFormat.h"
#include "core/TraceLog.h"
#include "engine/E64_NewDataRecord.h"
#include "engine/E65_CreateOutDateCheckData.h"
#include "engine/E65_CreateOutDateCheckFile.h"
#include "engine/E65_StyleProc.h"
#include "engine/E65_TaggedTextFile.h"
#include "model/M010101_Order.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M0501_StyleBun.h"
#include "model/M0602_StyleBun.h"

// The output file is taken here as a plain pointer, so it must be open in the style processor
// before and live as long as this object is used.
CE65_StyleBunProc::CE65_StyleBunProc(CE65_StyleProc* styleProc, CM0501_StyleBun* node)
    : m_pStyleProc(styleProc), m_pNode(node), m_pFldFormat(styleProc->m_pFldFormat),
      m_strReturn(styleProc->m_strReturn), m_pTextProcess(styleProc->m_pTextProcess),
      m_pOutputFile(styleProc->m_pOutputFile.get())
{
}

CE65_StyleBunProc::~CE65_StyleBunProc() = default;

// With "<<" and ">>" as start and end texts, "ab<<x>>c" gives the text "ab", the name "x" and the
// text "c". An empty start text makes everything plain text.
void CE65_StyleBunProc::SplitFieldTags(const QString& text, const QString& prefix, const QString& suffix,
                                       const std::function<void(QStringView piece, bool isName)>& piece)
{
    const QStringView all(text);
    qsizetype at = 0; // start of the rest
    while (at < all.size()) {
        const QStringView rest = all.mid(at);
        const qsizetype p = prefix.isEmpty() ? -1 : rest.indexOf(prefix);
        if (p < 0) {
            piece(rest, false);
            return;
        }
        if (p > 0) {
            piece(rest.left(p), false);
            at += p;
            continue;
        }
        // The end text is looked for from the start of the rest; one inside the start text
        // itself does not end the tag.
        qsizetype s = suffix.isEmpty() ? -1 : rest.indexOf(suffix);
        // With "<%>" and ">" the first hit is at 2, inside the start text of length 3, so the
        // search is repeated from 3.
        if (s > 0 && s < prefix.size())
            s = rest.indexOf(suffix, prefix.size());
        // An unclosed tag is passed on as plain text, start text included.
        if (s <= 0) {
            piece(rest, false);
            return;
        }
        piece(rest.mid(prefix.size(), s - prefix.size()), true);
        at += s + suffix.size();
    }
}

QString CE65_StyleBunProc::MakeLineEnds(const QString& text, const QString& returnText)
{
    QString out;
    MakeLineEnds(text, returnText, out);
    return out;
}

// Turns a lone carriage return, a CR LF pair and the substitute text each into CR LF; a line feed
// standing alone is kept. "out" must not be the same string as "text", because it is emptied
// first.
void CE65_StyleBunProc::MakeLineEnds(const QString& text, const QString& returnText, QString& out)
{
    out.resize(0); // keeps the buffer of the previous statement
    qsizetype cr = text.indexOf(u'\r');
    if (cr < 0) {
        out.append(text);
    } else {
        // Copied a stretch at a time, from one carriage return to the next.
        const QStringView all(text);
        const qsizetype n = all.size();
        out.reserve(n + n / 8 + 2);
        qsizetype from = 0;
        while (cr >= 0) {
            out.append(all.mid(from, cr - from));
            out.append(u"\r\n");
            // The line feed of a pair is skipped, as it has just been written; otherwise "\r\n"
            // would become "\r\n\n".
            from = cr + 1;
            if (from < n && all[from] == u'\n')
                ++from;
            cr = from < n ? all.indexOf(u'\r', from) : -1;
        }
        out.append(all.mid(from));
    }
    if (!returnText.isEmpty() && out.contains(returnText))
        out.replace(returnText, QStringLiteral("\r\n"));
}

// Appends the column's value and leaves the rest of "out" alone. The record and file numbers
// return early and so never reach the check sheet.
void CE65_StyleBunProc::AppendValue(QString& out, int column)
{
    CE65_StyleProc& proc = *m_pStyleProc;
    CE65_StyleProc::Column& c = proc.m_aColumns[size_t(column)];
    const CM010101_DBRecord& record = proc.m_curRecord;
    using K = CE65_StyleProc::Column;
    switch (c.kind) {
    case K::kDBFileNo:
    case K::kDBEndRecNo: {
        // Stays 0 when there is no record or its file is unknown.
        int value = 0;
        if (record.GetKind() == CM010101_DBRecord::kOrgDB) {
            const CM010101_Order* file = record.GetOwner();
            if (file)
                value = c.kind == K::kDBFileNo ? file->m_nNum : file->GetRecordCount();
        } else if (record) {
            value = c.kind == K::kDBFileNo ? 1 : 3;
        }
        AppendNumber(out, value);
        return;
    }
    case K::kDBRecNo:
        AppendNumber(out, record.GetDBRecNum());
        return;
    case K::kOutRecNo:
        AppendNumber(out, proc.m_nOutputRecNo);
        return;
    case K::kOutEndRecNo:
        AppendNumber(out, proc.m_nOutputEndRecNo);
        return;
    default:
        break;
    }
    // Every other name, known or not, is counted on the check sheet of a batch run.
    if (proc.m_bBatch && proc.m_pCheckData && proc.m_pCheckFile) {
        // The id is looked up at the first use and kept in the column, which spares a search by
        // name for each record.
        if (c.checkId < 0)
            c.checkId = proc.m_pCheckFile->GetNames().Column(c.name);
        proc.m_pCheckData->AddFieldStyle(c.checkId, proc.GetStatementId(m_pNode));
    }
    // The use was counted above, whatever the value: an empty field counts too, and a name of
    // neither kind adds no text.
    if (c.kind == K::kProcessed) {
        out.append(proc.m_curNewRecord.GetFieldValue(c.index));
    } else if (c.kind == K::kDB) {
        out.append(record.GetFieldView(c.index));
    }
}

QString CE65_StyleBunProc::ReplaceFieldTags()
{
    QString out;
    ReplaceFieldTags(out);
    return out;
}

// Appends to "out", so the caller empties it first. A node without a linked definition adds
// nothing.
void CE65_StyleBunProc::ReplaceFieldTags(QString& out)
{
    const CM0602_StyleBun* definition = m_pNode->GetLink();
    if (!definition)
        return;
    const std::vector<CE65_StyleProc::Piece>& pieces = m_pStyleProc->GetPieces(definition);
    out.reserve(out.size() + definition->GetText().size() + 64);
    for (const CE65_StyleProc::Piece& piece : pieces) {
        if (piece.column < 0)
            out.append(piece.text);
        else
            AppendValue(out, piece.column);
    }
}

// Goes through AppendValue, so in a batch run reading a value this way counts as a use on the
// check sheet.
QString CE65_StyleBunProc::GetFieldValue(const QString& name)
{
    QString out;
    AppendValue(out, m_pStyleProc->ResolveColumn(name));
    return out;
}

int CE65_StyleBunProc::ExecProc()
{
    // Two buffers of the run, filled anew for every statement: nothing allocated per record.
    QString& expanded = m_pStyleProc->m_strExpanded;
    QString& text = m_pStyleProc->m_strStatementText;
    expanded.resize(0);
    ReplaceFieldTags(expanded);
    MakeLineEnds(expanded, m_strReturn, text);
    // A statement that expands to nothing is a success without a write.
    if (text.isEmpty())
        return 0;
    if (!m_pOutputFile || m_pOutputFile->Write(text) != 0) {
        ZWT_LOG(1, QStringLiteral("CE65_StyleBunProc::ExecProc() [ERROR] %1")
                       .arg(m_pOutputFile ? m_pOutputFile->ErrorString() : QStringLiteral("no output file")));
        return 1;
    }
    return 0;
}
