/*
 * Fills every field of the chosen layout application from the installation settings at
 * construction. Opening a style sheet then replaces the name alone, and saving writes that name
 * back. A choice on the options page takes over the whole set of fields at once.
 */
#include "model/M0909_LayoutSoft.h"

#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M09_Initial.h"
#include "platform/XmlElement.h"

CM0909_LayoutSoft::CM0909_LayoutSoft(CM09_Initial* parent) : m_pParent(parent)
{
    const CZWTINI& ini = Settings();
    m_strName = ini.GetLayoutSoftName();
    m_strFName = ini.GetLayoutSoftFName();
    m_strExeFolder = ini.GetLayoutSoftExeFolder();
    m_strImportExe = ini.GetLayoutSoftImportExe();
    m_strImportOption = ini.GetLayoutSoftImportOption();
    m_strIvImportExe = ini.GetLayoutSoftIvImportExe();
    m_strIvImportOption = ini.GetLayoutSoftIvImportOption();
    m_strExportExe = ini.GetLayoutSoftExportExe();
    m_strExportOption = ini.GetLayoutSoftExportOption();
    m_strTemplateExe = ini.GetLayoutSoftTemplateExe();
    m_strTemplateOption = ini.GetLayoutSoftTemplateOption();
    m_nOptionCount = ini.GetLayoutSoftOptionCount();
    m_aOptionExe = ini.GetOptionExes();
    m_aOptionName = ini.GetOptionNames();
}

int CM0909_LayoutSoft::OpenKSX(const CXmlElement& node)
{
    m_strName = GetAttribute(node, QStringLiteral("name"));
    return 0;
}

int CM0909_LayoutSoft::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("name"), m_strName);
    return 0;
}

void CM0909_LayoutSoft::SetFromDialog(const CM0909_LayoutSoft& page)
{
    // The name decides: a page with the same name is ignored even if its other fields differ, and
    // the document is not marked modified.
    if (page.m_strName == m_strName)
        return;
    // The assignment below copies the page's parent pointer too, so this element's own is kept
    // aside and put back.
    CM09_Initial* parent = m_pParent;
    *this = page;
    m_pParent = parent;
    if (m_pParent && m_pParent->m_pParent)
        m_pParent->m_pParent->m_bOptionsModified = true;
}
