#pragma once
// The main window: menus, toolbar and status bar; a splitter with the navigation tree (300 px)
// on the left and, on the right, the form view of the tree's selected item in a scroll area.
// Exactly one form view lives at a time (one guarded pointer); a switch hides the old view at
// once and destroys it later, never inside one of its own handlers. Before the tree's selection
// changes, before saving and before closing, the shown view applies its edits (ApplyFormView).
// The window reads the document through the application object it was given, every time: the
// document is replaced whole when another file opens.
#include "prepare/FindReplaceHost.h"
#include "views/CommandTarget.h"
#include "views/FormViewBase.h"

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

class CCommandRouter;
class CD521_Dialog;
class CE01_FindReplaceProc;
class CReplaceStyleBunDlg;
class CZWTINI;
class CInstanceRegistry;
class CKSX;
class CTreeProcessView;
class CZWTApp;
class QFontMetrics;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolBar;

class CMainFrame : public QMainWindow, public CCommandTarget, public CFindReplaceHost {
    Q_OBJECT
public:
    static constexpr int kTreeWidth = 300;
    // The size the window opens at: 800 x 600, or wider where a form view needs it.
    QSize FirstSize() const;
    // Without an application the frame uses the installed one (CZWTApp::Instance()).
    explicit CMainFrame(CZWTApp* app = nullptr, QWidget* parent = nullptr);
    ~CMainFrame() override;

    // "ZWT - " and the path, or for an empty path "ZWT - 新規" and the next untitled number.
    // A "[*]" in the path is shown as it is (Qt would take it for the modified mark).
    void SetFrameTitle(const QString& path);
    // The title as set, without Qt's escaping; what other instances see.
    QString FrameTitle() const;
    // The title the desktop shows: FrameTitle(), and "*" after it while the style sheet has
    // unsaved changes (the window's own title, which other instances look for, stays as set).
    QString ShownTitle() const;
    // Puts the mark on the shown title or takes it off, as the style sheet's changes stand.
    void UpdateModifiedMark();
    // The highest n of the shown windows of this process titled "ZWT - 新規n"; 0 when none.
    static int GetMaxUntitledNumber();
    // n of a title "ZWT - 新規n" (its leading digits); 0 for any other title.
    static int UntitledNumber(const QString& title);
    // The registry through which other instances see this window's title and ask it to come
    // forward; untitled numbers count their titles too. Not owned; may be null.
    void SetInstanceRegistry(CInstanceRegistry* registry);
    // Restores, raises and activates the window (another instance asked for it), with a time the
    // window system gives now, so that it takes the focus from whatever window holds it.
    void BringToFront();
    // Rewrites what other instances see: the title and the file it names while the window is
    // shown (minimized or on another desktop too), nothing once the program hid it.
    void PublishTitle();

    // After the document was replaced: the shown view is dropped unapplied, the tree rebuilt,
    // "ファイル" and then the root selected (without asking a view) and the root's view shown.
    void ResetViews();
    // The document is about to be freed: the shown view is dropped unapplied and the tree lets go
    // of it, when they show that document.
    void ReleaseDocument(const CKSX* document);
    // Replaces the right pane by the view of the tree's selected item.
    void SwitchFormView();
    // The view class for the tree's selected item.
    EFormView ChooseFormView() const;
    // Asks the shown view to apply its edits (ask: it may ask the confirmation question);
    // nonzero when the frame must stay on the view.
    int ApplyFormView(bool ask);
    // The shown view holds unapplied edits, or the document's model-modified flag is set.
    bool IsModified() const;
    // Anything closing would lose: IsModified, or changed options.
    bool HasUnsavedChanges() const;

    // The palette and the find-and-replace dialog: shown while the shown view calls for them
    // (the style sheet's field_palette rule), unless the user hid them. Both are made on first
    // use and afterwards only shown and hidden. The hooks below are what views call; each does
    // nothing while its window does not exist.
    void UpdatePaletteVisibility();
    void UpdateReplaceDlgVisibility();
    // Whether the palette and the replace dialog are wanted for the shown view.
    bool IsPaletteWanted() const;
    // Shows and focuses the palette, making it first (the statement view's palette button).
    void ShowPalette();
    // Refills a palette page after the columns changed: 0 the input columns (input files,
    // sample creation, opening a style sheet), 1 the processed columns.
    void RefreshPalettePage(int page);
    void SetPaletteInsertTarget(int target); // 1 the statement editor, 2 the replace dialog
    bool IsReplaceBusy() const;             // busy or undo flag of the replace dialog
    void SetReplaceUndoFlag(bool on);
    void DisableReplace();
    // 32806: hides a shown palette, shows a hidden one, makes it the first time.
    void OnPalette();
    // 57641: shows the replace dialog, making it the first time.
    void OnReplace();
    CD521_Dialog* GetPalette() const;
    CReplaceStyleBunDlg* GetReplaceDlg() const;
    // While the replace dialog exists: a new engine from its settings in place of the old one.
    CE01_FindReplaceProc* CreateFindReplaceProc();
    CE01_FindReplaceProc* GetFindReplaceProc() const { return m_pFindReplaceProc.get(); }
    // The engine's view of the window: the shown statement view and the tree's selection.
    CStyleBunViewAccess* GetStyleBunView() override;
    int GetSelectedNodeId() const override;
    void SelectNode(int nodeId) override;
    CZWTINI* GetINI() const;

    // Menu 203 at a screen position (the tree's and the views' context menu).
    void ShowContextMenu(const QPoint& globalPos);
    // Re-evaluates which commands are enabled.
    void UpdateCommands();

