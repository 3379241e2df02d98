/*
 * Keeps the statement ids of a cell free of duplicates by a linear search, which preserves their
 * order, and turns ids back into names for the sheet; no ids give an empty text.
 */
#include "engine/E65_CreateOutDateCheckStyle.h"

#include "engine/E65_CheckSheetNames.h"

#include <algorithm>

void CE65_CreateOutDateCheckStyle::AddStyle(int statement)
{
    if (std::find(m_aStyles.begin(), m_aStyles.end(), statement) == m_aStyles.end())
        m_aStyles.push_back(statement);
}

QString CE65_CreateOutDateCheckStyle::Join(const CE65_CheckSheetNames& names, const int* ids, size_t count)
{
    QString out;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            out.append(QChar(0x3000));
        out.append(names.StatementName(ids[i]));
    }
    return out;
}
