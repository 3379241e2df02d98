#include "engine/E6401_CompoundField.h"

#include "model/M0402_NewField.h"

CE6401_CompoundField::CE6401_CompoundField(const QStringList& values, const CM0402_NewField* newField)
    : m_aSrcValues(values)
{
    if (newField != nullptr) {
        m_strDelimiter = newField->m_strDelimiter2Join;
        m_nWDelimiter = newField->m_nWDelimiter;
    }
}

CE6401_CompoundField::CE6401_CompoundField(const QStringList& values, const QString& delimiter, short withEmpty)
    : m_aSrcValues(values), m_strDelimiter(delimiter), m_nWDelimiter(withEmpty)
{
}

int CE6401_CompoundField::ExecProc()
{
    m_strResult.clear();
    const QStringList& values = m_aSrcValues; // read only: no detach of a shared list
    const qsizetype count = values.size();
    if (count == 1) {
        m_strResult = values.front();
        return 0;
    }
    // Only the following value decides, so a delimiter never ends the result with flag 0.
    const auto delimiterAfter = [&](qsizetype i) {
        return i + 1 < count && (m_nWDelimiter == 1 || !values[i + 1].isEmpty());
    };
    qsizetype length = 0;
    for (qsizetype i = 0; i < count; ++i)
        length += values[i].size() + (delimiterAfter(i) ? m_strDelimiter.size() : 0);
    m_strResult.reserve(length); // the result is kept for the whole run: one exact allocation
    for (qsizetype i = 0; i < count; ++i) {
        m_strResult += values[i];
        if (delimiterAfter(i))
            m_strResult += m_strDelimiter;
    }
    return 0;
}
