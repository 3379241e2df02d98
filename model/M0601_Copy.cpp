/*
 * Reads, writes and edits the copy suffix, which starts from the application settings until an
 * element or the options dialog replaces it.
 */
#include "model/M0601_Copy.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M06_StyleDefinitions.h"
#include "platform/XmlElement.h"

namespace {
const QString kSuffix = QStringLiteral("suffix");
}

CM0601_Copy::CM0601_Copy(CM06_StyleDefinitions* owner) : m_pParent(owner), m_strSuffix(Settings().GetCopySuffix()) {}

int CM0601_Copy::OpenKSX(const CXmlElement& node)
{
    m_strSuffix = GetAttribute(node, kSuffix);
    return 0;
}

int CM0601_Copy::Save(CXmlElement& element) const
{
    element.SetAttribute(kSuffix, m_strSuffix);
    return 0;
}

void CM0601_Copy::SetFromDialog(const QString& suffix)
{
    // An unchanged suffix returns early, so confirming the dialog without an edit leaves the
    // options-modified flag as it was.
    if (suffix == m_strSuffix)
        return;
    m_strSuffix = suffix;
    if (m_pParent && m_pParent->m_pParent)
        m_pParent->m_pParent->m_bOptionsModified = true;
}
