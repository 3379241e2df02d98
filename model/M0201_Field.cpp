/*
 * Loads and saves the five texts through the shared condition-item bodies.
 */
#include "model/M0201_Field.h"

int CM0201_Field::OpenKSX(const CXmlElement& node)
{
    LoadTexts(node, m_texts);
    return 0;
}

int CM0201_Field::Save(CXmlElement& element) const
{
    SaveTexts(m_texts, element);
    return 0;
}
