#include "model/M07010101_Field.h"

int CM07010101_Field::OpenKSX(const CXmlElement& node)
{
    LoadTexts(node, m_texts);
    return 0;
}

int CM07010101_Field::Save(CXmlElement& element) const
{
    SaveTexts(m_texts, element);
    return 0;
}

bool CM07010101_Field::IsFieldUsed(const QString& column) const
{
    return m_texts.m_strName == column || m_texts.m_strObject2Label == NewColumnLabel(column);
}
