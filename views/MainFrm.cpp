/*
 * Builds the main window and keeps its tree, form view, title and commands in step with the
 * document. The constructor makes the router first, because the menus and the toolbar come from
 * it, then the tree and the pane, which the router is given afterwards. A switch of views discards
 * the old one, picks the next kind from the tree's selection and re-evaluates the commands. A
 * short timer catches changes that send no event. The title is kept in two forms: the plain one
 * that instances read and number by, and the one with the mark, which goes to the native window
 * only.
 */
#include "views/MainFrm.h"

#include "core/K7CommandProc.h"
#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D521_Dialog.h"
#include "dialogs/ReplaceStyleBunDlg.h"
#include "model/KSX.h"
#include "platform/InstanceRegistry.h"
#include "prepare/E01_FindReplaceProc.h"
#include "views/CommandRouter.h"
#include "views/FormViewFactory.h"
#include "views/Icons.h"
#include "views/LockKeys.h"
#include "views/TreeProcessView.h"
#include "views/WindowActivation.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QWindow>

namespace {
// UntitledNumber looks for this prefix and the word below it in the titles of other instances too,
// so changing either breaks the numbering between them.
const QString kTitlePrefix = QStringLiteral("ZWT - ");
const QString kUntitled = QStringLiteral("新規");

// The application's own commands: the About box.
class CApplicationCommands : public CCommandTarget {
public:
    explicit CApplicationCommands(CZWTApp* app) : m_pApp(app) {}
    bool HandlesCommand(int id) const override { return id == 57664; }
    void OnCommand(int id) override
    {
        // Looked up when the command runs, so a target built with a null application still finds
        // the installed one.
        CZWTApp* app = m_pApp ? m_pApp : CZWTApp::Instance();
        if (id == 57664 && app)
            app->OnAppAbout();
    }

private:
    CZWTApp* m_pApp;
};

// The view's first control in tab order that takes the focus, so that keys typed after F6 reach a
// control: one Tab reaches, else one a click reaches (a read-only text); the view itself when it
// has none.
QWidget* FirstControl(QWidget* view)
{
    QWidget* clickable = nullptr;
    // The focus chain is a ring through the whole window: the loop ends when it comes back to the
    // view, and the ancestor test skips widgets outside it.
    for (QWidget* w = view->nextInFocusChain(); w && w != view; w = w->nextInFocusChain()) {
        if (!view->isAncestorOf(w) || !w->isEnabled() || !w->isVisibleTo(view))
            continue;
        if (w->focusPolicy() & Qt::TabFocus)
            return w;
        // Only the first control that takes clicks is kept, as a fallback for when no control
        // takes Tab.
        if (!clickable && (w->focusPolicy() & Qt::ClickFocus))
            clickable = w;
    }
    return clickable ? clickable : view;
}

// The widest minimum width of the form views, measured once on the views of a new document: the
// forms' fonts and texts do not change while the program runs.
int WidestFormWidth(CZWTINI* ini)
{
    // -1 means not measured yet. Later calls return the first result, whatever ini they pass.
    static int widest = -1;
    if (widest >= 0)
        return widest;
    widest = 0;
    // The views get a pointer to this local document. Each view is destroyed at the end of its own
    // loop pass, so none outlives it.
    CKSX empty;
    empty.Init();
    SFormViewContext context;
    context.document = &empty;
    context.ini = ini;
    for (int k = 0; k < int(EFormView::Count); ++k) {
        const std::unique_ptr<CFormViewBase> view(CreateFormView(EFormView(k), context, nullptr));
        if (view) {
            // Applies style and font first; the size hint of an unpolished widget could differ
            // from the one shown.
            view->ensurePolished();
            widest = std::max(widest, view->minimumSizeHint().width());
        }
    }
    return widest;
}
} // namespace

