/*
 * Holds the averaging choice as a number, first taken from the settings, and reads and writes it
 * as a word.
 */
#include "model/M0108_Ave.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "platform/XmlElement.h"

namespace {
// The position is the number: med 0, ave 1, mode 2. Reordering would change the meaning of the
// number taken from the settings.
const QList<QString> kWords = {QStringLiteral("med"), QStringLiteral("ave"), QStringLiteral("mode")};
}

CM0108_Ave::CM0108_Ave(CM01_FileProcess* parent) : m_pParent(parent), m_value(short(Settings().GetAveValue())) {}

int CM0108_Ave::OpenKSX(const CXmlElement& node)
{
    ReadChoice(GetAttribute(node, QStringLiteral("value")), kWords, m_value);
    return 0;
}

int CM0108_Ave::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("value"), WriteChoice(m_value, kWords));
    return 0;
}

void CM0108_Ave::SetFromDialog(const short& value)
{
    // An equal value returns early, so confirming a dialog without a change does not mark the
    // document.
    if (value == m_value)
        return;
    m_value = value;
    if (m_pParent && m_pParent->m_pParent)
        m_pParent->m_pParent->m_bOptionsModified = true;
}
