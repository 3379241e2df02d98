/*
 * Turns the fields of one condition record into the Japanese wording of a comparison. CreateData
 * reads the condition number and the column, has the converter check the column, and then lets the
 * kind field choose FillLength, FillChar or FillSento. These set the object texts, the value and
 * the operator, which callers read through the getters afterwards. Values pass through
 * ConvertEscape, and the inside of a bracketed set also through ConvertCharSet; both raise the
 * special character flag when something stays that RTG would not take literally.
 */
#include "prepare/E01_RTGDataJ.h"

#include "core/TraceLog.h"
#include "model/M00_KSXElement.h"
#include "prepare/E01_ConvertRTG2KSX.h"

#include <QHash>

namespace {
// The hyphen is not in this list, so ConvertEscape copies it without raising the flag, and
// ConvertCharSet alone decides whether it forms a range.
const QString kSpecial = QStringLiteral("#$()*+./?@[\\]^|");

// At least one character must stand between the brackets: "[]" is no set and is handled as an
// ordinary string.
bool IsCharSet(const QString& value)
{
    return value.size() >= 3 && value.startsWith(u'[') && value.endsWith(u']');
}

// The first character, a surrogate pair counted as one.
QString FirstChar(const QString& text)
{
    if (text.isEmpty())
        return QString();
    return text.left(text[0].isHighSurrogate() && text.size() > 1 ? 2 : 1);
}

// Codes are matched exactly, including case. An unknown code gives a null string, so the operator
// text stays empty and no error is raised; CharOperator does the same.
QString LengthOperator(const QString& op)
{
    static const QHash<QString, QString> map = {
        {"=", "と等しい"}, {"<>", "と異なる"}, {">", "より大きい"}, {"<", "より小さい"}, {">=", "以上"}, {"<=", "以下"},
    };
    return map.value(op);
}

QString CharOperator(const QString& op)
{
    static const QHash<QString, QString> map = {
        {"Cn", "を含む"},     {"Ncn", "を含まない"},   {"=", "と等しい"}, {"<>", "と異なる"}, {"St", "で始まる"},
        {"Nst", "で始まらない"}, {"End", "で終わる"}, {"Nend", "で終わらない"}, {"Aru", "する"},   {"Nai", "しない"},
    };
    return map.value(op);
}

// A character of a set, with a backslash before the two that the notation reserves.
QString SetChar(QChar c) { return c == u'-' || c == u'\\' ? QString(u'\\') + c : QString(c); }
} // namespace

CE01_RTGDataJ::CE01_RTGDataJ(CE01_ConvertRTG2KSX* converter, const QStringList& fields)
    : m_pConverter(converter), m_aFields(fields)
{
}

