/*
 * Decides whether one record meets a list of conditions joined by and or by or. A condition is
 * parsed once into a CItem; Check then finds the column it names, in the processed record or else
 * the database record, and compares the value as text, number, leading characters, length or
 * character set. The parsed items, the field definitions and the text process stay from record to
 * record, while SetRecord or SetContext replaces the records and their number. One of these two
 * must therefore run before CheckAnd or CheckOr is asked about a new record.
 */
#include "engine/E65_CheckIf.h"

#include "core/ConverterBridge.h"
#include "core/MessageAlert.h"
#include "core/StringTable.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E62_SelectRecord.h"
#include "engine/E64_NewDataRecord.h"
#include "engine/E65_CheckSeiki.h"
#include "engine/E65_StyleProc.h"
#include "model/KSX.h"
#include "model/M0102_FldFormat.h"
#include "model/M010101_DBRecord.h"
#include "model/M0200_FieldItem.h"
#include "model/M02_RecordSelection.h"
#include "model/M04_TextProcess.h"
#include "model/M0701_If.h"
#include "platform/Graphemes.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <string>

namespace {
// Object 1.
constexpr QStringView kData = u"のデータが";
constexpr QStringView kFirstChar = u"の先頭文字が";
constexpr QStringView kFirstTwoChars = u"の先頭2文字が";
constexpr QStringView kCharCount = u"の文字数が";
constexpr QStringView kNumber = u"の数字が";
enum Object { kObjUnknown, kObjData, kObjFirstChar, kObjFirstTwoChars, kObjCharCount, kObjNumber };
// The stored form of a character set begins so; without its end the text is no set.
constexpr QStringView kStoredSetStart = u"正規：";
constexpr int kMsgNotEvaluable = 1095, kCaptionRun = 277;
// Operators that the tests below name themselves.
constexpr QStringView kExists = u"する";
constexpr QStringView kEqual = u"と等しい";
constexpr QStringView kDiffer = u"と異なる";

// The first n characters, as the user sees them (CGraphemes): a character is never split.
QStringView LeftCharacters(QStringView text, int n) { return text.left(CGraphemes::LengthOf(text, n)); }

// The white space that the standard wide-string conversion skips before a number; no-break
// spaces are not white space there.
bool IsLeadingSpace(char16_t c)
{
    // U+2007, missing between U+2006 and U+2008, is a no-break space, as are U+00A0 and U+202F; a
    // number after one of them reads as 0.
    return c == u' ' || (c >= u'\t' && c <= u'\r') || c == 0x1680 || (c >= 0x2000 && c <= 0x2006) ||
           (c >= 0x2008 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x205F || c == 0x3000;
}

bool IsAsciiDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}
} // namespace

CE65_CheckIf::CE65_CheckIf(CE62_SelectRecord* selectRecord, CM02_RecordSelection* recordSelection, int recNo,
                           int lastRecNo)
    : m_nLastRecNo(lastRecNo)
{
    SetRecord(selectRecord, recNo);
    if (recordSelection != nullptr) {
        m_aFieldItems.reserve(size_t(recordSelection->GetFieldCount()));
        for (int i = 0; i < recordSelection->GetFieldCount(); ++i)
            m_aFieldItems.push_back(recordSelection->GetField(i));
    }
    TakeDocument();
    // Comes after TakeDocument, which sets the same pointer: the selection's own field definitions
    // take precedence over the document's.
    if (selectRecord != nullptr && selectRecord->m_pFldFormat != nullptr)
        m_pFldFormat = selectRecord->m_pFldFormat;
}

// A null selection changes only the number and leaves the records as they were. The processed
// records are not touched, and m_nLastRecNo keeps the value from the constructor.
void CE65_CheckIf::SetRecord(const CE62_SelectRecord* selectRecord, int recNo)
{
    m_nRecNo = recNo;
    if (selectRecord != nullptr) {
        m_prevRecord = selectRecord->m_prevRecord;
        m_curRecord = selectRecord->m_curRecord;
        m_nextRecord = selectRecord->m_nextRecord;
    }
}

