// The frame's File menu: new, open, save, save as, file collection, recent files and the
// layout template. One style sheet belongs to one process: a window that holds a named or
// changed style sheet hands any other file to a new instance of the program, and reads its own
// file again when the user opens that one.
#include "views/MainFrm.h"

#include "core/FileOwnerCheck.h"
#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/RunFileCheck.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "dialogs/D7131_Dialog.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/FileDialogEx.h"
#include "model/KSX.h"
#include "platform/InstanceRegistry.h"
#include "prepare/E01_Backup.h"
#include "prepare/E01_CreateBackupFile.h"
#include "prepare/E01_CreateK7Template.h"
#include "views/CommandRouter.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QCoreApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QMenu>
#include <QProcess>
#include <optional>

namespace {
const QString kKSXFilter = QStringLiteral("ケルバランスタイルシート (*.ksx)|*.ksx||");
constexpr int kRecentFirst = 57616;
constexpr int kCapOpen = 1101, kMsgReadAgain = 1102, kMsgSaveAndReadAgain = 1103;

// The milestone lines of one menu command, written when it starts and when it ends.
class CMilestone {
public:
    CMilestone(const char16_t* command, const char* file, int line) : m_command(QString::fromUtf16(command))
    {
        SetTraceLocation(file, line);
        WriteLog(1, QStringLiteral("★★★ 「ファイル→%1」メニュー実行開始 ★★★").arg(m_command));
    }
    ~CMilestone()
    {
        SetTraceLocation(__FILE__, __LINE__);
        WriteLog(1, QStringLiteral("★★★ 「ファイル→%1」メニュー実行終了 ★★★").arg(m_command));
    }
    CMilestone(const CMilestone&) = delete;
    CMilestone& operator=(const CMilestone&) = delete;

private:
    QString m_command;
};
#define ZWT_MILESTONE(command) CMilestone zwtMilestone_(command, __FILE__, __LINE__)

QString FirstInputFile(const CKSX* doc)
{
    if (doc && doc->m_pFileProcess && doc->m_pFileProcess->m_pOrgDB && !doc->m_pFileProcess->m_pOrgDB->m_aOrder.empty())
        return doc->m_pFileProcess->m_pOrgDB->m_aOrder.front()->GetFName();
    return {};
}

// ".rtg" exactly, after the last dot of the last component; ".RTG" is a style sheet.
bool IsRTGPath(const QString& path)
{
    const QString name = QString(path).replace(u'\\', u'/').section(u'/', -1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && name.mid(dot) == QStringLiteral(".rtg");
}
} // namespace

CZWTApp* CMainFrame::App() const { return m_pApp ? m_pApp : CZWTApp::Instance(); }

int CMainFrame::StartInstance(const QStringList& args)
{
    if (m_instanceStarter)
        return m_instanceStarter(args);
    // The path is one argument of its own: blanks and any other character stay data.
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), args) ? 0 : 1;
}

// ---- New ----

void CMainFrame::OnFileNew()
{
    ZWT_MILESTONE(u"新規");
    if (StartInstance({}) != 0) {
        CMessageAlert(this, 1041, 1040, MessageType::kError, QCoreApplication::applicationFilePath(), QString());
        ZWT_LOG(1, QStringLiteral("CMainFrame::OnFileNew() [ERROR]"));
    }
}

// ---- Open ----

void CMainFrame::OnFileOpen()
{
    ZWT_MILESTONE(u"開く");
    const CKSX* doc = Document();
    CFileDialogEx dlg(13, true, QStringLiteral("ksx"), QString(),
                      QStringLiteral("ケルバランスタイルシート (*.ksx)|*.ksx|RTG パラメータファイル (*.rtg)|*.rtg||"), this);
    dlg.SetInitialFolder(GetDefaultDialogFolder(doc ? doc->GetPathName() : QString(), FirstInputFile(doc)));
    if (dlg.DoModal() != 1)
        return;
    OpenKSXFile(dlg.GetPathName());
}

