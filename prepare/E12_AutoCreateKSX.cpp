/*
 * Builds new statements of the style sheet from the tagged text that the layout application
 * exports from a document. ExecProc loads the sample rows, exports, reads and checks the text, and
 * only then changes the procedure flow. The constructor cuts the record and field templates at
 * their placeholders into fixed pieces, and both the check and the conversion find the tags by
 * searching for these pieces. Each record tag starts one statement; its field tags become field
 * references, followed by a comment pair when the text in the document differs from the database.
 * New statements are chained through m_pLastItem so that they keep the order of the text.
 */
#include "prepare/E12_AutoCreateKSX.h"

#include "core/MessageAlert.h"
#include "core/ReadSVFile2.h"
#include "core/TagTextEscape.h"
#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/K7ControlScript.h"
#include "model/KSX.h"
#include "platform/TextTemplate.h"
#include "prepare/E01_CheckExportFile.h"

#include <climits>

namespace {
// A record label equal to one of these selects a row of the sample database; any other label is
// read as a record number such as "3/2".
const QString kMinLabel = QStringLiteral("最小レコード");
const QString kAveLabel = QStringLiteral("平均レコード");
const QString kMaxLabel = QStringLiteral("最大レコード");

// The template before and after the placeholder; the whole template before it when it is missing.
void Cut(const QString& tpl, const QString& placeholder, QString& before, QString& after)
{
    // A template "[rec %rc_no%]" gives "[rec " and "]". An empty placeholder counts as missing,
    // because a search for it would match at position 0.
    const qsizetype at = placeholder.isEmpty() ? -1 : tpl.indexOf(placeholder);
    before = at < 0 ? tpl : tpl.left(at);
    after = at < 0 ? QString() : tpl.mid(at + placeholder.size());
}

// The leading decimal number, saturated; 0 when there are no digits.
qint64 LeadingNumber(QStringView text)
{
    qint64 value = 0;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        // Capped after each digit, so the value never leaves the range of qint64 however many
        // digits follow.
        value = std::min<qint64>(value * 10 + (c.unicode() - u'0'), INT_MAX);
    }
    return value;
}

// Statement texts keep single CR line breaks.
QString ToStatementText(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // The CR of a CR LF pair is dropped and its LF then becomes CR, so the pair yields one
        // break, not two.
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        out += c == u'\n' ? QChar(u'\r') : c;
    }
    return out;
}

// Decimal digit strings without leading zeros compare by length, then by digits.
bool DigitsLess(const QString& a, const QString& b)
{
    // "9" sorts before "10" because it is shorter; a plain string comparison would put "10" first.
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Adds with carry from the right: "199" becomes "200". When all digits were 9 a new one is put in
// front, so "99" becomes "100".
QString DigitsPlusOne(QString digits)
{
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != u'9') {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = u'0';
    }
    return u'1' + digits;
}
} // namespace

// All model pointers are borrowed from the document, which must outlive this object. Without
// settings the placeholder words fall back to the literals given here.
CE12_AutoCreateKSX::CE12_AutoCreateKSX(CKSX* doc)
{
    CZWTApp* app = CZWTApp::Instance();
    if (!doc && app)
        doc = app->GetDocument();
    m_pDocument = doc;
    if (!doc)
        return;
    m_pProcedureFlow = doc->m_pProcedureFlow.get();
    m_pUndo = doc->m_pUndoProcedureFlow.get();
    if (doc->m_pFileProcess) {
        m_pKSXAutoDoc = doc->m_pFileProcess->m_pKSXAutoDoc.get();
        m_pOrgDB = doc->m_pFileProcess->m_pOrgDB.get();
        m_pFldFormat = doc->m_pFileProcess->m_pFldFormat.get();
        m_pSampleDB = doc->m_pFileProcess->m_pSampleDB.get();
        m_strReturn = doc->m_pFileProcess->GetExcelReturn();
    }
    const CZWTINI* ini = app ? app->GetINI() : nullptr;
    const QString rcNo = ini ? ini->GetSysRepWordRcNo() : QStringLiteral("%rc_no%");
    const QString fieldData = ini ? ini->GetSysRepWordFieldData() : QStringLiteral("%field_data%");
    m_strFieldName = ini ? ini->GetSysRepWordFieldName() : QStringLiteral("%field_name%");
    m_strDBData = ini ? ini->GetSysRepWordDbData() : QStringLiteral("%db_data%");
    m_strUserData = ini ? ini->GetSysRepWordUserData() : QStringLiteral("%user_data%");
    if (ini)
        m_strExportText = ini->GetK7ExportTextFName();
    if (doc->m_pInitial) {
        CM09_Initial& initial = *doc->m_pInitial;
        m_pStyleName = &initial.m_StyleName;
        m_pKSXComment = &initial.m_KSXComment;
        m_strXMLField = initial.m_XMLField.GetComment();
        Cut(initial.m_SampleRecord.GetComment(), rcNo, m_strRecordHead, m_strRecordTail);
        QString rest;
        // The field template is cut twice, first at the name and then, in what follows, at the
        // data, so the name must come before the data. "[%field_name%:%field_data%]" gives head
        // "[", middle ":" and tail "]".
        Cut(initial.m_SampleField.GetComment(), m_strFieldName, m_strFieldHead, rest);
        Cut(rest, fieldData, m_strFieldMiddle, m_strFieldTail);
    }
}

