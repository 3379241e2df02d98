#pragma once
// Element "ksx_comment": how generated style statements are commented: the longest comment,
// the suffix of a cut comment, and the tag templates of database and user data (held unescaped).
#include "model/M00_KSXElement.h"

class CXmlElement;

class CM0904_KSXComment : public CM00_KSXElement {
public:
    explicit CM0904_KSXComment(CM00_KSXElement* parent);
    int OpenKSX(const CXmlElement& node);
    int Save(CXmlElement& element) const;
    int GetMaxLength() const { return m_nMaxLength; }
    QString GetSuffix() const { return m_strSuffix; }
    QString GetDBData() const { return m_strDBData; }
    QString GetUserData() const { return m_strUserData; }

    CM00_KSXElement* m_pParent;
    int m_nMaxLength;
    QString m_strSuffix;
    QString m_strDBData;
    QString m_strUserData;
};
