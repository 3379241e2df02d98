/*
 * Converts between the word in the output attribute and the number kept in m_nOutput.
 */
#include "model/M0106_LayoutFile.h"

#include "platform/XmlElement.h"

namespace {
// The position is the number, so the order matters: append is 1.
const QList<QString> kOutput = {QStringLiteral("over_write"), QStringLiteral("append")};
}

int CM0106_LayoutFile::OpenKSX(const CXmlElement& node)
{
    ReadChoice(GetAttribute(node, QStringLiteral("output")), kOutput, m_nOutput);
    return 0;
}

int CM0106_LayoutFile::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("output"), WriteChoice(m_nOutput, kOutput));
    return 0;
}