// Unlike SetRecord, this replaces the processed records and the last record number too; a null
// pointer leaves the whole context unchanged.
void CE65_CheckIf::SetContext(const CE65_StyleProc* styleProc)
{
    if (styleProc == nullptr)
        return;
    m_prevRecord = styleProc->m_prevRecord;
    m_curRecord = styleProc->m_curRecord;
    m_nextRecord = styleProc->m_nextRecord;
    m_prevNewRecord = styleProc->m_prevNewRecord;
    m_curNewRecord = styleProc->m_curNewRecord;
    m_nextNewRecord = styleProc->m_nextNewRecord;
    m_nRecNo = styleProc->m_nOutputRecNo;
    m_nLastRecNo = styleProc->m_nOutputEndRecNo;
}

CE65_CheckIf::CE65_CheckIf(CE65_StyleProc* styleProc, CM0701_If* ifDefinition)
{
    SetContext(styleProc);
    // Without a definition or a group the list stays empty, so both CheckAnd and CheckOr give
    // false.
    if (ifDefinition != nullptr && ifDefinition->GetGroup() != nullptr) {
        const CM070101_Group* group = ifDefinition->GetGroup();
        m_aFieldItems.reserve(size_t(group->GetFieldCount()));
        for (int i = 0; i < group->GetFieldCount(); ++i)
            m_aFieldItems.push_back(group->GetField(i));
    }
    TakeDocument();
    if (styleProc != nullptr && styleProc->m_pFldFormat != nullptr)
        m_pFldFormat = styleProc->m_pFldFormat;
}

CE65_CheckIf::~CE65_CheckIf() = default;

void CE65_CheckIf::TakeDocument()
{
    CZWTApp* app = CZWTApp::Instance();
    // Without an application object the fixed names stand in for the INI's, and m_pTextProcess
    // stays null, so that no processed column is found.
    if (app == nullptr) {
        m_strReservedDBRecNo = QStringLiteral("#ＤＢレコード番号");
        m_strReservedOutRecNo = QStringLiteral("#出力レコード番号");
        return;
    }
    m_strReservedDBRecNo = app->GetINI()->GetSysFldReservedNameDbRecNo();
    m_strReservedOutRecNo = app->GetINI()->GetSysFldReservedNameOutRecNo();
    if (CKSX* document = app->GetDocument()) {
        // The document keeps ownership of what is taken here, so the evaluator must not be used
        // after the document releases it.
        if (document->m_pFileProcess)
            m_pFldFormat = document->m_pFileProcess->m_pFldFormat.get();
        m_pTextProcess = document->m_pTextProcess.get();
    }
}

bool CE65_CheckIf::CheckAnd()
{
    CheckItemsRead();
    // The loop below would let an empty list through as true; in CheckOr it ends at false by
    // itself.
    if (m_aFieldItems.empty())
        return false;
    // ItemAt parses on first use, so conditions behind the first false one cost nothing until a
    // record gets that far.
    for (size_t i = 0; i < m_aFieldItems.size(); ++i)
        if (!Check(ItemAt(i)))
            return false;
    return true;
}

bool CE65_CheckIf::CheckOr()
{
    CheckItemsRead();
    for (size_t i = 0; i < m_aFieldItems.size(); ++i)
        if (Check(ItemAt(i)))
            return true;
    return false;
}

// Must run before ItemAt, which indexes the vectors sized here. It compares the items' addresses,
// not their contents: an item edited in place keeps its earlier reading until the list or a
// document pointer changes.
void CE65_CheckIf::CheckItemsRead()
{
    const bool same = m_aItemsRead.size() == m_aFieldItems.size() &&
                      std::equal(m_aItemsRead.begin(), m_aItemsRead.end(), m_aFieldItems.begin()) &&
                      m_pItemsFldFormat == m_pFldFormat && m_pItemsTextProcess == m_pTextProcess;
    if (same)
        return;
    m_aItemsRead.assign(m_aFieldItems.begin(), m_aFieldItems.end());
    m_aItems.assign(m_aFieldItems.size(), CItem());
    m_aItemRead.assign(m_aFieldItems.size(), false);
    m_pItemsFldFormat = m_pFldFormat;
    m_pItemsTextProcess = m_pTextProcess;
}

const CE65_CheckIf::CItem& CE65_CheckIf::ItemAt(size_t i)
{
    if (!m_aItemRead[i]) {
        m_aItems[i] = ReadItem(*m_aFieldItems[i]);
        m_aItemRead[i] = true;
    }
    return m_aItems[i];
}

