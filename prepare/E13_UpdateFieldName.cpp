/*
 * Carries renamed fields through the parts of a document that refer to them by name. The
 * constructor turns two parallel name lists into a lookup map and fetches the document's elements;
 * ExecProc then hands this object to each element's own UpdateFieldName, with GetNewName as the
 * lookup. The map is not changed after construction, so all elements see the same renames.
 */
#include "prepare/E13_UpdateFieldName.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"

#include <algorithm>

CE13_UpdateFieldName::CE13_UpdateFieldName(const QStringList& oldNames, const QStringList& newNames, CKSX* document)
    : m_aOldNames(oldNames), m_aNewNames(newNames)
{
    // Names pair up by index; the surplus of the longer list is ignored.
    const qsizetype n = std::min(m_aOldNames.size(), m_aNewNames.size());
    m_pairs.reserve(n);
    // The first pair of a repeated old name wins: A, A with X, Y maps A to X.
    for (qsizetype i = 0; i < n; ++i)
        if (!m_pairs.contains(m_aOldNames[i]))
            m_pairs.insert(m_aOldNames[i], m_aNewNames[i]);
    if (!document && CZWTApp::Instance())
        document = CZWTApp::Instance()->GetDocument();
    SetElements(document);
}

CE13_UpdateFieldName::~CE13_UpdateFieldName() = default;

// The elements stay owned by the document, which must therefore outlive this object.
void CE13_UpdateFieldName::SetElements(CKSX* document)
{
    if (!document)
        return;
    m_pRecordSelection = document->m_pRecordSelection.get();
    m_pSortKeys = document->m_pSortKeys.get();
    m_pTextProcess = document->m_pTextProcess.get();
    m_pStyleDefinitions = document->m_pStyleDefinitions.get();
    m_pIfDefinitions = document->m_pIfDefinitions.get();
    m_pOutputTable = document->m_pExecution->m_pOutputTable.get();
}

// A name without a pair comes back unchanged. The result is not looked up again: with A to B and B
// to C, A gives B.
QString CE13_UpdateFieldName::GetNewName(const QString& name) const { return m_pairs.value(name, name); }

void CE13_UpdateFieldName::ExecProc()
{
    ZWT_TRACE("CE13_UpdateFieldName::ExecProc");
    UpdateRecordSelection();
    UpdateSortKeys();
    UpdateTextProcess();
    UpdateStyleDefinitions();
    UpdateIfDefinitions();
    UpdateOutputTable();
}

void CE13_UpdateFieldName::UpdateRecordSelection()
{
    if (m_pRecordSelection)
        m_pRecordSelection->UpdateFieldName(*this);
}

void CE13_UpdateFieldName::UpdateSortKeys()
{
    if (m_pSortKeys)
        m_pSortKeys->UpdateFieldName(*this);
}

void CE13_UpdateFieldName::UpdateTextProcess()
{
    if (m_pTextProcess)
        m_pTextProcess->UpdateFieldName(*this);
}

void CE13_UpdateFieldName::UpdateStyleDefinitions()
{
    if (m_pStyleDefinitions)
        m_pStyleDefinitions->UpdateFieldName(*this);
}

void CE13_UpdateFieldName::UpdateIfDefinitions()
{
    if (m_pIfDefinitions)
        m_pIfDefinitions->UpdateFieldName(*this);
}

void CE13_UpdateFieldName::UpdateOutputTable()
{
    if (m_pOutputTable)
        m_pOutputTable->UpdateFieldName(*this);
}
