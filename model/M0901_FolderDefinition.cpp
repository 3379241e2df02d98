/*
 * Passes reading and saving on to four path elements through an index that kNames and Child share.
 * Reading takes the folders in any sequence and skips other names; saving writes them in index
 * order.
 */
#include "model/M0901_FolderDefinition.h"

#include "platform/XmlElement.h"

namespace {
const QString kNames[] = {QStringLiteral("sys_folder"), QStringLiteral("usr_folder"),
                          QStringLiteral("sys_table_folder"), QStringLiteral("usr_table_folder")};
}

CM0901_FolderDefinition::CM0901_FolderDefinition(CM00_KSXElement* parent)
    : m_pParent(parent), m_SysFolder(this), m_UsrFolder(this), m_SysTableFolder(this), m_UsrTableFolder(this)
{
}

CM09_PathElement* CM0901_FolderDefinition::Child(int i)
{
    // Must keep the order of kNames, or a folder would be read and saved under another's name. The
    // index runs from 0 to 3.
    CM09_PathElement* children[] = {&m_SysFolder, &m_UsrFolder, &m_SysTableFolder, &m_UsrTableFolder};
    return children[i];
}

int CM0901_FolderDefinition::OpenKSX(const CXmlElement& node)
{
    for (const CXmlElement* child : node.Elements())
        for (int i = 0; i < 4; ++i)
            if (child->Name() == kNames[i] && Child(i)->OpenKSX(*child) != 0)
                return 1;
    return 0;
}

int CM0901_FolderDefinition::Save(CXmlElement& element) const
{
    for (int i = 0; i < 4; ++i)
        if (Child(i)->Save(element.AppendElement(kNames[i])) != 0)
            return 1;
    return 0;
}
