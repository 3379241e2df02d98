#pragma once
// Element "layout_soft": the chosen layout application. Only its name is stored in the style
// sheet; its documents, scripts, argument templates and related programs come from the settings.
#include "model/M00_KSXElement.h"

#include <QStringList>

class CM09_Initial;
class CXmlElement;

class CM0909_LayoutSoft : public CM00_KSXElement {
public:
    explicit CM0909_LayoutSoft(CM09_Initial* parent);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // Takes over the application chosen on the options page (given as the page's values in an
    // element of this class) unless it has the same name; then marks the options modified.
    void SetFromDialog(const CM0909_LayoutSoft& page);
    QString GetName() const { return m_strName; }

    CM09_Initial* m_pParent;
    QString m_strName;
    QString m_strFName;
    QString m_strExeFolder;
    QString m_strImportExe, m_strImportOption;
    QString m_strIvImportExe, m_strIvImportOption;
    QString m_strExportExe, m_strExportOption;
    QString m_strTemplateExe, m_strTemplateOption;
    int m_nOptionCount;
    QStringList m_aOptionExe;
    QStringList m_aOptionName;
};