void CMainFrame::OpenKSXFile(const QString& path)
{
    ZWT_TRACE("CMainFrame::OpenKSXFile");
    CZWTApp* app = App();
    const CKSX* doc = Document();
    if (!app || !doc)
        return;
    struct CloseAtEnd {
        CZWTApp* app;
        ~CloseAtEnd() { app->CloseProgress(); }
    } closeAtEnd{app};

    // The file this window shows is read again here, once the user agrees (a new instance would
    // only bring this window forward): its input files' columns are checked anew, as at a first
    // open. Any other file goes to a new instance while this window keeps its style sheet; that
    // instance's start-up also brings forward an instance that already shows the file.
    const bool shownHere = !m_strShownFile.isEmpty() && CInstanceRegistry::CanonicalPath(path) == m_strShownFile;
    if (shownHere) {
        if (AskToReadAgain(path) != 0)
            return;
    } else if (!doc->GetPathName().isEmpty() || doc->m_bModified || doc->m_bOptionsModified || IsModified()) {
        if (StartInstance({path}) != 0) {
            CMessageAlert(this, 1041, 1040, MessageType::kError, QCoreApplication::applicationFilePath(), path);
            ZWT_TRACE_ERROR();
        }
        return;
    } else if (app->Services().BringInstanceForward(path)) {
        return;
    }

    // The window keeps showing its document while the file is read, and keeps it, with its path
    // and its modified state, when the reading fails or is cancelled.
    std::unique_ptr<CKSX> shown = app->TakeDocument();
    bool opened = false;
    bool cancelled = false;
    if (IsRTGPath(path)) {
        const int result = app->OpenRTGFile(path);
        if (result == 1)
            ZWT_TRACE_ERROR();
        opened = result == 0;
        cancelled = result == 2;
    } else {
        app->ShowProgress(QStringLiteral("ファイルを開く"), QStringLiteral("ファイルを開いています..."), 0, 12, 1);
        const int result = app->OpenKSX(path);
        if (result == 1)
            ZWT_TRACE_ERROR();
        cancelled = result == 2 || (result == 0 && app->IsProgressCancelled());
        opened = result == 0 && !cancelled && app->GetDocument();
        if (opened)
            app->AddToRecentFileList(path);
    }
    if (cancelled)
        ZWT_LOG(1, QStringLiteral("CMainFrame::OpenKSXFile() ファイルを開く処理は取り消されました"));
    if (!opened) {
        app->PutBackDocument(std::move(shown));
        RefreshPalettePage(0); // the reading may have shown its columns
        RefreshPalettePage(1);
        UpdateCommands();
        return;
    }
    ReleaseDocument(shown.get());
    shown.reset();
    SetFrameTitle(path); // after a conversion the RTG file's path, though the sheet is untitled
    ResetViews();
    UpdateRecentFileMenu();
}

int CMainFrame::AskToReadAgain(const QString& path)
{
    if (!HasUnsavedChanges()) {
        const CMessageAlert ask(this, kMsgReadAgain, kCapOpen, MessageType::kYesNo, path);
        return ask.m_nResult == MessageAnswer::kYes ? 0 : 1;
    }
    // Yes saves first, No reads the file as it is and drops the changes.
    const CMessageAlert ask(this, kMsgSaveAndReadAgain, kCapOpen, MessageType::kYesNoCancel, path);
    if (ask.m_nResult == MessageAnswer::kCancel || (ask.m_nResult == MessageAnswer::kYes && SaveToOwnFile() != 0))
        return 1;
    return 0;
}

// ---- Save ----

// Applies the shown view's edits, then saves; a refused target or a refusing view stops the save
// before anything is written. No run starts on the file while it is written. 0 when saved.
int CMainFrame::SaveDocument(const QString& path, bool keepPath)
{
    CZWTApp* app = App();
    std::optional<CFileOwnerCheck> owners;
    if (app) {
        owners.emplace(*app, CFileOwnerCheck::Writer::kSave);
        if (CRunFileCheck::CheckSaveTarget(*app, path, keepPath, *owners) != 0)
            return 1;
    }
    if (ApplyFormView(false) != 0)
        return 1;
    CKSX* doc = Document(); // read again: the view may have run a dialog
    if (!doc || doc->Save(path, keepPath) != 0)
        return 1;
    if (!keepPath) {
        if (app)
            app->AddToRecentFileList(path);
        SetFrameTitle(path);
        UpdateRecentFileMenu();
    }
    UpdateCommands();
    return 0;
}

