/*
 * Moves the output flag, file name and open flag of a layout document between its XML element, the
 * view and the members. The derived test element inherits these methods, so an attribute added
 * here reaches both elements.
 */
#include "model/M0806_OutputDoc.h"

#include "platform/XmlElement.h"

int CM0806_OutputDoc::OpenKSX(const CXmlElement& node)
{
    ReadFlag(GetAttribute(node, QStringLiteral("output")), m_nOutput);
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    ReadFlag(GetAttribute(node, QStringLiteral("open")), m_nOpen);
    return 0;
}

int CM0806_OutputDoc::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("output"), WriteFlag(m_nOutput));
    element.SetAttribute(QStringLiteral("fname"), m_strFName);
    element.SetAttribute(QStringLiteral("open"), WriteFlag(m_nOpen));
    return 0;
}

void CM0806_OutputDoc::SetFromView(short output, const QString& fname, short open)
{
    m_nOutput = output;
    m_strFName = fname;
    m_nOpen = open;
}
