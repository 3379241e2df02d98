/*
 * Validates one read input file against a private copy of the field definitions and, when the user
 * agrees, rearranges that copy to follow the file's columns. The constructor makes the copy; the
 * name checks then work on what TitleNames reads from the title record. Apart from
 * CheckSameFormat, the title checks pass at once when the title record number is 0 or less.
 * CheckUsedField has to run before CheckFieldOrder, because an accepted rearrangement drops used
 * definitions that have no column, and nothing would be reported missing afterwards.
 */
#include "prepare/E13_CheckOrgDB.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "model/M0101_OrgDB.h"

#include <QHash>
#include <QSet>

namespace {
const CM0101_OrgDB* DocumentOrgDB()
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* doc = app ? app->GetDocument() : nullptr;
    return doc && doc->m_pFileProcess ? doc->m_pFileProcess->m_pOrgDB.get() : nullptr;
}
const CM0102_FldFormat* DocumentFldFormat()
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* doc = app ? app->GetDocument() : nullptr;
    return doc && doc->m_pFileProcess ? doc->m_pFileProcess->m_pFldFormat.get() : nullptr;
}
bool IsAuto()
{
    CZWTApp* app = CZWTApp::Instance();
    return app && app->IsAutoMode();
}
} // namespace

CE13_CheckOrgDB::CE13_CheckOrgDB(const CM010101_Order* order, int titleRec)
    : CE13_CheckOrgDB(order, titleRec, DocumentOrgDB(), DocumentFldFormat())
{
}

// Only the pointers are kept, so the order must be non-null and outlive this object. A null
// fldFormat is allowed and leaves the list of copies empty.
CE13_CheckOrgDB::CE13_CheckOrgDB(const CM010101_Order* order, int titleRec, const CM0101_OrgDB* orgDB,
                                 const CM0102_FldFormat* fldFormat)
    : m_pOrder(order), m_nTitleRec(titleRec), m_pOrgDB(orgDB), m_pFldFormat(fldFormat)
{
    CopyFldFormat();
}

CE13_CheckOrgDB::~CE13_CheckOrgDB() { DeleteOrders(); }

void CE13_CheckOrgDB::CopyFldFormat()
{
    DeleteOrders();
    if (!m_pFldFormat)
        return;
    // Own objects, so that CheckFieldOrder can move, drop and renumber them without touching the
    // document's list.
    for (const auto& o : m_pFldFormat->m_aOrder)
        m_aOrder.push_back(std::make_unique<CM010201_Order>(*o));
}

void CE13_CheckOrgDB::DeleteOrders() { m_aOrder.clear(); }

QStringList CE13_CheckOrgDB::TitleNames() const
{
    QStringList names;
    const CM010101_OrgDBRecord title = m_pOrder->GetTitleRecord();
    for (int i = 0; i < title.GetFieldCount(); ++i)
        names.append(title.GetValue(i));
    return names;
}

bool CE13_CheckOrgDB::SameNames(const QStringList& names, const CM0102_FldFormat::OrderList& list)
{
    // Equal length is settled first, which keeps the index into names within range below.
    if (qsizetype(list.size()) != names.size())
        return false;
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i]->m_strName != names[qsizetype(i)])
            return false;
    return true;
}

int CE13_CheckOrgDB::CheckRecordExisting()
{
    if (m_pOrder->GetRecordCount() > 0)
        return 0;
    CMessageAlert(nullptr, 235, 234, MessageType::kError, m_pOrder->GetLabel());
    return 1;
}

int CE13_CheckOrgDB::CheckTitleRecord()
{
    if (m_nTitleRec <= 0 || !m_pOrder->GetTitleRecord().IsNull())
        return 0;
    CMessageAlert(nullptr, 233, 232, MessageType::kError, m_pOrder->GetLabel());
    return 1;
}

int CE13_CheckOrgDB::CheckDelimiter()
{
    // Exactly one field counts as failing. A null probe passes, so an empty file is left to
    // CheckRecordExisting.
    CM010101_OrgDBRecord probe;
    if (m_nTitleRec > 0)
        probe = m_pOrder->GetTitleRecord(); // a missing title is CheckTitleRecord's case
    else if (m_pOrder->GetRecordCount() > 0)
        probe = m_pOrder->GetRecord(0);
    return !probe.IsNull() && probe.GetFieldCount() == 1 ? 1 : 0;
}

