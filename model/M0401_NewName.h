#pragma once
// The naming rule of processed columns: element "new_name" with the suffix that joins a name and
// a number when a name has to be made unique.
#include "model/M00_KSXElement.h"

#include <QString>

class CM04_TextProcess;
class CXmlElement;

class CM0401_NewName : public CM00_KSXElement {
public:
    // The suffix from the settings.
    explicit CM0401_NewName(CM04_TextProcess* owner);

    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    // Takes the options dialog's suffix; a different one marks the document's options modified.
    void SetFromDialog(const QString& suffix);
    QString GetSuffix() const { return m_strSuffix; }

    CM04_TextProcess* m_pParent;
    QString m_strSuffix;
};