CMainFrame::CMainFrame(CZWTApp* app, QWidget* parent) : QMainWindow(parent), m_pApp(app)
{
    setObjectName(QStringLiteral("ZWT"));
    setAccessibleName(QStringLiteral("ZWT"));
    setWindowIcon(Icons::Application());

    m_pRouter = new CCommandRouter(this, this);
    m_pAppCommands = std::make_unique<CApplicationCommands>(app);
    // The router gets a plain pointer; the frame owns the target and must keep it while the router
    // can send commands.
    m_pRouter->SetApplicationTarget(m_pAppCommands.get());
    m_pRouter->BuildMenuBar(menuBar());
    m_pToolBar = m_pRouter->BuildToolBar(this);
    addToolBar(Qt::TopToolBarArea, m_pToolBar);
    m_pMenu203 = m_pRouter->BuildContextMenu(this);

    const char* indicatorNames[] = {"indicatorCaps", "indicatorNum", "indicatorScroll"};
    const char16_t* indicatorTexts[] = {u"Caps Lock", u"Num Lock", u"Scroll Lock"};
    for (int i = 0; i < 3; ++i) {
        m_pIndicators[i] = new QLabel(this);
        m_pIndicators[i]->setObjectName(QLatin1String(indicatorNames[i]));
        m_pIndicators[i]->setAccessibleName(QString::fromUtf16(indicatorTexts[i]));
        // Every label is given room for "SCRL" and 8 pixels more, so the bar does not shift when a
        // text comes or goes.
        m_pIndicators[i]->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("SCRL")) + 8);
        m_pIndicators[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addPermanentWidget(m_pIndicators[i]);
    }
    statusBar()->setObjectName(QStringLiteral("statusBar"));
    // The lock keys, the style sheet's modified flag and the end of a PT-K7 this window started
    // change without an event to this window; look at them now and then.
    auto* lockTimer = new QTimer(this);
    connect(lockTimer, &QTimer::timeout, this, &CMainFrame::UpdateIndicators);
    connect(lockTimer, &QTimer::timeout, this, &CMainFrame::UpdateModifiedMark);
    connect(lockTimer, &QTimer::timeout, this, [] { CK7CommandProc::CollectEnded(); });
    // Qt writes the plain title to the native window on each change, so the mark has to be put
    // back afterwards.
    connect(this, &QWidget::windowTitleChanged, this, &CMainFrame::ShowTitle);
    lockTimer->start(400);
    // Fills the labels now instead of at the first tick, 400 ms later.
    UpdateIndicators();

    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("splitter"));
    m_pTree = new CTreeProcessView(this, m_pSplitter);
    m_pPane = new QScrollArea(m_pSplitter);
    m_pPane->setObjectName(QStringLiteral("formViewPane"));
    m_pPane->setAccessibleName(QStringLiteral("画面"));
    m_pPane->setWidgetResizable(true);
    m_pPane->setFrameShape(QFrame::NoFrame);
    m_pSplitter->addWidget(m_pTree);
    m_pSplitter->addWidget(m_pPane);
    // The pane, at index 1, takes the extra width when the window grows; the tree keeps its own.
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setCollapsible(0, false);
    setCentralWidget(m_pSplitter);
    // FirstSize asks the splitter and the pane's scroll bar for their sizes, so both must exist by
    // now. The split then uses the resulting width: 800 gives 300 and 500.
    resize(FirstSize());
    m_pSplitter->setSizes({kTreeWidth, width() - kTreeWidth});

    m_pRouter->SetTree(m_pTree, m_pTree);
    // The router gets a function instead of a pointer because the view is replaced at every
    // switch, and is null when none could be made.
    m_pRouter->SetFormViewPane(m_pPane, [this]() -> CCommandTarget* { return m_pView.data(); });

    // The tree of the current (empty) document and the root's view, as at creation.
    m_pTree->BindDocument(Document());
    m_pTree->BuildTree();
    // Needs the tree built, since the view's context takes the tree's current node id.
    ShowFormView(EFormView::V00);
    SetFrameTitle(QString());
    // The tree starts with the focus, so it is the active pane.
    m_pTree->setFocus(Qt::OtherFocusReason);
    m_pRouter->SetActivePane(1);
    SetupRecentFileMenu();
    UpdateCommands();
}

// Defined here, where the classes held by unique_ptr are complete; the header only declares them.
CMainFrame::~CMainFrame() = default;

QSize CMainFrame::FirstSize() const
{
    // 800 x 600 where every form fits the pane beside the tree; else as wide as the widest form
    // needs (with the pane's vertical scroll bar), within the screen's available area.
    CZWTApp* app = m_pApp ? m_pApp : CZWTApp::Instance();
    const int pane = WidestFormWidth(app ? app->GetINI() : nullptr) + m_pPane->verticalScrollBar()->sizeHint().width();
    // For example, a widest form of 600, a scroll bar of 16 and a handle of 5 need 300 + 5 + 616 =
    // 921, so the window opens at 921 x 600; on a screen with 900 available it is cut to 900.
    const int need = kTreeWidth + m_pSplitter->handleWidth() + pane;
    QSize size(std::max(800, need), 600);
    if (const QScreen* screen = this->screen())
        size = size.boundedTo(screen->availableGeometry().size());
    return size;
}