int CE13_CheckOrgDB::CheckTitleFieldName()
{
    if (m_nTitleRec <= 0)
        return 0;
    // One non-empty name is enough to pass; a title without any field fails like one whose names
    // are all empty.
    for (const QString& name : TitleNames())
        if (!name.isEmpty())
            return 0;
    CMessageAlert(nullptr, 225, 224, MessageType::kError, m_pOrder->GetLabel());
    return 1;
}

int CE13_CheckOrgDB::CheckSameFieldName()
{
    if (m_nTitleRec <= 0)
        return 0;
    // Counted once, so a title of many columns stays linear; the first name (in column order)
    // that appears again is the one reported.
    const QStringList names = TitleNames();
    QHash<QString, int> counts;
    counts.reserve(names.size());
    for (const QString& name : names)
        ++counts[name];
    // Walking the names instead of the hash keeps column order: for B, A, A, B the message names
    // B. Empty names may repeat.
    for (const QString& name : names) {
        if (!name.isEmpty() && counts.value(name) > 1) {
            CMessageAlert(nullptr, 227, 226, MessageType::kError, m_pOrder->GetLabel(), name);
            return 1;
        }
    }
    return 0;
}

int CE13_CheckOrgDB::CheckUsedField() { return MissingUsedNames().isEmpty() ? 0 : 1; }

QString CE13_CheckOrgDB::MissingUsedFields() const { return MissingUsedNames().join(u'、'); }

QStringList CE13_CheckOrgDB::MissingUsedNames() const
{
    QStringList missing;
    if (m_nTitleRec <= 0)
        return missing;
    const QStringList names = TitleNames();
    const QSet<QString> present(names.cbegin(), names.cend());
    // Definitions with m_nKSX of 0 or less may lack a column. The comparison is exact, including
    // case.
    for (const auto& o : m_aOrder)
        if (o->m_nKSX > 0 && !present.contains(o->m_strName))
            missing << o->m_strName;
    return missing;
}

int CE13_CheckOrgDB::CheckFieldOrder()
{
    if (m_nTitleRec <= 0)
        return 0;
    const QStringList names = TitleNames();
    if (SameNames(names, m_aOrder))
        return 0;
    if (IsAuto()) {
        CMessageAlert(nullptr, 296, 133, MessageType::kError, m_pOrder->GetLabel());
        return 1;
    }
    CMessageAlert ask(nullptr, 134, 133, MessageType::kYesNo, m_pOrder->GetLabel());
    // Any answer but Yes fails the check and leaves the copies as they were.
    if (ask.m_nResult != MessageAnswer::kYes)
        return 1;

    // Only used definitions are carried over; the moves leave null pointers in m_aOrder, hence the
    // clear before it is refilled.
    CM0102_FldFormat::OrderList used;
    for (auto& o : m_aOrder)
        if (o->m_nKSX > 0)
            used.push_back(std::move(o));
    m_aOrder.clear();
    // Must be read before the loop below, which moves the entries out of used and would leave
    // front() null.
    CM0102_FldFormat* parent = used.empty() ? nullptr : used.front()->m_pParent;
    if (!parent && m_pFldFormat)
        parent = const_cast<CM0102_FldFormat*>(m_pFldFormat);
    QHash<QString, QList<std::size_t>> byName; // each name's used definitions, first one first
    for (std::size_t i = 0; i < used.size(); ++i)
        byName[used[i]->m_strName].append(i);
    // Each column takes the next unused definition of its name, or gets a new one. With A and C
    // used and the title C, D, A, the result is the old C, a new D, the old A. Definitions left in
    // used are destroyed on return.
    for (const QString& name : names) {
        auto it = byName.find(name);
        if (it != byName.end() && !it->isEmpty())
            m_aOrder.push_back(std::move(used[it->takeFirst()]));
        else
            m_aOrder.push_back(std::make_unique<CM010201_Order>(parent, name, 0));
    }
    // Moved copies still carry their old numbers, so all are renumbered from 1 in column order.
    for (std::size_t i = 0; i < m_aOrder.size(); ++i)
        m_aOrder[i]->m_nNum = int(i + 1);
    return 0;
}

int CE13_CheckOrgDB::CheckSameFormat(const CM0102_FldFormat::OrderList& list)
{
    // Compares with the caller's list, not the copies, so a rearrangement by CheckFieldOrder has
    // no effect here.
    return SameNames(TitleNames(), list) ? 0 : 1;
}
