/*
 * Keeps a list of comparisons and the and/or choice that joins them. Each comparison is owned by
 * one group and points back to it, so lists taken from another group or from a view are copied
 * item by item with this group as owner.
 */
#include "model/M070101_Group.h"

#include "core/TraceLog.h"
#include "platform/XmlElement.h"

namespace {
// The position in this list is the stored value, 0 for and, 1 for or, so the order must not
// change.
const QList<QString> kLogicalOperators = {QStringLiteral("and"), QStringLiteral("or")};
const QString kLogicalOperator = QStringLiteral("logical_operator");
const QString kField = QStringLiteral("field");
} // namespace

CM070101_Group::CM070101_Group(CM0701_If* owner, const CM070101_Group& source)
    : m_pParent(owner), m_nLogicalOperator(source.m_nLogicalOperator)
{
    CopyFields(source.m_aFields);
}

// The new list is complete before it replaces the old one, so passing this group's own list would
// also work. Pointers to the former comparisons are invalid afterwards.
void CM070101_Group::CopyFields(const FieldList& source)
{
    FieldList copies;
    copies.reserve(source.size());
    for (const auto& field : source)
        copies.push_back(std::make_unique<CM07010101_Field>(this, *field, true));
    m_aFields = std::move(copies);
}

// Adds to the comparisons already present, which lets CM0701_If read several group elements into
// one group. A failing comparison stays in the list.
int CM070101_Group::OpenKSX(const CXmlElement& node)
{
    ReadChoice(GetAttribute(node, kLogicalOperator), kLogicalOperators, m_nLogicalOperator);
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != kField)
            continue;
        m_aFields.push_back(std::make_unique<CM07010101_Field>(this));
        if (m_aFields.back()->OpenKSX(*child) != 0) {
            ZWT_LOG(1, QStringLiteral("CM070101_Group::OpenKSX() [ERROR]"));
            return 1;
        }
    }
    return 0;
}

int CM070101_Group::Save(CXmlElement& element) const
{
    // Any choice but and is evaluated as or, so it is written as or.
    element.SetAttribute(kLogicalOperator, WriteChoice(m_nLogicalOperator == 0 ? 0 : 1, kLogicalOperators));
    for (const auto& field : m_aFields)
        if (field->Save(element.AppendElement(kField)) != 0)
            return 1;
    return 0;
}

// The view keeps its own comparisons; a pointer obtained from GetField before this call must be
// fetched again.
void CM070101_Group::SetFromView(const ViewValues& view)
{
    m_nLogicalOperator = view.m_nLogicalOperator;
    CopyFields(view.m_aFields);
}

// The returned pointer stays valid while further comparisons are added, since the list moves only
// the owning pointers.
CM07010101_Field* CM070101_Group::AddField(const QString& name, const QString& object1, const QString& object2Label,
                                           const QString& object2Value, const QString& relationalOperator)
{
    m_aFields.push_back(std::make_unique<CM07010101_Field>(
        this, CM07010101_Field::Texts {name, object1, object2Label, object2Value, relationalOperator}));
    return m_aFields.back().get();
}

void CM070101_Group::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    for (auto& field : m_aFields)
        field->UpdateFieldName(renamer);
}

bool CM070101_Group::IsFieldUsed(const QString& column) const
{
    for (const auto& field : m_aFields)
        if (field->IsFieldUsed(column))
            return true;
    return false;
}