CKSX* CMainFrame::Document() const
{
    CZWTApp* app = m_pApp ? m_pApp : CZWTApp::Instance();
    return app ? app->GetDocument() : nullptr;
}

void CMainFrame::SetFrameTitle(const QString& path)
{
    // Known before the title changes, since the change publishes it.
    m_strShownFile = CInstanceRegistry::CanonicalPath(path);
    if (!path.isEmpty()) {
        // Qt reads a single "[*]" as the place of its modified mark and a doubled one as plain
        // text. FrameTitle turns it back.
        setWindowTitle(QString(kTitlePrefix + path).replace(QStringLiteral("[*]"), QStringLiteral("[*][*]")));
        return;
    }
    // Counted before this window takes its own title; the number is taken anew every time.
    setWindowTitle(QString());
    // With 新規1 shown in this process and 新規3 in another instance, this window becomes 新規4. Had it
    // kept its own title, it would count itself and climb at every call.
    int highest = GetMaxUntitledNumber();
    if (CInstanceRegistry* registry = m_pRegistry.data()) {
        for (const CInstanceRegistry::Instance& other : registry->LiveInstances())
            highest = std::max(highest, UntitledNumber(other.title));
    }
    setWindowTitle(kTitlePrefix + kUntitled + QString::number(highest + 1));
}

QString CMainFrame::FrameTitle() const
{
    return windowTitle().replace(QStringLiteral("[*][*]"), QStringLiteral("[*]"));
}

QString CMainFrame::ShownTitle() const { return m_bTitleMarked ? FrameTitle() + u'*' : FrameTitle(); }

void CMainFrame::ShowTitle()
{
    // There is no native window before the first show; showEvent calls this again once there is
    // one.
    if (QWindow* window = windowHandle())
        window->setTitle(ShownTitle());
}

void CMainFrame::UpdateModifiedMark()
{
    const bool marked = HasUnsavedChanges();
    // Runs at every timer tick and every command update, so it leaves the native title alone
    // unless the state changed.
    if (marked == m_bTitleMarked)
        return;
    // Set before ShowTitle, which reads it through ShownTitle.
    m_bTitleMarked = marked;
    ShowTitle();
}

int CMainFrame::UntitledNumber(const QString& title)
{
    const QString head = kTitlePrefix + kUntitled;
    // A title that ends right after the word has no number and counts as 0.
    if (title.size() <= head.size() || !title.startsWith(head))
        return 0;
    int value = 0;
    // "ZWT - 新規12" gives 12 and "ZWT - 新規3x" gives 3. isDigit also accepts digits of other
    // scripts, for which subtracting '0' would be wrong, hence the limit to 128. The cap keeps the
    // next step at 999999999 at most, which fits an int.
    for (qsizetype i = head.size(); i < title.size() && title[i].isDigit() && title[i].unicode() < 128; ++i)
        value = std::min(value * 10 + (title[i].unicode() - u'0'), 99999999);
    return value;
}

int CMainFrame::GetMaxUntitledNumber()
{
    int highest = 0;
    // The list also holds hidden windows and dialogs with a parent; neither counts.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && !w->parentWidget())
            highest = std::max(highest, UntitledNumber(w->windowTitle()));
    }
    return highest;
}

void CMainFrame::SetInstanceRegistry(CInstanceRegistry* registry)
{
    m_pRegistry = registry;
    if (!registry)
        return;
    // The title set before the registry was known is published now; later ones follow through the
    // signal.
    PublishTitle();
    // SetFrameTitle clears the title for a moment while it counts; the test for empty keeps that
    // step from being published. With the registry as context, the connection ends when either
    // object goes.
    connect(this, &QWidget::windowTitleChanged, registry, [this] {
        if (!windowTitle().isEmpty() && isVisible())
            PublishTitle();
    });
    connect(registry, &CInstanceRegistry::ComeForwardRequested, this, &CMainFrame::BringToFront);
}