int CMainFrame::SaveToOwnFile()
{
    const CKSX* doc = Document();
    if (!doc)
        return 0; // nothing to save
    const QString path = doc->GetPathName();
    if (!path.isEmpty())
        return SaveDocument(path, true);
    CFileDialogEx dlg(14, false, QStringLiteral("ksx"), QString(), kKSXFilter, this);
    dlg.SetInitialFolder(GetDefaultDialogFolder(path, FirstInputFile(doc)));
    if (dlg.DoModal() != 1)
        return kSaveCancelled;
    return SaveDocument(dlg.GetPathName(), false);
}

void CMainFrame::OnFileSave()
{
    ZWT_MILESTONE(u"上書き保存");
    if (SaveToOwnFile() == 1)
        ZWT_LOG(1, QStringLiteral("CMainFrame::OnFileSave() [ERROR]"));
}

void CMainFrame::OnFileSaveAs()
{
    ZWT_MILESTONE(u"名前を付けて保存");
    const CKSX* doc = Document();
    if (!doc)
        return;
    CFileDialogEx dlg(14, false, QStringLiteral("ksx"), doc->GetPathName(), kKSXFilter, this);
    dlg.SetInitialFolder(GetDefaultDialogFolder(doc->GetPathName(), FirstInputFile(doc)));
    if (dlg.DoModal() != 1)
        return;
    if (SaveDocument(dlg.GetPathName(), false) != 0)
        ZWT_LOG(1, QStringLiteral("CMainFrame::OnFileSaveAs() [ERROR]"));
}

// ---- recent files ----

QString CMainFrame::RecentMenuText(int index, const QString& path, const QFontMetrics& metrics)
{
    const QString shown = metrics.elidedText(path, Qt::ElideMiddle, metrics.averageCharWidth() * 100);
    return QStringLiteral("&%1 %2").arg(index + 1).arg(QString(shown).replace(u'&', QStringLiteral("&&")));
}

void CMainFrame::SetupRecentFileMenu()
{
    QAction* first = m_pRouter->Action(kRecentFirst);
    QMenu* fileMenu = nullptr;
    for (QObject* o : first->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(o); menu && menu != m_pMenu203)
            fileMenu = menu;
    }
    if (!fileMenu)
        return;
    QAction* before = first;
    const QList<QAction*> actions = fileMenu->actions();
    const qsizetype at = actions.indexOf(first);
    before = at + 1 < actions.size() ? actions[at + 1] : nullptr;
    for (int id = kRecentFirst + 1; id < kRecentFirst + CRecentFileList::kSize; ++id) {
        auto* action = new QAction(this);
        action->setObjectName(QStringLiteral("command%1").arg(id));
        action->setData(id);
        action->setStatusTip(first->statusTip());
        action->setVisible(false);
        connect(action, &QAction::triggered, this, [this, id] { m_pRouter->Route(id); });
        fileMenu->insertAction(before, action);
    }
    connect(fileMenu, &QMenu::aboutToShow, this, &CMainFrame::UpdateRecentFileMenu);
    UpdateRecentFileMenu();
}

void CMainFrame::UpdateRecentFileMenu()
{
    CZWTApp* app = App();
    const QStringList entries = app ? app->GetRecentFileList().Entries() : QStringList();
    const QFontMetrics metrics(font());
    for (int i = 0; i < CRecentFileList::kSize; ++i) {
        QAction* action = i == 0 ? m_pRouter->Action(kRecentFirst)
                                 : findChild<QAction*>(QStringLiteral("command%1").arg(kRecentFirst + i));
        if (!action)
            continue;
        if (i < entries.size()) {
            action->setText(RecentMenuText(i, entries[i], metrics));
            action->setVisible(true);
        } else if (i == 0) {
            action->setText(QStringLiteral("最近開いたファイル(&R)")); // disabled while the list is empty
        } else {
            action->setVisible(false);
        }
    }
    m_pRouter->UpdateActions();
}

