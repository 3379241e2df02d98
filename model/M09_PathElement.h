#pragma once
// An element of the initial section that holds one plain text (a folder or file path) in one
// attribute, taken and written unchanged. The concrete classes name the attribute and give the
// default from the settings.
#include "model/M00_KSXElement.h"

#include <QString>

class CXmlElement;

class CM09_PathElement : public CM00_KSXElement {
public:
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    QString GetValue() const { return m_strValue; }
    void SetValue(const QString& value) { m_strValue = value; }

    CM00_KSXElement* m_pParent;

protected:
    // The default is made absolute against the program folder, as the settings hold it once read.
    CM09_PathElement(CM00_KSXElement* parent, const QString& attribute, const QString& settingsValue);

private:
    QString m_strAttribute;
    QString m_strValue;
};