    CTreeProcessView* GetTreeView() const { return m_pTree; }
    CFormViewBase* GetFormView() const { return m_pView.data(); }
    // The shown view when it is of that class, else null (the live-view table's slot).
    CFormViewBase* GetLiveView(EFormView kind) const;
    QSplitter* GetSplitter() const { return m_pSplitter; }
    QScrollArea* GetFormViewPane() const { return m_pPane; }
    CCommandRouter* GetCommandRouter() const { return m_pRouter; }
    QMenu* GetContextMenu() const { return m_pMenu203; }
    QLabel* GetIndicator(int index) const; // 0 Caps Lock, 1 Num Lock, 2 Scroll Lock
    // "CAP", "NUM", "SCRL" while a lock is on; empty when off or not reported.
    void UpdateIndicators();
    CKSX* Document() const;
    // Tests: makes the views instead of the classes' own constructors (null restores them).
    using ViewFactory = std::function<CFormViewBase*(EFormView, const SFormViewContext&)>;
    void SetViewFactory(ViewFactory factory) { m_viewFactory = std::move(factory); }

    // ---- file commands ----
    void OnFileNew();
    void OnFileOpen();
    // Opens a style sheet or RTG parameter file here while this window holds an untitled,
    // unchanged style sheet; otherwise hands the path to a new instance, or to the instance
    // that already shows it. The file this window shows is read again here after the user's
    // word (1102; 1103 offers to save the changes first). A reading that fails or is cancelled
    // leaves the window as it was: its document, path, title, modified state and shown view.
    void OpenKSXFile(const QString& path);
    void OnFileSave();
    void OnFileSaveAs();
    void OnFileRecent(int index); // 0 to 4
    void OnFileBackup();
    void OnFileCreatePTK7Template();
    bool IsFileCommand(int id) const;
    bool IsFileCommandEnabled(int id) const;
    void OnFileCommand(int id);
    // The recent-file entries as the menu's items 57616 to 57620.
    void UpdateRecentFileMenu();
    // Starts another instance of the program with these arguments; 0 when it was started.
    // Tests put a fake in its place.
    using InstanceStarter = std::function<int(const QStringList& args)>;
    void SetInstanceStarter(InstanceStarter starter) { m_instanceStarter = std::move(starter); }
    // A menu text for a recent entry: "&n path", the path shortened in the middle when long.
    static QString RecentMenuText(int index, const QString& path, const QFontMetrics& metrics);

    // ---- process, options and help commands ----
    // Selects the command's step in the tree as a click does (the shown view may refuse), then
    // gives the tree the focus, except for 32833 and 32834.
    void OnProcessMenu(int id);
    // The options dialog on page 0 to 3; after OK the palette's and the replace dialog's
    // visibility follow the palette setting.
    void OnOptions(int page);
    // The manuals the ini names: a missing file shows 291 or 293; a file that no program opens
    // shows 1063 naming the manual.
    void OnHelpGuide();
    void OnHelpReference();
    bool IsFrameMenuCommand(int id) const;
    void OnFrameMenuCommand(int id);
    // Opens a file with the desktop's program; 0 when its opener was started. Tests put a fake in
    // its place.
    using DocumentOpener = std::function<int(const QString& path)>;
    void SetDocumentOpener(DocumentOpener opener) { m_documentOpener = std::move(opener); }

    // Commands of the frame itself.
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Gives the desktop ShownTitle(); the widget sets its own title on the window whenever that
    // changes or the window is made.
    void ShowTitle();
    // File commands.
    CZWTApp* App() const;
    int StartInstance(const QStringList& args);
    int SaveDocument(const QString& path, bool keepPath);
    // Saves to the document's own file, or to the file the user names when it has none (the
    // save at quit too): 0 when saved, 1 when refused or failed (after the message),
    // kSaveCancelled when the user cancelled the file dialog.
    static constexpr int kSaveCancelled = 2;
    int SaveToOwnFile();
    // Asks whether the file this window shows is to be read again, saving first where the user
    // says so; 0 when it is to be read.
    int AskToReadAgain(const QString& path);
    void OpenManual(const QString& path, int missingText, int missingCaption, const QString& name);
    void SetupRecentFileMenu();
    void DiscardFormView();
    void ShowFormView(EFormView kind);
    static bool IsWanted(short fieldPalette, EFormView shown);
    void UpdateVisibility(QWidget* window, bool& autoHidden);
    bool HandlesFindReplaceCommand(int id) const { return id == 57641 || id == 32806; }
    bool IsFindReplaceCommandEnabled(int id, bool& checked) const;
    // The document was replaced: the engine goes, the replace dialog takes its tag template.
    void DropFindReplaceProc();

    CZWTApp* m_pApp;
    QSplitter* m_pSplitter = nullptr;
    CTreeProcessView* m_pTree = nullptr;
    QScrollArea* m_pPane = nullptr;
    QPointer<CFormViewBase> m_pView;
    CCommandRouter* m_pRouter = nullptr;
    QToolBar* m_pToolBar = nullptr;
    QMenu* m_pMenu203 = nullptr;
    QLabel* m_pIndicators[3] = {};
    std::unique_ptr<CCommandTarget> m_pAppCommands;
    ViewFactory m_viewFactory;
    QPointer<CInstanceRegistry> m_pRegistry;
    QString m_strShownFile; // canonical path of the file the title names; empty when untitled
    bool m_bTitleMarked = false;
    QPointer<CD521_Dialog> m_pPalette;
    bool m_bPaletteAutoHidden = false;
    QPointer<CReplaceStyleBunDlg> m_pReplaceDlg;
    bool m_bReplaceAutoHidden = false;
    std::unique_ptr<CE01_FindReplaceProc> m_pFindReplaceProc;
    InstanceStarter m_instanceStarter;
    DocumentOpener m_documentOpener;
};