void CMainFrame::PublishTitle()
{
    // Once the window is hidden, both strings are empty, which withdraws the title and the file
    // together.
    if (CInstanceRegistry* registry = m_pRegistry.data())
        registry->PublishTitle(isVisible() ? FrameTitle() : QString(), isVisible() ? m_strShownFile : QString());
}

void CMainFrame::BringToFront() { CWindowActivation::BringForward(*this); }

// ---- views ----

void CMainFrame::DiscardFormView()
{
    // The member is cleared first, so whatever runs while the old view is taken out and hidden
    // finds no view.
    CFormViewBase* old = m_pView.data();
    m_pView = nullptr;
    if (!old)
        return;
    // Taken out of the scroll area because its setWidget deletes the widget it still holds, which
    // would destroy the old view at once instead of through deleteLater.
    if (m_pPane->widget() == old)
        m_pPane->takeWidget();
    old->hide();
    old->setParent(this); // owned until it goes, outside the pane
    old->deleteLater();
}

void CMainFrame::ShowFormView(EFormView kind)
{
    SFormViewContext context;
    context.document = Document();
    CZWTApp* app = m_pApp ? m_pApp : CZWTApp::Instance();
    context.ini = app ? app->GetINI() : nullptr;
    context.frame = this;
    // Read at the moment of the switch, so the tree's selection must already be the new one.
    context.nodeId = m_pTree->GetCurrentNodeId();
    CFormViewBase* view = m_viewFactory ? m_viewFactory(kind, context) : CreateFormView(kind, context, nullptr);
    if (!view)
        return; // the pane stays empty; the next switch tries again
    // The scroll area becomes the view's parent. A widget added to a visible scroll area stays
    // hidden until show() is called.
    m_pPane->setWidget(view);
    m_pView = view;
    view->show();
    connect(view, &CFormViewBase::ModifiedChanged, this, &CMainFrame::UpdateCommands);
    connect(view, &CFormViewBase::CommandsChanged, this, &CMainFrame::UpdateCommands);
}

EFormView CMainFrame::ChooseFormView() const
{
    // The index is the tree's fixed item code, so the entries must stay in the order of those
    // codes. A new code needs its entry here, or its slot silently holds the enum's zero value.
    static const EFormView byFixedItem[CTreeProcessView::kFixedCount] = {
        EFormView::V00, EFormView::V10, EFormView::V13, EFormView::V11, EFormView::V12,
        EFormView::V30, EFormView::V31, EFormView::V41, EFormView::V20, EFormView::V21,
        EFormView::V22, EFormView::V50, EFormView::V60, EFormView::V61, EFormView::V62};
    const int fixed = CTreeProcessView::FixedCode(m_pTree->GetRememberedItem());
    if (fixed >= 0 && fixed < CTreeProcessView::kFixedCount)
        return byFixedItem[fixed];
    // Reached only for items without a fixed code. The order decides where more than one of these
    // getters answers; with none, the root's view is shown.
    if (m_pTree->GetCurrentStyleBun())
        return EFormView::V52;
    if (m_pTree->GetCurrentBranch())
        return EFormView::V51;
    if (m_pTree->GetCurrentIf())
        return EFormView::V53;
    return EFormView::V00;
}

void CMainFrame::SwitchFormView()
{
    // Must come before the discard, which clears m_pView. Only column widths are kept here:
    // unapplied edits go with the view, so callers apply them first.
    if (CFormViewBase* view = m_pView.data())
        view->SaveColumnWidths();
    DiscardFormView();
    ShowFormView(ChooseFormView());
    UpdateCommands();
}

void CMainFrame::ReleaseDocument(const CKSX* document)
{
    // A document the tree does not show is left alone. Otherwise the view goes first, then the
    // engine, then the tree's own hold.
    if (!document || m_pTree->Document() != document)
        return;
    DiscardFormView();
    DropFindReplaceProc();
    m_pTree->ReleaseDocument();
}