int CE01_RTGDataJ::CreateData()
{
    ZWT_TRACE("CE01_RTGDataJ::CreateData");
    auto field = [&](int i) { return i < m_aFields.size() ? m_aFields[i] : QString(); };
    // The record letter is cut off before the number is read: "J12" gives 12.
    m_nConditionNo = CM00_KSXElement::ReadInt(field(0).mid(1));
    const int column = CM00_KSXElement::ReadInt(field(1));
    // This has to come before GetFieldName and the Fill methods. On failure the texts keep their
    // initial empty state and only the condition number is set.
    if (m_pConverter->CheckColumnNo(column, field(1)) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    m_strName = m_pConverter->GetFieldName(column);
    m_strRTGValue = field(3);
    const QString kind = field(2);
    const QString op = field(4);
    if (kind == u"Length" || kind == u"LengthB")
        FillLength(m_strRTGValue, op);
    else if (kind == u"Char")
        FillChar(m_strRTGValue, op);
    else if (kind == u"Sento" || kind == u"SentoB")
        FillSento(m_strRTGValue, op, kind == u"SentoB");
    // The sixth field is optional; a record without it, or with another word in it, has no
    // connective.
    m_nConnective = kNone;
    if (m_aFields.size() > 5)
        m_nConnective = m_aFields[5] == u"And" ? kAnd : m_aFields[5] == u"Or" ? kOr : kNone;
    return 0;
}

void CE01_RTGDataJ::FillLength(const QString& value, const QString& op)
{
    m_strObject1 = QStringLiteral("の文字数が");
    m_strObject2Label = QStringLiteral("【特定数値】");
    m_strObject2Value = value;
    m_strRelationalOperator = LengthOperator(op);
}

// The order of the tests matters: the two neighbour record keywords and the empty value are sorted
// out before the value is looked at as a set or a string. Those three cases carry only a label, so
// object 2's value stays empty.
void CE01_RTGDataJ::FillChar(const QString& value, const QString& op)
{
    m_strObject1 = QStringLiteral("のデータが");
    if (value == u"Prerec") {
        m_strObject2Label = QStringLiteral("【前レコードの文字】");
    } else if (value == u"Rear") {
        m_strObject2Label = QStringLiteral("【次レコードの文字】");
    } else if (value.isEmpty()) {
        m_strObject2Label = QStringLiteral("【存在】");
    } else if (IsCharSet(value)) {
        m_strObject2Label = QStringLiteral("【いずれかの文字】");
        m_strObject2Value = ConvertCharSet(value.mid(1, value.size() - 2), &m_bSpecialChar);
    } else {
        m_strObject2Label = QStringLiteral("【特定文字列】");
        m_strObject2Value = ConvertEscape(value, &m_bSpecialChar);
    }
    m_strRelationalOperator = CharOperator(op);
}

// Compares only the beginning of the data. Against a neighbouring record, the first character is
// the object and the operator is equal or different; against a fixed value, the whole data is the
// object and the operator is "begins with" or its negation.
void CE01_RTGDataJ::FillSento(const QString& value, const QString& op, bool twoBytes)
{
    if (value == u"Prerec" || value == u"Rear") {
        m_strObject1 = QStringLiteral("の先頭文字が");
        m_strObject2Label = value == u"Prerec" ? QStringLiteral("【前レコードの文字】") : QStringLiteral("【次レコードの文字】");
        m_strRelationalOperator = op == u"=" ? QStringLiteral("と等しい") : QStringLiteral("と異なる");
        return;
    }
    m_strObject1 = QStringLiteral("のデータが");
    if (IsCharSet(value)) {
        m_strObject2Label = QStringLiteral("【いずれかの文字】");
        m_strObject2Value = ConvertCharSet(value.mid(1, value.size() - 2), &m_bSpecialChar);
    } else {
        m_strObject2Label = QStringLiteral("【特定文字列】");
        // Escapes are undone before the first character is taken; otherwise "\(x" would yield the
        // backslash instead of "(".
        const QString converted = ConvertEscape(value, &m_bSpecialChar);
        m_strObject2Value = FirstChar(converted);
        // A single-byte first character stands for one byte of RTG's two: the next one joins it.
        const bool singleByte = !converted.isEmpty() && converted[0] >= u' ' && converted[0] <= u'~';
        // With twoBytes, "abc" gives "ab", while a value starting with a full-width character
        // gives that character alone. Without twoBytes, "abc" gives "a".
        if (twoBytes && singleByte && converted.size() >= 2)
            m_strObject2Value = converted.left(1) + FirstChar(converted.mid(1));
    }
    m_strRelationalOperator = op == u"=" ? QStringLiteral("で始まる") : QStringLiteral("で始まらない");
}

QString CE01_RTGDataJ::ConvertEscape(const QString& value, bool* special)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c == u'\\') {
            // An escaped special character is literal, so it does not raise the flag: "a\.b"
            // becomes "a.b", whereas "a.b" stays the same but sets it. The increment consumes the
            // second character, so the second backslash of a pair cannot begin another escape.
            if (i + 1 < value.size() && kSpecial.contains(value[i + 1])) {
                out += value[++i];
                continue;
            }
            *special = true;
            // The backslash is kept together with its follower, as in "\d"; a backslash at the
            // very end is kept alone.
            out += c;
            if (i + 1 < value.size())
                out += value[++i];
            continue;
        }
        if (kSpecial.contains(c))
            *special = true;
        out += c;
    }
    return out;
}

// Reads the text as single characters and ranges. A hyphen between two characters makes a range;
// one at the start, at the end or right after a range is literal and gets a backslash. So "a-c-e"
// becomes "a-c\-e", and "a-" becomes "a\-".
QString CE01_RTGDataJ::ConvertCharSet(const QString& inner, bool* special)
{
    const QString text = ConvertEscape(inner, special);
    QString out;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        out += SetChar(text[i++]);
        if (i < n && text[i] == u'-') {
            // Without this test the range branch would read text[i + 1] past the end.
            if (i == n - 1) {
                out += QStringLiteral("\\-");
                break;
            }
            out += u'-';
            out += SetChar(text[i + 1]);
            i += 2;
        }
    }
    return out;
}
