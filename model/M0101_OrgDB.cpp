#include "model/M0101_OrgDB.h"

#include "core/FieldRemapService.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "model/OrgDBViewValues.h"
#include "platform/XmlElement.h"
#include "prepare/E13_CheckOrgDB.h"
#include "prepare/E13_UpdateFieldName.h"

#include <algorithm>

namespace {
const QString kLoadingText = QStringLiteral("オリジナルDBを読み込んでいます...");

bool IsAuto()
{
    CZWTApp* app = CZWTApp::Instance();
    return app && app->IsAutoMode();
}
} // namespace

CM0101_OrgDB::CM0101_OrgDB(CM01_FileProcess* owner) : m_pOwner(owner) {}

CM0101_OrgDB::~CM0101_OrgDB() = default;

QString CM0101_OrgDB::FormatName(short format)
{
    switch (format) {
    case CM010101_Order::kExcel:
        return QStringLiteral("xls");
    case CM010101_Order::kTab:
        return QStringLiteral("tsv");
    case CM010101_Order::kComma:
        return QStringLiteral("csv");
    default:
        return QString();
    }
}

int CM0101_OrgDB::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM0101_OrgDB::OpenKSX");
    m_strDelimiter = GetAttribute(node, QStringLiteral("format"));
    if (m_strDelimiter == u"xls")
        m_nFormat = CM010101_Order::kExcel;
    else if (m_strDelimiter == u"tsv")
        m_nFormat = CM010101_Order::kTab;
    else if (m_strDelimiter == u"csv")
        m_nFormat = CM010101_Order::kComma;
    else
        m_nFormat = CM010101_Order::kOther;
    m_nTitleRec = ReadInt(GetAttribute(node, QStringLiteral("title_rec")));
    m_nFirstRec = ReadInt(GetAttribute(node, QStringLiteral("first_rec")));
    m_aOrder.clear();
    for (const CXmlElement* child : node.Elements()) {
        if (child->Name() != u"order")
            continue;
        m_aOrder.push_back(std::make_unique<CM010101_Order>(this));
        if (m_aOrder.back()->OpenKSX(*child) != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    // The "/i:" files are applied once the whole style sheet is read (CZWTApp::OpenKSX).
    return 0;
}

int CM0101_OrgDB::Save(CXmlElement& element)
{
    const QString name = FormatName(m_nFormat);
    m_strDelimiter = name.isEmpty() ? m_strDelimiter : name;
    element.SetAttribute(QStringLiteral("format"), m_strDelimiter);
    element.SetAttribute(QStringLiteral("title_rec"), WriteInt(m_nTitleRec));
    element.SetAttribute(QStringLiteral("first_rec"), WriteInt(m_nFirstRec));
    for (const auto& order : m_aOrder)
        if (order->Save(element.AppendElement(QStringLiteral("order"))) != 0)
            return 1;
    return 0;
}

void CM0101_OrgDB::AddOrder(const QString& path)
{
    m_aOrder.push_back(std::make_unique<CM010101_Order>(this, path, QString(), 0, m_nFormat, m_strDelimiter,
                                                        m_nTitleRec, m_nFirstRec, false));
    m_aOrder.back()->m_nNum = int(m_aOrder.size());
}

void CM0101_OrgDB::SetFromView(SOrgDBViewValues& view)
{
    m_nFormat = view.format;
    m_strDelimiter = view.delimiter;
    m_nTitleRec = view.titleRec;
    m_nFirstRec = view.firstRec;
    OrderList taken;
    auto take = [&taken](OrderList& from, CM010101_Order* file) {
        auto it = std::find_if(from.begin(), from.end(), [file](const auto& o) { return o.get() == file; });
        if (it == from.end())
            return false;
        taken.push_back(std::move(*it));
        from.erase(it);
        return true;
    };
    for (CM010101_Order* file : view.files) {
        if (!take(m_aOrder, file) && !take(view.additions, file))
            continue; // neither ours nor the view's: not a file to keep
        taken.back()->m_pOwner = this;
        taken.back()->m_nNum = int(taken.size());
    }
    m_aOrder = std::move(taken);
    view.files.clear();
    for (const auto& file : m_aOrder)
        view.files.append(file.get());
}

int CM0101_OrgDB::SetCommandLineParameter()
{
    CZWTApp* app = CZWTApp::Instance();
    if (!app || !app->IsAutoMode() || app->m_aInputFiles.isEmpty())
        return 0;
    const QStringList& files = app->m_aInputFiles;
    if (files.size() > qsizetype(m_aOrder.size())) {
        CMessageAlert(nullptr, 346, 345, MessageType::kError);
        ZWT_LOG(1, QStringLiteral("CM0101_OrgDB::SetCommandLineParameter() [ERROR]"));
        return 1;
    }
    for (qsizetype i = 0; i < files.size(); ++i) {
        m_aOrder[std::size_t(i)]->m_strFName = files[i];
        m_aOrder[std::size_t(i)]->ClearStamp();
    }
    m_aOrder.resize(std::size_t(files.size()));
    return 0;
}

CM0102_FldFormat* CM0101_OrgDB::GetFldFormat() const
{
    return m_pOwner ? m_pOwner->m_pFldFormat.get() : nullptr;
}

CM010101_RecordList CM0101_OrgDB::GetAllRecords() const
{
    CM010101_RecordList all;
    all.reserve(GetRecordCount());
    for (const auto& order : m_aOrder)
        all.AppendStore(&order->GetStore());
    return all;
}

std::size_t CM0101_OrgDB::GetRecordCount() const
{
    std::size_t n = 0;
    for (const auto& order : m_aOrder)
        n += std::size_t(order->GetRecordCount());
    return n;
}

void CM0101_OrgDB::CopyFldFormat()
{
    m_aWorkOrder.clear();
    m_aUnusedOrder.clear();
    m_aUsedOrder.clear();
    if (const CM0102_FldFormat* fld = GetFldFormat())
        for (const auto& o : fld->m_aOrder)
            m_aWorkOrder.push_back(std::make_unique<CM010201_Order>(*o));
}

void CM0101_OrgDB::RebuildWorkOrder(const CM0102_FldFormat::OrderList& list)
{
    CM0102_FldFormat::OrderList copy;
    for (const auto& o : list)
        copy.push_back(std::make_unique<CM010201_Order>(*o));
    m_aWorkOrder = std::move(copy);
    for (std::size_t i = 0; i < m_aWorkOrder.size(); ++i)
        m_aWorkOrder[i]->m_nNum = int(i + 1);
    CM0102_FldFormat::Normalize(m_aWorkOrder);
    m_aUnusedOrder.clear();
    m_aUsedOrder.clear();
    for (const auto& o : m_aWorkOrder) {
        if (o->m_strName.isEmpty())
            continue;
        (o->m_nKSX > 0 ? m_aUsedOrder : m_aUnusedOrder).append(o.get());
    }
    std::stable_sort(m_aUsedOrder.begin(), m_aUsedOrder.end(),
                     [](const CM010201_Order* a, const CM010201_Order* b) { return a->m_nKSX < b->m_nKSX; });
    if (CM0102_FldFormat* fld = GetFldFormat())
        fld->CopyFromList(m_aWorkOrder);
    // The user's answer changed the definitions: only a save keeps them, so closing asks for it.
    if (CKSX* document = m_pOwner ? m_pOwner->m_pParent : nullptr)
        document->m_bModified = true;
}

int CM0101_OrgDB::LoadOrgDB(int quiet)
{
    ZWT_TRACE("CM0101_OrgDB::LoadOrgDB");
    CZWTApp* app = CZWTApp::Instance();
    if (!quiet && app)
        app->SetProgress(kLoadingText, 0, int(m_aOrder.size()), 1);
    // The style sheet's first input file stays its first, read or not: only it may take the
    // column definitions after itself.
    m_pFirstOrder = m_aOrder.empty() ? nullptr : m_aOrder.front().get();
    // The first file refused is the cause; the refusals after it are added, never in its place.
    const CMessageAlert::FirstCause firstCause;
    int result = 0;
    std::size_t done = 0;
    while (done < m_aOrder.size()) {
        CM010101_Order& order = *m_aOrder[done++];
        // A missing file keeps its place, so it is reported as not found, not as removed.
        bool taken = order.LoadFile(CM010101_Order::kReloading) == 0;
        if (taken) {
            CopyFldFormat();
            taken = CheckOrderFile(order, quiet) == 0;
        }
        if (!taken) {
            // A refused file keeps its place in the list and in the style sheet; its cleared stamp
            // makes the reload before every run or test read it again and report it again.
            ZWT_LOG(1, QStringLiteral("CM0101_OrgDB::LoadOrgDB() %1 [ERROR]").arg(order.GetLabel()));
            order.ClearStamp();
            result = 1;
        }
        if (!quiet && app && app->StepSubProgress())
            break;
    }
    m_pFirstOrder = nullptr;
    // Cancelling keeps the files read so far; the rest leave the list.
    m_aOrder.resize(done);
    return result;
}

int CM0101_OrgDB::ReloadOrgDB()
{
    ZWT_TRACE("CM0101_OrgDB::ReloadOrgDB");
    CZWTApp* app = CZWTApp::Instance();
    if (app)
        app->SetProgress(kLoadingText, 0, int(m_aOrder.size()), 1);
    for (auto& order : m_aOrder) {
        int result = order->LoadFile(CM010101_Order::kReloading);
        if (result == 0) {
            CopyFldFormat();
            result = CheckOrderFile(*order, 0);
        }
        if (result != 0) {
            order->ClearStamp();
            ZWT_LOG(1, QStringLiteral("CM0101_OrgDB::ReloadOrgDB() %1 [ERROR]").arg(order->GetLabel()));
            return 1;
        }
        if (app && app->StepSubProgress())
            return 0;
    }
    return 0;
}

int CM0101_OrgDB::CheckOrderFile(CM010101_Order& order, int skipSameFormat)
{
    ZWT_TRACE("CM0101_OrgDB::CheckOrderFile");
    const CM0102_FldFormat* fld = GetFldFormat();
    CE13_CheckOrgDB check(&order, m_nTitleRec, this, fld);
    if (check.CheckRecordExisting() != 0)
        return 1;
    if (check.CheckDelimiter() != 0) {
        CMessageAlert(nullptr, 132, 131, MessageType::kError, order.GetLabel());
        return 1;
    }
    if (m_nTitleRec > 0) {
        if (check.CheckTitleRecord() != 0 || check.CheckTitleFieldName() != 0 || check.CheckSameFieldName() != 0)
            return 1;
        if (fld && !fld->m_aOrder.empty() && &order == m_pFirstOrder) {
            if (check.CheckUsedField() != 0) {
                if (CheckChangedColumns(order, check.MissingUsedFields()) != 0)
                    return 1;
            } else {
                // Definitions already in the file's order stay the same objects.
                const bool sameOrder = check.CheckSameFormat(fld->m_aOrder) == 0;
                if (check.CheckFieldOrder() != 0) {
                    // The window's いいえ: the refusal automatic mode names with 296.
                    CMessageAlert::FirstCause::NoteRefusal(296, 133, order.GetLabel());
                    return 1;
                }
                if (!sameOrder)
                    RebuildWorkOrder(check.GetOrders());
            }
        } else if (fld && !fld->m_aOrder.empty() && check.CheckUsedField() != 0) {
            // The definitions follow the first file, also when that one is missing or refused; a
            // later one cannot rename them, so what it lacks is named, in the window as in
            // automatic mode.
            CMessageAlert(nullptr, 297, 135, MessageType::kError, order.GetLabel(), check.MissingUsedFields());
            return 1;
        }
    }
    if (!skipSameFormat && fld && check.CheckSameFormat(fld->m_aOrder) != 0) {
        CMessageAlert(nullptr, 348, 347, MessageType::kError, order.GetLabel());
        return 1;
    }
    return 0;
}

// A used column is gone from the file: automatic mode refuses it; interactively the user may pair
// old and new column names, and the new names are carried through the whole style sheet. Both
// messages name the file and the missing columns.
int CM0101_OrgDB::CheckChangedColumns(CM010101_Order& order, const QString& missing)
{
    if (IsAuto()) {
        CMessageAlert(nullptr, 297, 135, MessageType::kError, order.GetLabel(), missing);
        return 1;
    }
    // The window's キャンセル, here or at the pairing: the refusal automatic mode names with 297.
    auto refused = [&] {
        CMessageAlert::FirstCause::NoteRefusal(297, 135, order.GetLabel(), missing);
        return 1;
    };
    CMessageAlert ask(nullptr, 136, 135, MessageType::kOkCancel, order.GetLabel(), missing);
    if (ask.m_nResult != MessageAnswer::kOk)
        return refused();
    SFieldRemapRequest request;
    request.fieldFormat = GetFldFormat();
    request.definitions = &m_aWorkOrder;
    const CM010101_OrgDBRecord title = order.GetTitleRecord();
    for (int i = 0; i < title.GetFieldCount(); ++i)
        request.titleNames.append(title.GetValue(i));
    SFieldRemapAnswer answer = CFieldRemapService::Current().AskFieldRemap(request);
    if (answer.result != CFieldRemapService::kOk) {
        ZWT_LOG(1, QStringLiteral("CM0101_OrgDB::CheckOrderFile() columns not paired: %1 [ERROR]").arg(order.GetLabel()));
        return refused();
    }
    m_aOldNames = answer.oldNames;
    m_aNewNames = answer.newNames;
    RebuildWorkOrder(answer.definitions);
    CKSX* document = m_pOwner ? m_pOwner->m_pParent : nullptr;
    if (!m_aOldNames.isEmpty()) {
        CE13_UpdateFieldName rename(m_aOldNames, m_aNewNames, document);
        rename.ExecProc();
    }
    m_aOldNames.clear();
    m_aNewNames.clear();
    if (CZWTApp* app = CZWTApp::Instance())
        app->Services().RefreshColumnPalette();
    return 0;
}
