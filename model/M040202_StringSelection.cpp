/*
 * Gathers the two range ends and the extraction into one unit that is read, saved and copied
 * together. Each operation is handed on to the three parts, which the constructor creates, so they
 * can be used without a null check. Copies are made by way of the value struct and share no part
 * with their source.
 */
#include "model/M040202_StringSelection.h"

#include "platform/XmlElement.h"

namespace {
const QString kFrom = QStringLiteral("from");
const QString kTo = QStringLiteral("to");
const QString kXtract = QStringLiteral("xtract");
} // namespace

CM040202_StringSelection::CM040202_StringSelection(CM0402_NewField* owner)
    : m_pParent(owner),
      m_pFrom(std::make_unique<CM04020201_From>(this)),
      m_pTo(std::make_unique<CM04020202_To>(this)),
      m_pXtract(std::make_unique<CM04020203_Xtract>(this))
{
}

// Delegating first gives the copy parts that point to it; only plain values are then taken over.
// m_pParent is still the source's owner, so a column that copies a selection has to set it
// afterwards.
CM040202_StringSelection::CM040202_StringSelection(const CM040202_StringSelection& other)
    : CM040202_StringSelection(other.m_pParent)
{
    SetFromDialog(other.GetValues());
}

CM040202_StringSelection::~CM040202_StringSelection() = default;

int CM040202_StringSelection::OpenKSX(const CXmlElement& node)
{
    // Unknown elements are skipped without an error, and a part whose element is absent keeps its
    // present values.
    for (const CXmlElement* child : node.Elements()) {
        int result = 0;
        if (child->Name() == kFrom)
            result = m_pFrom->OpenKSX(*child);
        else if (child->Name() == kTo)
            result = m_pTo->OpenKSX(*child);
        else if (child->Name() == kXtract)
            result = m_pXtract->OpenKSX(*child);
        if (result != 0)
            return 1;
    }
    return 0;
}

int CM040202_StringSelection::Save(CXmlElement& element) const
{
    if (m_pFrom->Save(element.AppendElement(kFrom)) != 0 || m_pTo->Save(element.AppendElement(kTo)) != 0)
        return 1;
    return m_pXtract->Save(element.AppendElement(kXtract));
}

void CM040202_StringSelection::SetFromDialog(const CStringSelectionValues& values)
{
    m_pFrom->SetFromDialog(values.from);
    m_pTo->SetFromDialog(values.to);
    m_pXtract->SetFromDialog(values.xtract);
}

CStringSelectionValues CM040202_StringSelection::GetValues() const
{
    return {m_pFrom->GetValues(), m_pTo->GetValues(), m_pXtract->GetValues()};
}
