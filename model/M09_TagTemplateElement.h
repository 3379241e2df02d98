#pragma once
// An element of the initial section that holds one tag template in its "comment" attribute.
// Held unescaped; written escaped; an empty or missing attribute keeps the current template.
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM09_TagTemplateElement : public CM00_KSXElement {
public:
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    QString GetComment() const { return m_strComment; }
    void SetComment(const QString& tagTemplate) { m_strComment = tagTemplate; }

    CM00_KSXElement* m_pParent;

protected:
    // The default comes escaped, as the settings hold it.
    CM09_TagTemplateElement(CM00_KSXElement* parent, const QString& escapedDefault);

private:
    QString m_strComment;
};
