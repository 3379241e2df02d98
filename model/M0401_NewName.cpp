/*
 * Keeps the suffix for new names, starting from the application settings until an element or the
 * dialog replaces it.
 */
#include "model/M0401_NewName.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M04_TextProcess.h"
#include "platform/XmlElement.h"

CM0401_NewName::CM0401_NewName(CM04_TextProcess* owner) : m_pParent(owner), m_strSuffix(Settings().GetNewNameSuffix()) {}

int CM0401_NewName::OpenKSX(const CXmlElement& node)
{
    m_strSuffix = GetAttribute(node, QStringLiteral("suffix"));
    return 0;
}

int CM0401_NewName::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("suffix"), m_strSuffix);
    return 0;
}

void CM0401_NewName::SetFromDialog(const QString& suffix)
{
    // An unchanged suffix returns early, so confirming the dialog without an edit does not mark
    // the document's options as modified.
    if (suffix == m_strSuffix)
        return;
    m_strSuffix = suffix;
    if (m_pParent && m_pParent->m_pParent)
        m_pParent->m_pParent->m_bOptionsModified = true;
}
