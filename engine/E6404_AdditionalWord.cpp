/*
 * Puts a prefix and a suffix around a value, deciding on each separately.
 */
#include "engine/E6404_AdditionalWord.h"

#include "model/M04020401_Prefix.h"
#include "model/M04020402_Suffix.h"

CE6404_AdditionalWord::CE6404_AdditionalWord(const QString& value, const CM040204_AdditionalWord* words)
    : CE6404_AdditionalWord(value, words != nullptr ? words->GetValues() : CAdditionalWordValues())
{
}

CE6404_AdditionalWord::CE6404_AdditionalWord(const QString& value, const CAdditionalWordValues& values)
    : m_strValue(value), m_strPrefix(values.prefix.word), m_nPrefixIfEmpty(values.prefix.ifEmpty),
      m_strSuffix(values.suffix.word), m_nSuffixIfEmpty(values.suffix.ifEmpty)
{
}

int CE6404_AdditionalWord::ExecProc()
{
    const bool empty = m_strValue.isEmpty();
    // An empty value with prefix "(" and flag 1, suffix ")" and flag 0 gives "("; a nonempty value
    // gets both words whatever the flags.
    const bool prefix = (m_nPrefixIfEmpty == 1 || !empty) && !m_strPrefix.isEmpty();
    const bool suffix = (m_nSuffixIfEmpty == 1 || !empty) && !m_strSuffix.isEmpty();
    if (!prefix && !suffix) {
        m_strResult = m_strValue; // shared, not copied: most values get no words
        return 0;
    }
    // The pieces are appended to m_strResult without clearing it, so it must still be empty here;
    // a second run would add to the first.
    m_strResult.reserve(m_strPrefix.size() + m_strValue.size() + m_strSuffix.size());
    if (prefix)
        m_strResult += m_strPrefix;
    m_strResult += m_strValue;
    if (suffix)
        m_strResult += m_strSuffix;
    return 0;
}
