/*
 * Keeps a layout document's path, chosen section and section names, moving them between the style
 * sheet, a view and the layout application. Loading and the view both fill the same members, and a
 * refresh then compares them with what the application reports. The remembered file time decides
 * whether the application is asked at all, so each path that ends a refresh early after an attempt
 * puts the old time back.
 */
#include "model/M0104_LayoutDoc.h"

#include "core/K7CommandProc.h"
#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "model/KSX.h"
#include "platform/XmlElement.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

CM0104_LayoutDoc::CM0104_LayoutDoc(CM00_KSXElement* parent, CKSX* document, const Messages& messages)
    : m_pParent(parent), m_pDocument(document), m_messages(messages)
{
    Clear();
}

void CM0104_LayoutDoc::Clear()
{
    m_strFName.clear();
    m_strSection.clear();
    m_aSectionNames.clear();
    m_aSection.clear();
    m_fileTime = {};
}

int CM0104_LayoutDoc::OpenKSX(const CXmlElement& node)
{
    m_strFName = GetAttribute(node, QStringLiteral("fname"));
    m_strSection = GetAttribute(node, QStringLiteral("section"));
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != u"section")
            continue;
        m_aSection.push_back(std::make_unique<CM0104_Section>(this, QString()));
        // The section is created with an empty name, so its name can be taken into the list only
        // after this call. On failure the sections read so far stay in place.
        if (m_aSection.back()->OpenKSX(*child) != 0)
            return 1;
        m_aSectionNames.append(m_aSection.back()->m_strName);
    }
    // A choice missing from the children is added at the end: children A and C with the choice B
    // give A, C, B.
    if (!m_aSectionNames.contains(m_strSection)) {
        m_aSection.push_back(std::make_unique<CM0104_Section>(this, m_strSection));
        m_aSectionNames.append(m_strSection);
    }
    return 0;
}

// The file time is not written, so a newly loaded document asks the application at its first
// refresh.
int CM0104_LayoutDoc::Save(CXmlElement& element) const
{
    element.SetAttribute(QStringLiteral("fname"), m_strFName);
    element.SetAttribute(QStringLiteral("section"), m_strSection);
    for (const auto& section : m_aSection)
        if (section->Save(element.AppendElement(QStringLiteral("section"))) != 0)
            return 1;
    return 0;
}

void CM0104_LayoutDoc::SetFromView(const LayoutDocViewValues& values)
{
    RemoveAllSections();
    // Also zeroes the remembered time, so the next refresh asks the application even when the view
    // chose the same file.
    Clear();
    m_strFName = values.fname;
    m_strSection = values.section;
    m_aSectionNames = values.sections;
    for (const QString& name : values.sections)
        m_aSection.push_back(std::make_unique<CM0104_Section>(this, name));
}

bool CM0104_LayoutDoc::HasFileChanged()
{
    QFile file(m_strFName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QDateTime t = file.fileTime(QFileDevice::FileModificationTime).toLocalTime();
    // Milliseconds are dropped: 10:15:30.200 and 10:15:30.900 count as the same time.
    const std::array<std::uint16_t, 6> now = {
        std::uint16_t(t.date().year()), std::uint16_t(t.date().month()), std::uint16_t(t.date().day()),
        std::uint16_t(t.time().hour()), std::uint16_t(t.time().minute()), std::uint16_t(t.time().second())};
    const bool changed = now != m_fileTime;
    m_fileTime = now;
    return changed;
}

int CM0104_LayoutDoc::RefreshSections()
{
    // HasFileChanged overwrites the time before the outcome is known; restoring this copy makes
    // the next call try again.
    const auto remembered = m_fileTime;
    if (CheckFileReachable(m_strFName) != 0)
        return 1;
    if (!QFileInfo(m_strFName).isFile()) {
        CMessageAlert(nullptr, m_messages.fileMissing, m_messages.fileMissing - 1, MessageType::kError, m_strFName);
        m_fileTime = remembered;
        return 1;
    }
    if (!HasFileChanged())
        return 0;
    CK7CommandProc bridge(m_strFName);
    const int errorsBefore = CMessageAlert::ErrorCount();
    if (bridge.GetSectionList() != 0) {
        // Where the layout application named the cause (it cannot start, it ended), that box is
        // the one shown: the document is not to blame.
        if (CMessageAlert::ErrorCount() == errorsBefore)
            CMessageAlert(nullptr, m_messages.sectionRead, m_messages.sectionRead - 1, MessageType::kError, m_strFName);
        m_fileTime = remembered;
        return 1;
    }
    if (bridge.m_bCancel) { // the user's cancel, told apart from a failure: no message
        m_fileTime = remembered;
        return 2;
    }
    if (!bridge.m_aSectionNames.contains(m_strSection)) {
        CMessageAlert(nullptr, m_messages.sectionMissing, m_messages.sectionMissing - 1, MessageType::kError,
                      m_strFName, m_strSection);
        m_fileTime = remembered;
        return 1;
    }
    // The comparison includes order: A, B against B, A counts as a change and marks the document
    // modified.
    if (bridge.m_aSectionNames == m_aSectionNames)
        return 0;
    m_aSectionNames = bridge.m_aSectionNames;
    if (m_pDocument)
        m_pDocument->m_bModified = true;
    return 0;
}