int CE12_AutoCreateKSX::ExecProc()
{
    ZWT_TRACE("CE12_AutoCreateKSX::ExecProc");
    m_aRecordLabels.clear();
    m_aNewStyleNames.clear();
    // Cleared so that the first statement of this run looks for its place afresh and is not
    // chained to a node of an earlier run.
    m_pLastItem = nullptr;
    // The steps run from left to right and stop at the first failure. Only CreateStyleBun changes
    // the flow, so a failed export, read or check leaves the statements untouched.
    if (!m_pDocument || !m_pProcedureFlow || !m_pUndo || !m_pFldFormat || !m_pOrgDB || LoadSampleDB() != 0
        || ExportTaggedText() != 0 || ReadTextFile() != 0 || CheckTaggedText() != 0 || CreateStyleBun() != 0) {
        ZWT_LOG(1, QStringLiteral("CE12_AutoCreateKSX::ExecProc() [ERROR]"));
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE12_AutoCreateKSX::LoadSampleDB()
{
    ZWT_TRACE("CE12_AutoCreateKSX::LoadSampleDB");
    if (!m_pSampleDB || m_pSampleDB->CvtKSX2SampleDB() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // These point into the sample database object and are taken again on every run, after the
    // conversion has succeeded.
    m_pMinRow = &m_pSampleDB->m_min;
    m_pAveRow = &m_pSampleDB->m_ave;
    m_pMaxRow = &m_pSampleDB->m_max;
    return 0;
}

int CE12_AutoCreateKSX::ExportTaggedText()
{
    ZWT_TRACE("CE12_AutoCreateKSX::ExportTaggedText");
    const QString doc = m_pKSXAutoDoc ? m_pKSXAutoDoc->GetFName() : QString();
    const QString section = m_pKSXAutoDoc ? m_pKSXAutoDoc->GetSection() : QString();
    // The script reports through its result file; any failure has shown 259 and asked PT-K7 to quit.
    if (CK7ControlScript().Export(CE01_CheckExportFile::ResolvePath(doc), section, m_strExportText) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE12_AutoCreateKSX::ReadTextFile()
{
    ZWT_TRACE("CE12_AutoCreateKSX::ReadTextFile");
    CReadSVFile2 reader(m_strExportText, 0, QString());
    if (reader.OpenFile() != 0 || reader.ReadFile() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    m_strTaggedText = reader.GetFileText();
    return 0;
}

// Checks the whole text before anything is inserted: a complete record tag must exist and stand at
// the very start, and each field tag must be closed, name a known field and hold no other field
// tag. Each failure shows its own message.
int CE12_AutoCreateKSX::CheckTaggedText()
{
    ZWT_TRACE("CE12_AutoCreateKSX::CheckTaggedText");
    const QString& text = m_strTaggedText;
    const qsizetype head = m_strRecordHead.isEmpty() ? -1 : text.indexOf(m_strRecordHead);
    if (head < 0 || text.indexOf(m_strRecordTail, head + m_strRecordHead.size()) < 0) {
        CMessageAlert(nullptr, 265, 264, MessageType::kError);
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Text before the first record tag would belong to no statement.
    if (head != 0) {
        CMessageAlert(nullptr, 9765, 9764, MessageType::kError);
        ZWT_TRACE_ERROR();
        return 1;
    }
    // Without a field head there are no field tags to look for, and an empty search text would
    // match everywhere.
    if (m_strFieldHead.isEmpty())
        return 0;
    for (qsizetype p = 0;;) {
        const qsizetype fieldHead = text.indexOf(m_strFieldHead, p);
        if (fieldHead < 0)
            return 0;
        p = fieldHead;
        const qsizetype nameAt = fieldHead + m_strFieldHead.size();
        const qsizetype middle = text.indexOf(m_strFieldMiddle, nameAt);
        // A field head with no middle piece anywhere after it is not taken as a field tag;
        // CreateRecordStyleBun copies it as plain text.
        if (middle < 0)
            return 0;
        const QString name = text.mid(nameAt, middle - nameAt);
        const qsizetype tail = text.indexOf(m_strFieldTail, middle + m_strFieldMiddle.size());
        if (tail < 0) {
            CMessageAlert(nullptr, 263, 262, MessageType::kError, name);
            ZWT_TRACE_ERROR();
            return 1;
        }
        if (!m_pFldFormat->FindOrder(name)) {
            CMessageAlert(nullptr, 261, 260, MessageType::kError, name);
            ZWT_TRACE_ERROR();
            return 1;
        }
        // Another head before this field's tail means nested tags or a lost end, as in "[a:[b:x]".
        // The search starts one character on so that it does not find the same head again.
        const qsizetype inner = text.indexOf(m_strFieldHead, p + 1);
        if (inner >= 0 && inner < tail) {
            CMessageAlert(nullptr, 263, 262, MessageType::kError, name);
            ZWT_TRACE_ERROR();
            return 1;
        }
        // The next search starts behind the whole tag, so a head is never looked for inside data
        // already checked.
        p = tail + m_strFieldTail.size();
        if (p >= text.size())
            return 0;
    }
}

int CE12_AutoCreateKSX::CreateStyleBun()
{
    ZWT_TRACE("CE12_AutoCreateKSX::CreateStyleBun");
    // Taken before the first insertion, so that the snapshot holds the flow without any of the new
    // statements; a failure here leaves it unchanged.
    if (m_pUndo->CreateSnapshot() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    const QString& text = m_strTaggedText;
    // On each round b stands on a record head. The body runs from behind the record tag to the
    // next record head, or to the end of the text for the last record.
    for (qsizetype b = 0; QStringView(text).mid(b).startsWith(m_strRecordHead);) {
        const qsizetype tail = text.indexOf(m_strRecordTail, b + m_strRecordHead.size());
        if (tail < 0)
            break;
        qsizetype p = tail + m_strRecordTail.size();
        const QString recordTag = text.mid(b, p - b);
        // Line breaks right after the record tag only separate it from the body and are skipped.
        // Those before the next record tag stay in the body.
        while (p < text.size() && (text[p] == u'\r' || text[p] == u'\n'))
            ++p;
        const qsizetype next = text.indexOf(m_strRecordHead, p);
        CreateRecordStyleBun(recordTag, next < 0 ? text.mid(p) : text.mid(p, next - p));
        if (next < 0)
            break;
        b = next;
    }
    m_pUndo->Commit();
    m_pDocument->m_bModified = true;
    return 0;
}

void CE12_AutoCreateKSX::CreateRecordStyleBun(const QString& recordTag, const QString& body)
{
    const QString label = recordTag.mid(m_strRecordHead.size(),
                                        recordTag.size() - m_strRecordHead.size() - m_strRecordTail.size());
    // The sample rows use their label as the statement name unchanged; a record number gets the
    // prefix from the settings, so with prefix "R" label "3/2" becomes "R3/2".
    const QString base = label == kMinLabel || label == kAveLabel || label == kMaxLabel
                             ? label
                             : (m_pStyleName ? m_pStyleName->GetPrefix() : QString()) + label;
    QString out;
    out.reserve(body.size());
    // Copies the text between field tags as it is and replaces each complete tag. Each round moves
    // m behind the tag just handled.
    for (qsizetype m = 0; m < body.size();) {
        const qsizetype head = m_strFieldHead.isEmpty() ? -1 : body.indexOf(m_strFieldHead, m);
        if (head < 0) {
            out += QStringView(body).mid(m);
            break;
        }
        out += QStringView(body).mid(m, head - m);
        const qsizetype middle = body.indexOf(m_strFieldMiddle, head + m_strFieldHead.size());
        const qsizetype dataAt = middle < 0 ? -1 : middle + m_strFieldMiddle.size();
        const qsizetype tail = middle < 0 ? -1 : body.indexOf(m_strFieldTail, dataAt);
        // An incomplete tag ends the conversion: it and everything after it are copied unchanged,
        // so no text is lost.
        if (tail < 0) {
            out += QStringView(body).mid(head);
            break;
        }
        // The first piece runs from the head through the middle, which lets ConvertFieldTag
        // recover the name by length alone; the second is the bare data.
        out += ConvertFieldTag(label, body.mid(head, dataAt - head), body.mid(dataAt, tail - dataAt));
        m = tail + m_strFieldTail.size();
    }
    // One label is added for each body, and AddStyleBun adds one name, so the same position in
    // both lists belongs to the same statement.
    m_aRecordLabels.append(label);
    AddStyleBun(base, ToStatementText(out));
}

// Finds the original value behind a field. The three sample labels read their row; otherwise "3/2"
// means record 3 of file 2, held at index 2 of order 1, and a label without a slash means the
// first file. False means that the record or column does not exist. The caller has already ruled
// out a negative k.
bool CE12_AutoCreateKSX::GetDBValue(const QString& label, int k, QString& value) const
{
    const CM0103_SampleDBRecord* row = label == kMinLabel   ? m_pMinRow
                                       : label == kAveLabel ? m_pAveRow
                                       : label == kMaxLabel ? m_pMaxRow
                                                            : nullptr;
    if (row) {
        if (k >= row->GetFieldCount())
            return false;
        value = row->GetValue(k);
        return true;
    }
    const qsizetype slash = label.indexOf(u'/');
    const qint64 n = LeadingNumber(QStringView(label).left(slash < 0 ? label.size() : slash));
    const qint64 f = slash < 0 ? 1 : LeadingNumber(QStringView(label).mid(slash + 1));
    if (n <= 0 || f <= 0 || f > qint64(m_pOrgDB->m_aOrder.size()))
        return false;
    const CM010101_Order& file = *m_pOrgDB->m_aOrder[size_t(f - 1)];
    // The record number is tested first, because the field count can be asked only of a record
    // that exists.
    if (n > qint64(file.GetRecordCount()) || k >= file.GetRecord(int(n - 1)).GetFieldCount())
        return false;
    value = file.GetRecord(int(n - 1)).GetValue(k);
    return true;
}

// The order matters: the value is shortened first, so the limit counts its own characters, and
// escaped last, so the cut can never split an escape sequence. The suffix is escaped along with
// the text. A limit of 0 means no shortening.
QString CE12_AutoCreateKSX::PrepareComment(const QString& value) const
{
    QString text = value;
    const int maxLength = m_pKSXComment ? m_pKSXComment->GetMaxLength() : 0;
    if (maxLength > 0 && text.size() > maxLength) {
        // The value is longer than the limit here, so the character at the cut exists. With a
        // limit of 10 and a pair in the tenth and eleventh places, 9 characters remain.
        qsizetype cut = maxLength;
        // Never half a surrogate pair: the cut moves before the pair.
        if (text[cut - 1].isHighSurrogate() && text[cut].isLowSurrogate())
            --cut;
        text = text.left(cut) + m_pKSXComment->GetSuffix();
    }
    if (!m_strReturn.isEmpty())
        text.replace(m_strReturn, QStringLiteral("\r\n"));
    return EscapeTagText(text);
}

QString CE12_AutoCreateKSX::ConvertFieldTag(const QString& label, const QString& fieldTag, const QString& data) const
{
    const QString name = fieldTag.mid(m_strFieldHead.size(),
                                      fieldTag.size() - m_strFieldHead.size() - m_strFieldMiddle.size());
    QString out = TextTemplate::ReplaceTokens(m_strXMLField, {{m_strFieldName, name}});
    const int k = m_pFldFormat->GetOrderIndex(name);
    QString dbValue;
    // With an unknown field or a missing record there is nothing to compare with, so the field
    // reference goes out without a comment.
    if (k < 0 || !GetDBValue(label, k, dbValue))
        return out;
    // The database holds line breaks as the substitute, so those in the exported data are
    // converted before comparing; otherwise each multi-line value would look edited. Equal values
    // need no comment.
    if (dbValue == ReplaceLineBreaks(data, m_strReturn))
        return out;
    if (m_pKSXComment) {
        out += TextTemplate::ReplaceTokens(m_pKSXComment->GetDBData(), {{m_strDBData, PrepareComment(dbValue)}});
        out += TextTemplate::ReplaceTokens(m_pKSXComment->GetUserData(), {{m_strUserData, PrepareComment(data)}});
    }
    return out;
}

// Names and inserts one statement. The first goes in front of everything already in the flow and
// the others each follow the one before, so records A, B and C ahead of an existing X give A, B,
// C, X.
void CE12_AutoCreateKSX::AddStyleBun(const QString& baseName, const QString& text)
{
    const QString name = GetUniqueStyleName(baseName);
    m_aNewStyleNames.append(name);
    CM05_ProcedureFlow& flow = *m_pProcedureFlow;
    CM0500_StyleItem* neighbour = m_pLastItem;
    // The neighbour and this side flag are passed on to the navigation tree below, so they must
    // describe the same place as the insertion into the flow.
    bool after = true;
    CM0501_StyleBun* node = nullptr;
    if (neighbour) {
        node = flow.InsertStyleBunAfter(&flow, neighbour);
    } else if (flow.GetChildren().empty()) {
        node = flow.InsertStyleBunAfter(&flow, nullptr);
    } else {
        neighbour = flow.GetChildren().front();
        after = false;
        node = flow.InsertStyleBunBefore(&flow, neighbour);
    }
    if (!node)
        return;
    node->m_strName = name;
    if (node->GetLink())
        node->GetLink()->SetText(text);
    // The model changes first; the navigation tree shows the node at the same place.
    if (CZWTApp* app = CZWTApp::Instance())
        app->Services().InsertFlowItem(node, &flow, neighbour, after);
    // The next record's statement is inserted behind this one.
    m_pLastItem = node;
}

// Returns the base itself while no counted name uses it, otherwise the base with suffix and the
// highest number plus one. With suffix "_", existing "A" and "A_2" give "A_3"; "A" alone counts as
// 0 and gives "A_1". Gaps are not filled.
QString CE12_AutoCreateKSX::GetUniqueStyleName(const QString& base) const
{
    const QString suffix = m_pStyleName ? m_pStyleName->GetSuffix() : QString();
    // The greatest number in use as a digit string, so no size of number can overflow.
    bool any = false;
    QString highest;
    auto consider = [&](const QString& name) {
        QString digits;
        if (name == base) {
            digits = QStringLiteral("0");
        } else if (name.startsWith(base) && name.size() + suffix.size() > base.size()) {
            // Skips the base and the length of the suffix to reach the number; the bound keeps the
            // start inside a name shorter than that.
            const QStringView rest = QStringView(name).mid(std::min(name.size(), base.size() + suffix.size()));
            qsizetype n = 0;
            while (n < rest.size() && rest[n] >= u'0' && rest[n] <= u'9')
                ++n;
            // Leading zeros go, because DigitsLess compares by length first, but one digit always
            // stays: "007" becomes "7" and "000" becomes "0".
            qsizetype zeros = 0;
            while (zeros + 1 < n && rest[zeros] == u'0')
                ++zeros;
            digits = n == 0 ? QStringLiteral("0") : rest.mid(zeros, n - zeros).toString();
        } else {
            return;
        }
        if (!any || DigitsLess(highest, digits))
            highest = digits;
        any = true;
    };
    // Statements and the nodes of the second registry share one set of names, so both are
    // searched. Nodes whose m_nContents is not above 0 do not reserve a name.
    for (const auto& node : m_pProcedureFlow->GetStyleBunRegistry())
        if (node->m_nContents > 0)
            consider(node->m_strName);
    for (const auto& node : m_pProcedureFlow->GetIfRegistry())
        if (node->m_nContents > 0)
            consider(node->m_strName);
    return any ? base + suffix + DigitsPlusOne(highest) : base;
}