void CMainFrame::ResetViews()
{
    DiscardFormView(); // its document is gone: nothing of it is applied
    DropFindReplaceProc();
    m_pTree->ResetProcedureFlow(Document());
    {
        // The tree's selection handling is off while the items are set, and gets its former value
        // back instead of a fixed one. Going through the file item makes the root a real change of
        // the current item even if it was current before.
        const int old = m_pTree->m_bSelectionHandling;
        m_pTree->m_bSelectionHandling = 0;
        m_pTree->setCurrentItem(m_pTree->GetFixedItem(CTreeProcessView::kFile));
        m_pTree->setCurrentItem(m_pTree->GetFixedItem(CTreeProcessView::kRoot));
        m_pTree->m_bSelectionHandling = old;
    }
    // The old view is already gone, so no column widths are saved here; this only makes the root's
    // view.
    SwitchFormView();
    UpdatePaletteVisibility();
    UpdateReplaceDlgVisibility();
    RefreshPalettePage(0);
    RefreshPalettePage(1);
}

int CMainFrame::ApplyFormView(bool ask)
{
    CFormViewBase* view = m_pView.data();
    // With no view there is nothing to apply and nothing to hold the frame back.
    return view ? view->ApplyIfModified(ask) : 0;
}

bool CMainFrame::IsModified() const
{
    if (const CFormViewBase* view = m_pView.data(); view && view->IsModified())
        return true;
    const CKSX* doc = Document();
    return doc && doc->m_bModified;
}

bool CMainFrame::HasUnsavedChanges() const
{
    const CKSX* doc = Document();
    // Changed options count here but not in IsModified, so they alone bring the mark and the
    // question at closing.
    return (doc && doc->m_bOptionsModified) || IsModified();
}

CFormViewBase* CMainFrame::GetLiveView(EFormView kind) const
{
    CFormViewBase* view = m_pView.data();
    return (view && view->Kind() == kind) ? view : nullptr;
}

// ---- palette and replace dialog ----

bool CMainFrame::IsWanted(short fieldPalette, EFormView shown)
{
    // 0 wants the windows for V52 only, 1 for the four kinds listed, and any other value for every
    // view.
    switch (fieldPalette) {
    case 0: return shown == EFormView::V52;
    case 1:
        return shown == EFormView::V50 || shown == EFormView::V51 || shown == EFormView::V52 || shown == EFormView::V53;
    default: return true;
    }
}

bool CMainFrame::IsPaletteWanted() const
{
    const CKSX* doc = Document();
    // Without a document or its initial settings the value is 2, which wants the windows
    // everywhere.
    const short fieldPalette = (doc && doc->m_pInitial) ? doc->m_pInitial->m_ShowDialog.GetFieldPalette() : 2;
    const CFormViewBase* view = m_pView.data();
    // Count stands for no view; it matches none of the listed kinds, so settings 0 and 1 then
    // answer no.
    return IsWanted(fieldPalette, view ? view->Kind() : EFormView::Count);
}

void CMainFrame::UpdateVisibility(QWidget* window, bool& autoHidden)
{
    if (!window)
        return;
    const bool wanted = IsPaletteWanted();
    // autoHidden records that this method did the hiding. With setting 0, going from V52 to V10
    // hides the window and sets it; going back shows the window and clears it. A window hidden
    // otherwise has the flag off and stays hidden.
    if (window->isVisible() && !wanted) {
        window->hide();
        autoHidden = true;
    } else if (!window->isVisible() && autoHidden && wanted) {
        window->show();
        autoHidden = false;
    }
}

void CMainFrame::UpdatePaletteVisibility() { UpdateVisibility(m_pPalette.data(), m_bPaletteAutoHidden); }
void CMainFrame::UpdateReplaceDlgVisibility() { UpdateVisibility(m_pReplaceDlg.data(), m_bReplaceAutoHidden); }

// The palette's and the replace dialog's own operations: views/MainFrm_FindReplace.cpp.

// ---- commands ----

void CMainFrame::UpdateCommands()
{
    m_pRouter->UpdateActions();
    // Lets a view's change signals update the mark at once instead of at the next tick.
    UpdateModifiedMark();
}

void CMainFrame::UpdateIndicators()
{
    // An unknown state blanks all three labels, just as locks that are off do.
    const std::optional<LockKeys::State> state = LockKeys::Read();
    m_pIndicators[0]->setText(state && state->caps ? QStringLiteral("CAP") : QString());
    m_pIndicators[1]->setText(state && state->num ? QStringLiteral("NUM") : QString());
    m_pIndicators[2]->setText(state && state->scroll ? QStringLiteral("SCRL") : QString());
}

