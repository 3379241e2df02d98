/*
 * Ties a conversion table reference to its place in a processed column. Attributes are handled by
 * the base class; what is added here is the way up through the owners to the document, whose table
 * cache a copy searches for its data.
 */
#include "model/M04020301_File.h"

#include "model/KSX.h"
#include "model/M040203_ConversionTable.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"

CM04020301_File::CM04020301_File(CM040203_ConversionTable* owner) : m_pParent(owner) {}

CM04020301_File::CM04020301_File(CM040203_ConversionTable* owner, const QString& path, short encoding)
    : CM030100_ConvTableFile(path, encoding), m_pParent(owner)
{
}

// GetDocument climbs from m_pParent, so that member has to be set before the lookup.
CM04020301_File::CM04020301_File(const CM04020301_File& other) : CM030100_ConvTableFile(other), m_pParent(other.m_pParent)
{
    if (CKSX* document = GetDocument())
        m_pTable = document->FindConvTable(*this);
}

CM04020301_File::~CM04020301_File() = default;

int CM04020301_File::OpenKSX(const CXmlElement& node) { return OpenAttributes(node); }

int CM04020301_File::Save(CXmlElement& element) const
{
    SaveAttributes(element, true);
    return 0;
}

// The climb goes list, column, section, document; a null at any step falls back to the base class.
CKSX* CM04020301_File::GetDocument() const
{
    if (m_pParent && m_pParent->m_pParent && m_pParent->m_pParent->m_pParent && m_pParent->m_pParent->m_pParent->m_pParent)
        return m_pParent->m_pParent->m_pParent->m_pParent;
    return CM030100_ConvTableFile::GetDocument();
}
