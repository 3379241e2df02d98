/*
 * Owns the condition definitions and assigns their ids. Loading takes ids as the file has them,
 * while creating and adding go through GetNewId to avoid a clash. Deleting unused definitions asks
 * the usage interface about each one and then renumbers, after which the flow has to take over the
 * new ids.
 */
#include "model/M07_IfDefinitions.h"

#include "core/TraceLog.h"
#include "model/M07_IfUsage.h"
#include "platform/XmlElement.h"

#include <algorithm>
#include <limits>

namespace {
const QString kIf = QStringLiteral("if");
}

int CM07_IfDefinitions::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM07_IfDefinitions::OpenKSX");
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != kIf)
            continue;
        // The 0 is a placeholder that the definition's OpenKSX replaces with the id from the file.
        m_aIf.push_back(std::make_unique<CM0701_If>(this, 0));
        if (m_aIf.back()->OpenKSX(*child) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CM07_IfDefinitions::Save(CXmlElement& element) const
{
    for (const auto& definition : m_aIf)
        if (definition->Save(element.AppendElement(kIf)) != 0)
            return 1;
    return 0;
}

// Ids 1, 2, 7 give 8; ids 1, 7, 6 give 8 too, because 7 after the last id is taken and the highest
// is 7.
int CM07_IfDefinitions::GetNewId() const
{
    if (m_aIf.empty())
        return 1;
    constexpr long long kMax = std::numeric_limits<int>::max();
    // Computed in long long so that a last id equal to the largest int fails the range test
    // instead of overflowing.
    const long long next = (long long)m_aIf.back()->GetId() + 1;
    if (next >= 1 && next <= kMax && !IsIdTaken(int(next)))
        return int(next);
    long long highest = 0;
    for (const auto& definition : m_aIf)
        highest = std::max<long long>(highest, definition->GetId());
    if (highest < kMax)
        return int(highest + 1);
    int id = 1; // every id up to the largest is not taken, so a free one exists below it
    while (IsIdTaken(id))
        ++id;
    return id;
}

CM0701_If* CM07_IfDefinitions::CreateIf()
{
    m_aIf.push_back(std::make_unique<CM0701_If>(this, GetNewId()));
    return m_aIf.back().get();
}

CM0701_If* CM07_IfDefinitions::AddIf(std::unique_ptr<CM0701_If> definition)
{
    definition->m_pParent = this;
    // Tested while the definition is still outside the list, otherwise it would clash with itself.
    // It must not be null.
    if (definition->m_nId < 1 || IsIdTaken(definition->m_nId)) {
        const int id = GetNewId();
        ZWT_LOG(2, QStringLiteral("CM07_IfDefinitions::AddIf() id %1 -> %2").arg(definition->m_nId).arg(id));
        definition->m_nId = id;
    }
    m_aIf.push_back(std::move(definition));
    return m_aIf.back().get();
}

void CM07_IfDefinitions::DeleteUnusedIf(const CM07_IfUsage& usage)
{
    // Usage is asked for the definition object, not its id, so duplicates from a file are judged
    // separately. Pointers to removed definitions end here.
    std::erase_if(m_aIf, [&](const std::unique_ptr<CM0701_If>& definition) { return !usage.IsIfUsed(*definition); });
    for (size_t i = 0; i < m_aIf.size(); ++i)
        m_aIf[i]->m_nId = int(i + 1);
}

bool CM07_IfDefinitions::IsFieldUsed(const QString& column) const
{
    return std::any_of(m_aIf.begin(), m_aIf.end(), [&](const auto& definition) { return definition->IsFieldUsed(column); });
}

void CM07_IfDefinitions::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    for (auto& definition : m_aIf)
        definition->GetGroup()->UpdateFieldName(renamer);
}

CM0701_If* CM07_IfDefinitions::FindIf(int id) const
{
    // With duplicate ids the earlier definition hides the later one.
    for (const auto& definition : m_aIf)
        if (definition->GetId() == id)
            return definition.get();
    return nullptr;
}
