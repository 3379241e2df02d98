/*
 * Moves three record flags and the record-number text between attributes and members, and takes
 * the same four values from a view. Both element methods always return 0.
 */
#include "model/M0105_SampleRecord.h"

#include "platform/XmlElement.h"

int CM0105_SampleRecord::OpenKSX(const CXmlElement& node)
{
    ReadFlag(GetAttribute(node, QStringLiteral("ave")), m_nAve);
    ReadFlag(GetAttribute(node, QStringLiteral("min")), m_nMin);
    ReadFlag(GetAttribute(node, QStringLiteral("max")), m_nMax);
    // The list is not parsed or checked here, so a text such as "1-3,5/2" is kept and saved in
    // that form.
    m_strNum = GetAttribute(node, QStringLiteral("num"));
    return 0;
}

int CM0105_SampleRecord::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("ave"), WriteFlag(m_nAve));
    element.SetAttribute(QStringLiteral("min"), WriteFlag(m_nMin));
    element.SetAttribute(QStringLiteral("max"), WriteFlag(m_nMax));
    element.SetAttribute(QStringLiteral("num"), m_strNum);
    return 0;
}

void CM0105_SampleRecord::SetFromView(short ave, short min, short max, const QString& num)
{
    m_nAve = ave;
    m_nMin = min;
    m_nMax = max;
    m_strNum = num;
}
