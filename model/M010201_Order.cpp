#include "model/M010201_Order.h"

#include "platform/XmlElement.h"

#include <QStringList>

CM010201_Order::CM010201_Order(CM0102_FldFormat* parent) : m_pParent(parent) {}

CM010201_Order::CM010201_Order(CM0102_FldFormat* parent, const QString& name, int ksx)
    : m_pParent(parent), m_nKSX(ksx), m_strName(name)
{
}

int CM010201_Order::OpenKSX(const CXmlElement& node)
{
    m_nNum = ReadInt(GetAttribute(node, QStringLiteral("num")));
    m_nKSX = ReadInt(GetAttribute(node, QStringLiteral("ksx")));
    ParseLayoutList(GetAttribute(node, QStringLiteral("layout")));
    m_strName = GetAttribute(node, QStringLiteral("name"));
    return 0;
}

int CM010201_Order::Save(CXmlElement& element) const
{
    QStringList layout;
    for (int p : m_aLayout)
        layout.append(WriteInt(p));
    element.SetAttribute(QStringLiteral("num"), WriteInt(m_nNum));
    element.SetAttribute(QStringLiteral("ksx"), WriteInt(m_nKSX));
    element.SetAttribute(QStringLiteral("layout"), layout.join(u','));
    element.SetAttribute(QStringLiteral("name"), m_strName);
    return 0;
}

void CM010201_Order::ParseLayoutList(const QString& text)
{
    for (const QString& token : text.split(u',', Qt::SkipEmptyParts))
        m_aLayout.append(ReadInt(token));
}