CE65_CheckIf::CItem CE65_CheckIf::ReadItem(const CM0200_FieldItem& item) const
{
    CItem c;
    c.name = item.GetName();
    c.op = item.GetRelationalOperator();
    c.label = item.GetObject2Label();
    c.value = item.GetObject2Value();
    QString composed;
    // Composed returns a view that may lie in the local buffer, so toString copies it for keeping.
    c.composedValue = CGraphemes::Composed(c.value, composed).toString();
    const QString object1 = item.GetObject1();
    c.object = object1 == kData            ? kObjData
               : object1 == kFirstChar     ? kObjFirstChar
               : object1 == kFirstTwoChars ? kObjFirstTwoChars
               : object1 == kCharCount     ? kObjCharCount
               : object1 == kNumber        ? kObjNumber
                                           : kObjUnknown;
    c.stringOp = StringOp(c.op);
    c.numberOp = NumberOp(c.op);
    c.number = StringToNumber(c.value);
    // Check tests this flag before it looks for a column, so a real column with a reserved name
    // cannot be reached as the tested column.
    c.recordNumber = c.name == m_strReservedDBRecNo || c.name == m_strReservedOutRecNo;
    c.newIndex = m_pTextProcess != nullptr ? m_pTextProcess->GetNewFieldIndex(c.name) : -1;
    c.orderIndex = m_pFldFormat != nullptr ? m_pFldFormat->GetOrderIndex(c.name) : -1;
    // Built for each item, whatever its label, because CheckData falls back to the set for labels
    // it does not recognise. The text stays empty, as Matches gets the value to test as its
    // argument.
    c.set = std::make_shared<CE65_CheckSeiki>(c.op, QString(), c.value);
    c.set->CheckFormat(); // a malformed set is used as far as it was parsed
    return c;
}

bool CE65_CheckIf::CheckFieldItem(const CM0200_FieldItem& item) const
{
    return Check(ReadItem(item));
}

bool CE65_CheckIf::CanEvaluate(const CM0200_FieldItem& item)
{
    const QString label = item.GetObject2Label();
    switch (CM0200_FieldItem::GetObject2Kind(label)) {
    case CM0200_FieldItem::Object2Kind::kCharSet:
        return CE65_CheckSeiki(item.GetObject2Value()).CheckFormat() == 0;
    // A set that lacks its end is not recognised as kCharSet, so it is caught here by the start
    // left in its label; other labels of this kind can be evaluated.
    case CM0200_FieldItem::Object2Kind::kOther:
        return !label.startsWith(kStoredSetStart);
    default:
        return true;
    }
}

void CE65_CheckIf::ShowNotEvaluable(const CM0200_FieldItem& item, const QString& place)
{
    const QString condition = item.GetName() + item.GetObject1() +
                              CM0200_FieldItem::JoinObject2(item.GetObject2Label(), item.GetObject2Value()) +
                              item.GetRelationalOperator();
    CMessageAlert(nullptr, kMsgNotEvaluable, kCaptionRun, MessageType::kError, place, condition,
                  CStringTable::Load(CE65_CheckSeiki::kFormatErrorMessage));
}

bool CE65_CheckIf::Check(const CItem& item) const
{
    if (item.recordNumber)
        return CheckRecordNumber(item);

    const Subject subject = FindSubject(item);
    // Holds for negative operators too: と異なる on a column that does not exist is false, not true.
    if (!subject.found)
        return false;
    const QStringView value = SubjectValue(subject, 0);
    switch (item.object) {
    case kObjData:
        return CheckData(item, subject, value);
    case kObjFirstChar:
        return CheckPrefix(item, subject, value, 1);
    case kObjFirstTwoChars:
        return CheckPrefix(item, subject, value, 2);
    case kObjCharCount:
        return CompareNumber(item.numberOp, CountCharacters(value.toString()), item.number);
    case kObjNumber:
        return CheckNumber(item, value);
    default:
        return false;
    }
}

