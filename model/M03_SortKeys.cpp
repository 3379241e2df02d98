/*
 * Owns the list of sort keys and passes reading, writing and renaming on to each key in list
 * order. That order is also the order of the saved elements. SetFromView swaps the whole list for
 * copies, so pointers from GetField are invalid after it.
 */
#include "model/M03_SortKeys.h"

#include "core/TraceLog.h"
#include "model/SortViewValues.h"
#include "platform/XmlElement.h"

namespace {
const QString kField = QStringLiteral("field");
} // namespace

CM03_SortKeys::CM03_SortKeys(CKSX* owner) : m_pParent(owner) {}

CM03_SortKeys::~CM03_SortKeys() = default;

int CM03_SortKeys::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM03_SortKeys::OpenKSX");
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != kField)
            continue;
        m_aField.push_back(std::make_unique<CM0301_Field>(this));
        if (m_aField.back()->OpenKSX(*child) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CM03_SortKeys::Save(CXmlElement& element) const
{
    for (const auto& field : m_aField)
        if (field->Save(element.AppendElement(kField)) != 0)
            return 1;
    return 0;
}

void CM03_SortKeys::SetFromView(const CSortViewValues& view)
{
    m_aField.clear();
    for (const auto& key : view.keys) {
        auto copy = std::make_unique<CM0301_Field>(*key, true);
        // The copy still names the owner of the view's key; its tables reach their document
        // through this pointer, so it must be this section.
        copy->m_pParent = this;
        m_aField.push_back(std::move(copy));
    }
    // Numbers follow the new positions, so keys 3, 1 from the view become 1, 2.
    for (size_t i = 0; i < m_aField.size(); ++i)
        m_aField[i]->m_nNum = int(i) + 1;
}

void CM03_SortKeys::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    for (const auto& key : m_aField)
        key->UpdateFieldName(renamer);
}
