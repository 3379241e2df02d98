/*
 * Ties a table reference to the sort key that owns it, so its data is looked up through that key's
 * section and document, while the base class reads and writes the attributes.
 */
#include "model/M030101_ConversionTable.h"

#include "model/KSX.h"
#include "model/M0301_Field.h"
#include "model/M03_SortKeys.h"

CM030101_ConversionTable::CM030101_ConversionTable(CM0301_Field* owner) : m_pParent(owner) {}

CM030101_ConversionTable::CM030101_ConversionTable(const CM030101_ConversionTable& other)
    : CM030100_ConvTableFile(other), m_pParent(other.m_pParent)
{
    // Virtual calls inside the base constructor stay at base level and miss this class's
    // GetDocument, so the lookup is repeated once m_pParent is set.
    if (CKSX* document = GetDocument())
        m_pTable = document->FindConvTable(*this);
}

CM030101_ConversionTable::CM030101_ConversionTable(CM0301_Field* owner, const QString& path, short encoding)
    : CM030100_ConvTableFile(path, encoding), m_pParent(owner)
{
}

CM030101_ConversionTable::~CM030101_ConversionTable() = default;

int CM030101_ConversionTable::OpenKSX(const CXmlElement& node) { return OpenAttributes(node); }

int CM030101_ConversionTable::Save(CXmlElement& element) const
{
    SaveAttributes(element, false);
    return 0;
}

CKSX* CM030101_ConversionTable::GetDocument() const
{
    // A link can be null, as for keys pasted without a document.
    if (m_pParent && m_pParent->m_pParent && m_pParent->m_pParent->m_pParent)
        return m_pParent->m_pParent->m_pParent;
    return CM030100_ConvTableFile::GetDocument();
}