// Both reserved names lead to the same m_nRecNo: the input position after SetRecord, the output
// number after SetContext.
bool CE65_CheckIf::CheckRecordNumber(const CItem& item) const
{
    // Against the last record, an operator other than と等しい means "not the last": for record 5 of 5
    // と等しい is true and と異なる is false.
    if (item.label == CM0200_FieldItem::kLabelLastRecord)
        return item.op == kEqual ? m_nRecNo == m_nLastRecNo : m_nRecNo != m_nLastRecNo;
    return CompareNumber(item.numberOp, m_nRecNo, item.number);
}

bool CE65_CheckIf::CheckData(const CItem& item, const Subject& subject, QStringView value) const
{
    const QString& kind = item.label;
    const int op = item.stringOp;
    if (kind == CM0200_FieldItem::kLabelExists)
        return item.op == kExists ? !value.isEmpty() : value.isEmpty();
    if (kind == CM0200_FieldItem::kLabelString)
        return CompareTexts(op, value, item.composedValue, true);
    const bool previous = kind == CM0200_FieldItem::kLabelPrevious;
    if (previous || kind == CM0200_FieldItem::kLabelNext) {
        const int which = previous ? -1 : 1;
        // At the first record there is no previous value, so と異なる is true there and marks the
        // start of a group; the other operators, even を含まない, give false.
        if (!HasNeighbour(subject, which))
            return item.op == kDiffer;
        return CompareTexts(op, value, SubjectValue(subject, which));
    }
    QString column;
    if (CM0200_FieldItem::ColumnOfLabel(kind, CM0200_FieldItem::kLabelDBColumnPrefix, column))
        return CompareTexts(op, value, GetDBFieldString(column));
    if (CM0200_FieldItem::ColumnOfLabel(kind, CM0200_FieldItem::kLabelNewColumnPrefix, column))
        return CompareTexts(op, value, GetNewFieldString(column));
    // The set holds the operator text itself, so it also knows のみで構成される, for which item.stringOp
    // is kUnknown.
    return item.set->Matches(value);
}

bool CE65_CheckIf::CheckPrefix(const CItem& item, const Subject& subject, QStringView value, int n) const
{
    const int which = item.label == CM0200_FieldItem::kLabelPrevious ? -1 : 1;
    if (!HasNeighbour(subject, which))
        return item.op == kDiffer;
    // With n = 2, 東京都 and 東京駅 are both cut to 東京, so と等しい is true.
    return CompareTexts(item.stringOp, LeftCharacters(value, n), LeftCharacters(SubjectValue(subject, which), n));
}

bool CE65_CheckIf::CheckNumber(const CItem& item, QStringView value) const
{
    const QString& kind = item.label;
    double operand = 0;
    QString column;
    if (CM0200_FieldItem::ColumnOfLabel(kind, CM0200_FieldItem::kLabelDBColumnPrefix, column))
        operand = GetDBFieldNumber(column);
    else if (CM0200_FieldItem::ColumnOfLabel(kind, CM0200_FieldItem::kLabelNewColumnPrefix, column))
        operand = GetNewFieldNumber(column);
    else
        operand = item.number;
    // Text that does not begin with a number counts as 0, so an empty value is と等しい to an operand
    // of 0.
    return CompareNumber(item.numberOp, StringToNumber(value), operand);
}

int CE65_CheckIf::NewFieldIndex(const QString& name) const
{
    // Answers -1 while the processed record is null, so that the callers return before they read a
    // field from it.
    if (m_curNewRecord.IsNull() || m_pTextProcess == nullptr)
        return -1;
    return m_pTextProcess->GetNewFieldIndex(name);
}

// A processed column while processed records exist, else a field definition while a record does.
CE65_CheckIf::Subject CE65_CheckIf::FindSubject(const CItem& item) const
{
    Subject subject;
    if (!m_curNewRecord.IsNull() && item.newIndex >= 0) {
        subject.found = subject.processed = true;
        subject.index = item.newIndex;
    } else if (!m_curRecord.IsNull() && item.orderIndex >= 0) {
        subject.found = true;
        subject.index = item.orderIndex;
    }
    return subject;
}

bool CE65_CheckIf::HasNeighbour(const Subject& subject, int which) const
{
    // The neighbour is of the same kind as the tested record, so that a processed value is not
    // compared with a raw one.
    if (subject.processed)
        return !(which < 0 ? m_prevNewRecord : m_nextNewRecord).IsNull();
    return !(which < 0 ? m_prevRecord : m_nextRecord).IsNull();
}