QLabel* CMainFrame::GetIndicator(int index) const { return (index >= 0 && index < 3) ? m_pIndicators[index] : nullptr; }

bool CMainFrame::HandlesCommand(int id) const
{
    if (HandlesFindReplaceCommand(id) || IsFileCommand(id) || IsFrameMenuCommand(id))
        return true;
    // Each id listed here needs its case in OnCommand; 57641 and 32806 were already accepted
    // above.
    switch (id) {
    case 57665: // exit
    case 59392: // toolbar
    case 59393: // status bar
    case 57680: // next pane
    case 57681: // previous pane
        return true;
    default: return false;
    }
}

bool CMainFrame::IsCommandEnabled(int id, bool& checked) const
{
    if (HandlesFindReplaceCommand(id))
        return IsFindReplaceCommandEnabled(id, checked);
    if (IsFileCommand(id))
        return IsFileCommandEnabled(id);
    // isVisibleTo tells whether the bar would show with the frame, so the check mark is right even
    // while the frame itself is hidden.
    if (id == 59392)
        checked = m_pToolBar->isVisibleTo(this);
    else if (id == 59393)
        checked = statusBar()->isVisibleTo(this);
    return true;
}

void CMainFrame::OnCommand(int id)
{
    // The file and frame menu groups have their own handlers and are tried before the single ids
    // below.
    if (IsFileCommand(id)) {
        OnFileCommand(id);
        return;
    }
    if (IsFrameMenuCommand(id)) {
        OnFrameMenuCommand(id);
        return;
    }
    switch (id) {
    case 57665: close(); break;
    case 57641: OnReplace(); break;
    case 32806: OnPalette(); break;
    case 59392: m_pToolBar->setVisible(!m_pToolBar->isVisibleTo(this)); break;
    case 59393: statusBar()->setVisible(!statusBar()->isVisibleTo(this)); break;
    case 57680:
    case 57681:
        // With two panes, next and previous are the same move. Pane 1 is the tree: from there the
        // focus goes into the view, and from the view, or when there is none, to the tree.
        if (m_pRouter->ActivePane() == 1 && m_pView)
            FirstControl(m_pView)->setFocus(Qt::TabFocusReason);
        else
            m_pTree->setFocus(Qt::OtherFocusReason);
        break;
    default: break;
    }
}

void CMainFrame::ShowContextMenu(const QPoint& globalPos)
{
    if (!m_pTree)
        return;
    // Brings the enabled states up to date before the menu opens.
    m_pRouter->UpdateActions();
    m_pMenu203->popup(globalPos);
}

void CMainFrame::contextMenuEvent(QContextMenuEvent* event)
{
    // Over the bars the window's own menu (show or hide them); elsewhere menu 203.
    QWidget* child = childAt(mapFromGlobal(event->globalPos()));
    // The status bar is not among these, so a click there opens menu 203.
    if (child && (m_pToolBar->isAncestorOf(child) || child == m_pToolBar || child == menuBar())) {
        QMainWindow::contextMenuEvent(event);
        return;
    }
    ShowContextMenu(event->globalPos());
    event->accept();
}

// Only a shown window can be found by its title. A window the window system hides (minimized, or
// on another desktop) still shows its file and keeps it: its hide event is spontaneous and it
// stays visible to the program; only the program's own hide (closing) withdraws the title.
void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    ShowTitle();
    PublishTitle();
}

void CMainFrame::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    if (!event->spontaneous())
        PublishTitle();
}

void CMainFrame::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    // The event comes on losing activation too; only gaining it makes the statement editor the
    // palette's target again.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        SetPaletteInsertTarget(1);
}

// ---- close ----

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Long work runs on this thread under its progress window; the window stays until it ends.
    CZWTApp* app = m_pApp ? m_pApp : CZWTApp::Instance();
    if (app && app->GetProgress()) {
        event->ignore();
        return;
    }
    if (HasUnsavedChanges()) {
        CMessageAlert question(this, 231, 230, MessageType::kYesNoCancel | 0x20);
        // A save runs only after Yes, and any nonzero result, failed or cancelled, keeps the
        // window open. No goes on to close without saving.
        if (question.m_nResult == MessageAnswer::kCancel
            || (question.m_nResult == MessageAnswer::kYes && SaveToOwnFile() != 0)) {
            event->ignore();
            return;
        }
    }
    QMainWindow::closeEvent(event);
}
