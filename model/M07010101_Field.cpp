/*
 * A comparison uses a column if its name matches or its second object's label equals the one
 * NewColumnLabel builds for that column.
 */
#include "model/M07010101_Field.h"

bool CM07010101_Field::IsFieldUsed(const QString& column) const
{
    return m_texts.m_strName == column || m_texts.m_strObject2Label == NewColumnLabel(column);
}
