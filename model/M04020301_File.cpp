#include "model/M04020301_File.h"

CM04020301_File::CM04020301_File(CM040203_ConversionTable* owner) : m_pParent(owner) {}

CM04020301_File::CM04020301_File(CM040203_ConversionTable* owner, const QString& path, short encoding)
    : CM030100_ConvTableFile(path, encoding), m_pParent(owner)
{
}

CM04020301_File::CM04020301_File(const CM04020301_File& other) : CM030100_ConvTableFile(other), m_pParent(other.m_pParent) {}

CM04020301_File::~CM04020301_File() = default;

int CM04020301_File::OpenKSX(const CXmlElement& node) { return OpenAttributes(node); }

int CM04020301_File::Save(CXmlElement& element) const
{
    SaveAttributes(element, true);
    return 0;
}
