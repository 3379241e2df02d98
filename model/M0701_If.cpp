/*
 * Ties an id to one group of comparisons. Both constructors create the group, so the other methods
 * use it without a null test.
 */
#include "model/M0701_If.h"

#include "platform/XmlElement.h"

namespace {
const QString kContents = QStringLiteral("contents");
const QString kGroup = QStringLiteral("group");
const QString kComment = QStringLiteral("★ 比較文のグループ化、比較文の論理演算（and/or）指定 ★");
} // namespace

CM0701_If::CM0701_If(CM07_IfDefinitions* owner, int id)
    : m_pParent(owner), m_nId(id), m_pGroup(std::make_unique<CM070101_Group>(this))
{
}

// The id comes from the caller, not from the source, so that a copy need not share the source's id
// within a section.
CM0701_If::CM0701_If(CM07_IfDefinitions* owner, const CM0701_If& source, int id)
    : m_pParent(owner), m_nId(id), m_pGroup(std::make_unique<CM070101_Group>(this, *source.m_pGroup))
{
}

// The id given to the constructor is overwritten by the contents attribute, whatever its value;
// keeping ids unique is left to CM07_IfDefinitions.
int CM0701_If::OpenKSX(const CXmlElement& node)
{
    m_nId = ReadInt(GetAttribute(node, kContents));
    // Several groups add up into the one group of the definition.
    for (const CXmlElement* child : node.Elements())
        if (child->Name() == kGroup && m_pGroup->OpenKSX(*child) != 0)
            return 1;
    return 0;
}

int CM0701_If::Save(CXmlElement& element) const
{
    element.SetAttribute(kContents, WriteInt(m_nId));
    element.AppendComment(kComment);
    return m_pGroup->Save(element.AppendElement(kGroup));
}
