#pragma once
// Element "folder_definition": the four folders of the installation the style sheet was saved
// on. Carried and saved; the program takes its folders from the settings.
#include "model/M00_KSXElement.h"
#include "model/M090101_SysFolder.h"
#include "model/M090102_UsrFolder.h"
#include "model/M090103_SysTableFolder.h"
#include "model/M090104_UsrTableFolder.h"

class CXmlElement;

class CM0901_FolderDefinition : public CM00_KSXElement {
public:
    explicit CM0901_FolderDefinition(CM00_KSXElement* parent);

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;

    CM00_KSXElement* m_pParent;
    CM090101_SysFolder m_SysFolder;
    CM090102_UsrFolder m_UsrFolder;
    CM090103_SysTableFolder m_SysTableFolder;
    CM090104_UsrTableFolder m_UsrTableFolder;

private:
    // The four children in written order.
    CM09_PathElement* Child(int i);
    const CM09_PathElement* Child(int i) const { return const_cast<CM0901_FolderDefinition*>(this)->Child(i); }
};