// The view lies in one of the record members and must not be used after SetRecord or SetContext
// has replaced them.
QStringView CE65_CheckIf::SubjectValue(const Subject& subject, int which) const
{
    if (subject.processed) {
        const CE64_NewDataRecord& record = which < 0 ? m_prevNewRecord : which > 0 ? m_nextNewRecord : m_curNewRecord;
        return record.GetFieldValue(subject.index);
    }
    const CM010101_DBRecord& record = which < 0 ? m_prevRecord : which > 0 ? m_nextRecord : m_curRecord;
    return record.GetFieldView(subject.index);
}

QString CE65_CheckIf::GetDBFieldString(const QString& name) const
{
    const int index = m_pFldFormat != nullptr ? m_pFldFormat->GetOrderIndex(name) : -1;
    if (index < 0)
        return name;
    return m_curRecord.GetValue(index);
}

QString CE65_CheckIf::GetNewFieldString(const QString& name) const
{
    const int index = NewFieldIndex(name);
    if (index < 0)
        return name;
    return m_curNewRecord.GetFieldValue(index).toString();
}

double CE65_CheckIf::GetDBFieldNumber(const QString& name) const
{
    const int index = m_pFldFormat != nullptr ? m_pFldFormat->GetOrderIndex(name) : -1;
    if (index < 0 || m_curRecord.IsNull())
        return 0;
    return StringToNumber(m_curRecord.GetFieldView(index));
}

double CE65_CheckIf::GetNewFieldNumber(const QString& name) const
{
    const int index = NewFieldIndex(name);
    if (index < 0)
        return 0;
    return StringToNumber(m_curNewRecord.GetFieldValue(index));
}

namespace {
// Shared by NumberOp and StringOp, so that と等しい is kEq for both. kUnknown is 0, the default in
// CItem, and makes both comparisons false.
enum Op { kUnknown, kEq, kNe, kGt, kLt, kGe, kLe, kContains, kNotContains, kStarts, kNotStarts, kEnds, kNotEnds };
} // namespace

int CE65_CheckIf::NumberOp(const QString& op)
{
    if (op == kEqual)
        return kEq;
    if (op == kDiffer)
        return kNe;
    if (op == u"より大きい")
        return kGt;
    if (op == u"より小さい")
        return kLt;
    if (op == u"以上")
        return kGe;
    if (op == u"以下")
        return kLe;
    return kUnknown;
}

// Size operators such as より大きい are kUnknown for text, so a text comparison with them is false.
int CE65_CheckIf::StringOp(const QString& op)
{
    if (op == u"を含む")
        return kContains;
    if (op == u"を含まない")
        return kNotContains;
    if (op == kEqual)
        return kEq;
    if (op == kDiffer)
        return kNe;
    if (op == u"で始まる")
        return kStarts;
    if (op == u"で始まらない")
        return kNotStarts;
    if (op == u"で終わる")
        return kEnds;
    if (op == u"で終わらない")
        return kNotEnds;
    return kUnknown;
}

bool CE65_CheckIf::CompareNumber(const QString& relationalOperator, double a, double b)
{
    return CompareNumber(NumberOp(relationalOperator), a, b);
}

bool CE65_CheckIf::CompareNumber(int op, double a, double b)
{
    switch (op) {
    case kEq: return a == b;
    case kNe: return a != b;
    case kGt: return a > b;
    case kLt: return a < b;
    case kGe: return a >= b;
    case kLe: return a <= b;
    default: return false;
    }
}

bool CE65_CheckIf::CompareString(const QString& relationalOperator, QStringView subject, QStringView operand)
{
    QString subjectBuffer, operandBuffer;
    return CompareComposed(StringOp(relationalOperator), CGraphemes::Composed(subject, subjectBuffer),
                           CGraphemes::Composed(operand, operandBuffer));
}

// Writes the mutable buffers although it is const, so one evaluator must not be used by two
// threads at once. An operand read by ReadItem is composed already and skips that step.
bool CE65_CheckIf::CompareTexts(int op, QStringView subject, QStringView operand, bool operandComposed) const
{
    const QStringView composedOperand = operandComposed ? operand : CGraphemes::Composed(operand, m_operandBuffer);
    return CompareComposed(op, CGraphemes::Composed(subject, m_subjectBuffer), composedOperand);
}

