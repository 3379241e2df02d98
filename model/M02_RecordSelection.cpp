/*
 * Loads, saves and edits the list of conditions and the and/or choice that joins them. Conditions
 * come from XML through OpenKSX, from the view through SetFromView or singly through AddField, and
 * Save writes them back in list order. The list owns the conditions, and each is given this
 * section as its parent.
 */
#include "model/M02_RecordSelection.h"

#include "core/TraceLog.h"
#include "platform/XmlElement.h"

namespace {
const QList<QString> kLogicalOperators = {QStringLiteral("and"), QStringLiteral("or")};
const QString kField = QStringLiteral("field");
} // namespace

int CM02_RecordSelection::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM02_RecordSelection::OpenKSX");
    ReadChoice(GetAttribute(node, QStringLiteral("logical_operator")), kLogicalOperators, m_nLogicalOperator);
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != kField)
            continue;
        // Stored before it is read, so a failure leaves this condition and the earlier ones in the
        // list.
        m_aFields.push_back(std::make_unique<CM0201_Field>(this));
        if (m_aFields.back()->OpenKSX(*child) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CM02_RecordSelection::Save(CXmlElement& element) const
{
    // Any choice but and is evaluated as or, so it is written as or.
    element.SetAttribute(QStringLiteral("logical_operator"), WriteChoice(m_nLogicalOperator == 0 ? 0 : 1, kLogicalOperators));
    for (const auto& field : m_aFields)
        if (field->Save(element.AppendElement(kField)) != 0)
            return 1;
    return 0;
}

void CM02_RecordSelection::SetFromView(const ViewValues& view)
{
    m_nLogicalOperator = view.m_nLogicalOperator;
    FieldList copies;
    copies.reserve(view.m_aFields.size());
    // Copied with this section as parent. Replacing the list destroys the old conditions, so
    // pointers from GetField or AddField end here.
    for (const auto& field : view.m_aFields)
        copies.push_back(std::make_unique<CM0201_Field>(this, *field, true));
    m_aFields = std::move(copies);
}

CM0201_Field* CM02_RecordSelection::AddField(const QString& name, const QString& object1, const QString& object2Label,
                                             const QString& object2Value, const QString& relationalOperator)
{
    m_aFields.push_back(std::make_unique<CM0201_Field>(
        this, CM0201_Field::Texts {name, object1, object2Label, object2Value, relationalOperator}));
    // The list keeps ownership; later additions do not move the condition itself.
    return m_aFields.back().get();
}

void CM02_RecordSelection::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    for (auto& field : m_aFields)
        field->UpdateFieldName(renamer);
}
