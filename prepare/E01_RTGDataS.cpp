/*
 * Reads one processing record into its numbers, texts and table list, and builds the name of the
 * new field from them. CreateData does the work: it unescapes prefix and suffix, splits the output
 * field into a and b, and has the converter check b as a column number before the name is put
 * together. The getters hold complete results only after CreateData has returned 0.
 */
#include "prepare/E01_RTGDataS.h"

#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "model/M00_KSXElement.h"
#include "platform/TextTemplate.h"
#include "prepare/E01_ConvertRTG2KSX.h"

namespace {
// A space or ASCII punctuation: what a backslash may stand before in a prefix or suffix.
bool IsEscapable(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x20 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}
} // namespace

CE01_RTGDataS::CE01_RTGDataS(CE01_ConvertRTG2KSX* converter, const QStringList& fields, int sequenceNo)
    : m_pConverter(converter), m_aFields(fields), m_nSequenceNo(sequenceNo)
{
}

int CE01_RTGDataS::CreateData()
{
    ZWT_TRACE("CE01_RTGDataS::CreateData");
    auto field = [&](int i) { return i < m_aFields.size() ? m_aFields[i] : QString(); };
    m_nProcessNo = CM00_KSXElement::ReadInt(field(0).mid(1));
    m_strOutputField = field(1);
    m_strPrefix = Unescape(field(2));
    m_strSuffix = Unescape(field(3));
    m_strCharCount = field(4);
    // Emptied first, so that a second call does not add the tables twice. The tables take all
    // fields from the sixth on; blank ones are dropped, so positions in the list need not match
    // those in the record.
    m_aTables.clear();
    for (int i = 5; i < m_aFields.size(); ++i)
        if (!m_aFields[i].isEmpty())
            m_aTables.append(m_aFields[i]);
    SplitOutputField(m_strOutputField, &m_nA, &m_nB);
    if (m_pConverter->CheckColumnNo(m_nB, m_strOutputField) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    // With a = 1, b = 2, a field called Name and sequence number 3, the result is "F1_2_Name_3".
    // For records with the same a and b, only the sequence number tells the names apart.
    m_strNewFieldName = TextTemplate::FillS(QStringLiteral("F%s_%s_%s_%s"),
                                            {QString::number(m_nA), QString::number(m_nB),
                                             m_pConverter->GetFieldName(m_nB), QString::number(m_nSequenceNo)});
    return 0;
}

bool CE01_RTGDataS::ShowsNewField() const
{
    return m_strCharCount == u"A" || CM00_KSXElement::ReadInt(m_strCharCount) > 0;
}

QString CE01_RTGDataS::Unescape(const QString& text)
{
    const QString s = ReplaceNewLineMark(text);
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // Skipping the backslash makes the next character plain text, so a doubled backslash gives
        // one and does not escape what follows. Before a letter or digit the backslash stays.
        if (s[i] == u'\\' && i + 1 < s.size() && IsEscapable(s[i + 1]))
            ++i;
        out += s[i];
    }
    return out;
}

void CE01_RTGDataS::SplitOutputField(const QString& text, int* a, int* b)
{
    *a = 0;
    *b = 0;
    // The search leaves out the first and last character, so "3_12" gives 3 and 12, while "12_"
    // and "_5" leave both numbers 0.
    const qsizetype inner = text.mid(1, text.size() - 2).indexOf(u'_');
    if (text.size() < 3 || inner < 0)
        return;
    const qsizetype at = text.indexOf(u'_');
    *a = CM00_KSXElement::ReadInt(text.left(at));
    *b = CM00_KSXElement::ReadInt(text.mid(at + 1));
}