void CMainFrame::OnFileRecent(int index)
{
    ZWT_MILESTONE(u"最近使ったファイル");
    CZWTApp* app = App();
    const QStringList entries = app ? app->GetRecentFileList().Entries() : QStringList();
    if (index < 0 || index >= entries.size())
        return;
    const QString path = entries[index];
    if (FileExists(path))
        OpenKSXFile(path);
    else
        CMessageAlert(this, 372, 371, MessageType::kError, path); // the entry stays
}

// ---- file collection and the template ----

void CMainFrame::OnFileBackup()
{
    ZWT_MILESTONE(u"ファイル収集");
    CE01_Backup backup;
    if (backup.SelectFolder() != 0)
        return;
    if (backup.ExecProc() != 0) {
        CMessageAlert(this, 249, 248, MessageType::kError);
        ZWT_LOG(1, QStringLiteral("CMainFrame::OnFileBackup() [ERROR]"));
        return;
    }
    if (backup.IsCancelled())
        return;
    CE01_CreateBackupFile log(backup.GetFolder(), backup.GetKSXFName(), backup.GetReferences());
    if (log.ExecProc() != 0) {
        ZWT_LOG(1, QStringLiteral("CMainFrame::OnFileBackup() [ERROR]"));
        return;
    }
    CZWTApp* app = App();
    CD7131_Dialog done(this, app ? app->GetINI() : nullptr);
    CDialogRunner::Exec(done);
}

void CMainFrame::OnFileCreatePTK7Template()
{
    ZWT_MILESTONE(u"PT-K7用テンプレート作成");
    const CKSX* doc = Document();
    CFileDialogEx dlg(16, false, QStringLiteral("ptk"), QString(), QStringLiteral("PT-K7 テンプレート (*.ptk)|*.ptk||"),
                      this);
    dlg.SetInitialFolder(GetDefaultDialogFolder(doc ? doc->GetPathName() : QString(), FirstInputFile(doc)));
    if (dlg.DoModal() != 1)
        return;
    CE01_CreateK7Template create(dlg.GetPathName());
    if (create.ExecProc(Document()) != 0) {
        CMessageAlert(this, 245, 244, MessageType::kError);
        ZWT_LOG(1, QStringLiteral("CMainFrame::OnFileCreatePTK7Template() [ERROR]"));
    }
}

// ---- routing and enabling ----

bool CMainFrame::IsFileCommand(int id) const
{
    switch (id) {
    case 57600: case 57601: case 57603: case 57604: case 32831: case 32832:
        return true;
    default: return id >= kRecentFirst && id < kRecentFirst + CRecentFileList::kSize;
    }
}

bool CMainFrame::IsFileCommandEnabled(int id) const
{
    const CKSX* doc = Document();
    switch (id) {
    case 32831: // the collection reads the style sheet as saved
        return doc && !doc->GetPathName().isEmpty() && !doc->m_bModified && !IsModified();
    case 32832:
        return doc && doc->m_pFileProcess && !doc->m_pFileProcess->m_pSampleDoc->GetFName().isEmpty();
    default:
        if (id >= kRecentFirst && id < kRecentFirst + CRecentFileList::kSize) {
            CZWTApp* app = App();
            return app && id - kRecentFirst < app->GetRecentFileList().Entries().size();
        }
        return true;
    }
}

void CMainFrame::OnFileCommand(int id)
{
    switch (id) {
    case 57600: OnFileNew(); break;
    case 57601: OnFileOpen(); break;
    case 57603: OnFileSave(); break;
    case 57604: OnFileSaveAs(); break;
    case 32831: OnFileBackup(); break;
    case 32832: OnFileCreatePTK7Template(); break;
    default: OnFileRecent(id - kRecentFirst); break;
    }
}
