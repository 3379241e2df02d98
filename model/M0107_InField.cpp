/*
 * Keeps the empty-value choice as a number that starts from the application settings and is
 * exchanged with the element as a word. A dialog change also marks the document, reached through
 * the section.
 */
#include "model/M0107_InField.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "platform/XmlElement.h"

namespace {
const QList<QString> kWords = {QStringLiteral("ignored"), QStringLiteral("included")};
}

CM0107_InField::CM0107_InField(CM01_FileProcess* parent) : m_pParent(parent), m_value(short(Settings().GetInFieldNull())) {}

int CM0107_InField::OpenKSX(const CXmlElement& node)
{
    ReadChoice(GetAttribute(node, QStringLiteral("null")), kWords, m_value);
    return 0;
}

int CM0107_InField::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("null"), WriteChoice(m_value, kWords));
    return 0;
}

void CM0107_InField::SetFromDialog(const short& value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The section pointer defaults to null, so both links are tested; the new value is kept either
    // way.
    if (m_pParent && m_pParent->m_pParent)
        m_pParent->m_pParent->m_bOptionsModified = true;
}
