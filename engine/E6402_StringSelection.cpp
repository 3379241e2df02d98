/*
 * Cuts a part out of one string value, first between two marks and then by character position.
 * ExecProc sends m_strValue through ExecMark and then ExecXtract, each overwriting it with what it
 * keeps, so the extraction counts from the start of what the marks left. The result is set only
 * when both succeed.
 */
#include "engine/E6402_StringSelection.h"

#include "core/ConverterBridge.h"
#include "core/TraceLog.h"
#include "model/M04020201_From.h"
#include "model/M04020202_To.h"
#include "model/M04020203_Xtract.h"

CE6402_StringSelection::CE6402_StringSelection(const QString& value, const CM040202_StringSelection* selection)
    : m_strValue(value)
{
    if (selection != nullptr)
        TakeValues(selection->GetValues());
}

CE6402_StringSelection::CE6402_StringSelection(const QString& value, const CStringSelectionValues& values)
    : m_strValue(value)
{
    TakeValues(values);
}

void CE6402_StringSelection::TakeValues(const CStringSelectionValues& values)
{
    m_nFromFlag = values.from.flag;
    m_nFromNum = values.from.num;
    m_strFromMark = values.from.mark;
    m_nToFlag = values.to.flag;
    m_nToNum = values.to.num;
    m_strToMark = values.to.mark;
    m_nXtractFlag = values.xtract.flag;
    m_nXtractFrom = values.xtract.from;
    // Used as a number of characters, not as an end position: from 2 with 3 here turns "abcdef"
    // into "bcd".
    m_nXtractLength = values.xtract.to;
}

int CE6402_StringSelection::ExecProc()
{
    if (ExecMark() != 0 || ExecXtract() != 0) {
        ZWT_LOG(1, QStringLiteral("CE6402_StringSelection::ExecProc() [ERROR]"));
        return 1;
    }
    m_strResult = m_strValue;
    return 0;
}

namespace {
// Start of the n-th non-overlapping occurrence of the mark as whole characters, or -1: an
// occurrence that would begin or end inside a character of the text (葛 in 葛 with its selector,
// か in か with U+309A) is none.
qsizetype FindNth(const QString& text, const QString& mark, int n)
{
    std::vector<bool> inside; // made at the first place the mark's units are found
    qsizetype from = 0;
    qsizetype found = -1;
    for (int i = 0; i < n; ++i) {
        for (;; from = found + 1) {
            found = text.indexOf(mark, from);
            if (found < 0)
                return -1;
            if (inside.empty())
                inside = InsideCharacters(text);
            // The second index equals the text length when the mark ends the text, so the table
            // needs an entry there too. A rejected hit resumes one unit on, an accepted one behind
            // the mark: "aa" occurs once in "aaa".
            if (!inside[size_t(found)] && !inside[size_t(found + mark.size())])
                break;
        }
        from = found + mark.size();
    }
    return found;
}
} // namespace

int CE6402_StringSelection::FindFromMark(const QString& text, const QString& mark, int n)
{
    // An empty mark would be found at the same place again without moving on.
    if (n < 1 || mark.isEmpty())
        return -1;
    const qsizetype start = FindNth(text, mark, n);
    return start < 0 ? -1 : int(start + mark.size() - 1);
}

int CE6402_StringSelection::FindToMark(const QString& text, const QString& mark, int n)
{
    if (n < 1 || mark.isEmpty())
        return -1;
    return int(FindNth(text, mark, n));
}

int CE6402_StringSelection::ExecMark()
{
    const bool from = m_nFromFlag == 1;
    const bool to = m_nToFlag == 1;
    if ((from && (m_nFromNum <= 0 || m_strFromMark.isEmpty())) || (to && (m_nToNum <= 0 || m_strToMark.isEmpty()))) {
        ZWT_LOG(1, QStringLiteral("CE6402_StringSelection::ExecMark() [ERROR]"));
        return 1;
    }
    if (from && to) {
        // Both marks are counted from the start of the whole value. In "a(b)c", "(" gives e = 1
        // and ")" gives s = 3, so mid(2, 1) keeps "b". A missing mark, or an end mark starting at
        // or before e, leaves nothing.
        const int e = FindFromMark(m_strValue, m_strFromMark, m_nFromNum);
        const int s = FindToMark(m_strValue, m_strToMark, m_nToNum);
        m_strValue = (e < 0 || s < 0 || e >= s) ? QString() : m_strValue.mid(e + 1, s - e - 1);
    } else if (from) {
        const int e = FindFromMark(m_strValue, m_strFromMark, m_nFromNum);
        m_strValue = e < 0 ? QString() : m_strValue.mid(e + 1);
    } else if (to) {
        const int s = FindToMark(m_strValue, m_strToMark, m_nToNum);
        m_strValue = s < 0 ? QString() : m_strValue.left(s);
    }
    return 0;
}

// Repeats the conditions of ExecMark and ExecXtract, so they must change together. The mark is
// filled in last, so a "%1" inside it stays text.
QString CE6402_StringSelection::GetInvalidSetting() const
{
    if (m_nFromFlag == 1 && (m_nFromNum <= 0 || m_strFromMark.isEmpty()))
        return QStringLiteral("開始マーク（先頭から%1番目の「%2」）").arg(m_nFromNum).arg(m_strFromMark);
    if (m_nToFlag == 1 && (m_nToNum <= 0 || m_strToMark.isEmpty()))
        return QStringLiteral("終了マーク（先頭から%1番目の「%2」）").arg(m_nToNum).arg(m_strToMark);
    if (m_nXtractFlag == 1 && (m_nXtractFrom <= 0 || m_nXtractLength <= 0))
        return QStringLiteral("文字指定抽出（%1文字目から%2文字抽出）").arg(m_nXtractFrom).arg(m_nXtractLength);
    return QString();
}

int CE6402_StringSelection::ExecXtract()
{
    if (m_nXtractFlag != 1)
        return 0;
    if (m_nXtractFrom <= 0 || m_nXtractLength <= 0) {
        ZWT_LOG(1, QStringLiteral("CE6402_StringSelection::ExecXtract() [ERROR]"));
        return 1;
    }
    // A character takes at least one code unit, so a value with fewer units than the start
    // position cannot reach it. MidCharacters takes the start counted from 0.
    if (m_strValue.size() < m_nXtractFrom)
        m_strValue.clear();
    else
        m_strValue = MidCharacters(m_strValue, m_nXtractFrom - 1, m_nXtractLength);
    return 0;
}
