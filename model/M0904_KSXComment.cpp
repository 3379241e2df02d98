/*
 * Keeps a maximum length, a suffix and two tag texts, which start from the settings and can be
 * replaced by the element. The texts are held unescaped: both sources are unescaped on the way in,
 * and saving escapes them again.
 */
#include "model/M0904_KSXComment.h"

#include "core/TagTextEscape.h"
#include "core/ZWTINI.h"
#include "platform/XmlElement.h"

CM0904_KSXComment::CM0904_KSXComment(CM00_KSXElement* parent)
    : m_pParent(parent),
      m_nMaxLength(Settings().GetKsxCommentMaxLength()),
      m_strSuffix(Settings().GetKsxCommentSuffix()),
      m_strDBData(UnescapeTagText(Settings().GetKsxCommentDbData())),
      m_strUserData(UnescapeTagText(Settings().GetKsxCommentUserData()))
{
}

int CM0904_KSXComment::OpenKSX(const CXmlElement& node)
{
    m_nMaxLength = ReadInt(GetAttribute(node, QStringLiteral("max_length")));
    m_strSuffix = GetAttribute(node, QStringLiteral("suffix"));
    const QString db = GetAttribute(node, QStringLiteral("db_data"));
    // An empty text keeps the value held so far, whereas max_length and suffix are replaced in any
    // case.
    if (!db.isEmpty())
        m_strDBData = UnescapeTagText(db);
    const QString user = GetAttribute(node, QStringLiteral("user_data"));
    if (!user.isEmpty())
        m_strUserData = UnescapeTagText(user);
    return 0;
}

int CM0904_KSXComment::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("max_length"), WriteInt(m_nMaxLength));
    element.SetAttribute(QStringLiteral("suffix"), m_strSuffix);
    // Pairs with the unescaping in OpenKSX, which expects the stored form to be escaped.
    element.SetAttribute(QStringLiteral("db_data"), EscapeTagText(m_strDBData));
    element.SetAttribute(QStringLiteral("user_data"), EscapeTagText(m_strUserData));
    return 0;
}
