#pragma once
// Element "copy": the suffix that names a copied statement or condition node.
#include "model/M00_KSXElement.h"

#include <QString>

class CM06_StyleDefinitions;

class CM0601_Copy : public CM00_KSXElement {
public:
    explicit CM0601_Copy(CM06_StyleDefinitions* owner);

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // Takes the options dialog's suffix; a change sets the document's options-modified flag.
    void SetFromDialog(const QString& suffix);

    CM06_StyleDefinitions* m_pParent;
    QString m_strSuffix;
};
