/*
 * Loads, saves and takes from the view the text output settings: whether to write, file name,
 * encoding and open flag.
 */
#include "model/M0805_OutputText.h"

#include "model/M08_Encoding.h"
#include "platform/XmlElement.h"

int CM0805_OutputText::OpenKSX(const CXmlElement& node)
{
    // Read before the output flag, because the fallback below depends on it: without a valid flag,
    // a.txt gives 1 and an empty name 0.
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    const QString output = GetAttribute(node, QStringLiteral("output"));
    if (output == u"yes")
        m_nOutput = 1;
    else if (output == u"no")
        m_nOutput = 0;
    else // older files had no flag: a named file means output
        m_nOutput = m_strFName.isEmpty() ? 0 : 1;
    M08_Encoding::Read(GetAttribute(node, QStringLiteral("encoding")), m_nEncoding, false);
    ReadFlag(GetAttribute(node, QStringLiteral("open")), m_nOpen);
    return 0;
}

// The output flag is written explicitly, so an older file, once saved, no longer has it derived
// from the name.
int CM0805_OutputText::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("output"), WriteFlag(m_nOutput));
    element.SetAttribute(QStringLiteral("fname"), m_strFName);
    element.SetAttribute(QStringLiteral("encoding"), M08_Encoding::Write(m_nEncoding));
    element.SetAttribute(QStringLiteral("open"), WriteFlag(m_nOpen));
    return 0;
}

void CM0805_OutputText::SetFromView(short output, const QString& fname, short encoding, short open)
{
    m_nOutput = output;
    m_strFName = fname;
    m_nEncoding = encoding;
    m_nOpen = open;
}