bool CE65_CheckIf::CompareComposed(int op, QStringView subject, QStringView operand)
{
    // A part matches only as whole characters of the subject: か does not start か with U+309A.
    const auto starts = [&] { return subject.startsWith(operand) && CGraphemes::IsBoundary(subject, operand.size()); };
    const auto ends = [&] {
        return subject.endsWith(operand) && CGraphemes::IsBoundary(subject, subject.size() - operand.size());
    };
    switch (op) {
    case kContains: return CGraphemes::IndexOf(subject, operand) >= 0;
    case kNotContains: return CGraphemes::IndexOf(subject, operand) < 0;
    case kEq: return subject == operand;
    case kNe: return subject != operand;
    case kStarts: return starts();
    case kNotStarts: return !starts();
    case kEnds: return ends();
    case kNotEnds: return !ends();
    default: return false;
    }
}

// std::from_chars does not depend on the locale but takes neither leading white space nor a plus
// sign, so both are handled here and only the plain number is passed on: " +1.5kg" gives "1.5".
double CE65_CheckIf::StringToNumber(QStringView text)
{
    const qsizetype length = text.size();
    qsizetype pos = 0;
    while (pos < length && IsLeadingSpace(text[pos].unicode()))
        ++pos;
    std::string number; // the ASCII number text, for from_chars
    bool negative = false;
    if (pos < length && (text[pos] == u'+' || text[pos] == u'-')) {
        negative = text[pos] == u'-';
        ++pos;
    }
    qsizetype intDigits = 0; // integer digits after leading zeros, to tell overflow from underflow
    qsizetype fracZeros = 0; // zeros after the point before the first nonzero digit
    bool seenNonZero = false;
    qsizetype digits = 0;
    for (; pos < length && IsAsciiDigit(text[pos].unicode()); ++pos, ++digits) {
        // "007" gives intDigits 1 and "0.05" gives fracZeros 1; both are needed only when the
        // result is out of range.
        seenNonZero = seenNonZero || text[pos] != u'0';
        intDigits += seenNonZero ? 1 : 0;
        number += char(text[pos].unicode());
    }
    if (pos < length && text[pos] == u'.') {
        number += '.';
        for (++pos; pos < length && IsAsciiDigit(text[pos].unicode()); ++pos, ++digits) {
            if (!seenNonZero && text[pos] == u'0')
                ++fracZeros;
            seenNonZero = seenNonZero || text[pos] != u'0';
            number += char(text[pos].unicode());
        }
    }
    // Digits on either side of the point count, so ".5" goes on while "." and "-" end here.
    if (digits == 0)
        return 0;
    long long exponent = 0;
    if (pos < length && (text[pos] == u'e' || text[pos] == u'E')) {
        // Looks ahead with its own index, since an e without digits is not an exponent: "12em" is
        // 12.
        qsizetype e = pos + 1;
        bool expNegative = false;
        if (e < length && (text[e] == u'+' || text[e] == u'-')) {
            expNegative = text[e] == u'-';
            ++e;
        }
        if (e < length && IsAsciiDigit(text[e].unicode())) {
            number += expNegative ? "e-" : "e";
            for (; e < length && IsAsciiDigit(text[e].unicode()); ++e) {
                number += char(text[e].unicode());
                // Keeps the count at 999999 at most, so a long run of digits cannot overflow it;
                // the text passed to the converter has them all.
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[e].unicode() - u'0');
            }
            if (expNegative)
                exponent = -exponent;
        }
    }
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value unchanged in this case, so the direction must be worked out from the
    // digits.
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: the converter gives infinity or 0.
        const long long scale = exponent + (intDigits > 0 ? intDigits : -fracZeros);
        // For "1e400" scale is 400 + 1 = 401, so infinity; for "0.001e-400" it is -400 - 2 = -402,
        // so 0.
        value = scale > 0 ? HUGE_VAL : 0.0;
    }
    // The sign is applied last, so "-1e400" becomes minus infinity; "-0" becomes minus zero, which
    // still compares equal to 0.
    return negative ? -value : value;
}
