/*
 * Moves the file name, encoding and open flag of the test run's tagged text between its XML
 * element, the view and the members. The file name starts from the settings, and reading replaces
 * it.
 */
#include "model/M0805_TestOutputText.h"

#include "core/ZWTINI.h"
#include "model/M08_Encoding.h"
#include "platform/XmlElement.h"

CM0805_TestOutputText::CM0805_TestOutputText(CM00_KSXElement* parent)
    : m_pParent(parent), m_strFName(Settings().MakeAbsolutePath(Settings().GetTestTextFName()))
{
}

int CM0805_TestOutputText::OpenKSX(const CXmlElement& node)
{
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    // With false, only the words marked always in M08_Encoding count: "UTF-8" leaves the code as
    // it was, which is 3 on a new object.
    M08_Encoding::Read(GetAttribute(node, QStringLiteral("encoding")), m_nEncoding, false);
    ReadFlag(GetAttribute(node, QStringLiteral("open")), m_nOpen);
    return 0;
}

int CM0805_TestOutputText::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("fname"), m_strFName);
    element.SetAttribute(QStringLiteral("encoding"), M08_Encoding::Write(m_nEncoding));
    element.SetAttribute(QStringLiteral("open"), WriteFlag(m_nOpen));
    return 0;
}

void CM0805_TestOutputText::SetFromView(const QString& fname, short encoding, short open)
{
    m_strFName = fname;
    m_nEncoding = encoding;
    m_nOpen = open;
}
