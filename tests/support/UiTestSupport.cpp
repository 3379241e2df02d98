/*
 * Runs the application on a temporary home folder and plays the user in its windows. CUiTestApp
 * installs the services, starts and ends the application, and leaves no dialog service installed
 * behind it. The Script helpers hand CDialogRunner a handler that acts later, when a dialog comes
 * up, so they are called before the action that raises it. The mouse helpers turn widget
 * coordinates into window coordinates, and the two cancel helpers wait on timers for a progress
 * window.
 */
#include "tests/support/UiTestSupport.h"

#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/FieldRemapWidgetService.h"
#include "dialogs/MissingFileWidgetService.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/ProgressDlg.h"
#include "views/QtServices.h"
#include "views/ViewDialogLinks.h"
#include "views/TreeProcessView.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QTableView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <QWindow>

// m_home is declared before m_app, so the folder exists when its path is passed on and is still
// there while the application is destroyed.
CUiTestApp::CUiTestApp() : m_app(std::make_unique<CZWTApp>(m_home.Path()))
{
    auto services = std::make_unique<CQtServices>();
    // The pointer is taken before the move because the application owns the services from then on;
    // it must not be used once m_app is reset.
    m_services = services.get();
    m_app->SetServices(std::move(services));
    m_app->SetRecentFileList(CRecentFileList(m_home.FilePath(QStringLiteral("usr/work/recent.ini"))));
    // As the program does: the checks that ask about files and columns ask through dialogs.
    CMissingFileService::Install(std::make_unique<CMissingFileWidgetService>());
    CFieldRemapService::Install(std::make_unique<CFieldRemapWidgetService>());
    CViewDialogLinks::Install(*m_app);
}

CUiTestApp::~CUiTestApp()
{
    // ExitInstance needs the live application, so it comes before the reset; if the test has
    // already called ExitCode, this does nothing. Queued deletions then run while the dialog
    // services are still installed.
    ExitCode();
    m_app.reset();
    ProcessQueued();
    CMissingFileService::Install(nullptr);
    CFieldRemapService::Install(nullptr);
    CViewDialogLinks::Uninstall();
}

bool CUiTestApp::Start(const QStringList& args)
{
    // InitInstance takes no arguments, so the command line has to be in place before it runs.
    m_app->SetCommandLine(args);
    return m_app->InitInstance();
}

int CUiTestApp::ExitCode()
{
    // ExitInstance runs once per application. A second call gives 100, not the first call's code,
    // so a test that needs the code must keep it.
    if (m_exited)
        return 100;
    m_exited = true;
    return m_app->ExitInstance();
}

CMainFrame* CUiTestApp::Frame() const { return m_services->MainFrame(); }
CTreeProcessView* CUiTestApp::Tree() const { return Frame() ? Frame()->GetTreeView() : nullptr; }

QString CUiTestApp::WriteExampleJob(const QString& relativePath) const
{
    const QString examples = QStringLiteral(ZWT_SOURCE_DIR "/examples");
    QFile in(examples + QStringLiteral("/catalogue.ksx.in"));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    QString text = QString::fromUtf8(in.readAll());
    QString homePath = m_home.Path();
    // This takes off the last character unconditionally, so Path() has to end in a separator for
    // the folder name to stay whole.
    homePath.chop(1);
    text.replace(QStringLiteral("@EXAMPLES@"), examples).replace(QStringLiteral("@ZWT_HOME@"), homePath);
    // The job is UTF-16 behind the mark FF FE, while the template is UTF-8. QString holds two
    // bytes per unit, so 10 units make a file of 22 bytes. The units are written in host order,
    // which fits this mark on a little-endian machine.
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const QString path = m_home.FilePath(relativePath);
    return WriteAllBytes(path, bytes) ? path : QString();
}

void CUiTestApp::Click(QTreeWidgetItem* item)
{
    if (Tree() && item)
        Tree()->setCurrentItem(item);
    ProcessQueued();
}

QString ExampleInputPath() { return QStringLiteral(ZWT_SOURCE_DIR "/examples/products_sjis.csv"); }

bool RedirectExampleInput(const QString& job, const QString& path)
{
    // The first two bytes are the mark: they are skipped for decoding and put back unchanged. A
    // result of true means the file was written, not that the example path was found in it.
    const QByteArray bytes = ReadAllBytes(job);
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    text.replace(ExampleInputPath(), path);
    return WriteAllBytes(job, bytes.left(2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
}

void ProcessQueued()
{
    // processEvents does not run deferred deletes by itself, hence the explicit call. Handlers may
    // queue more work or deletions, which the next round picks up; what the third round queues
    // stays pending.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

namespace {
// The window that the window system would deliver to, and the point in it.
std::pair<QWindow*, QPoint> InWindow(QWidget* widget, const QPoint& pos)
{
    // The top-level widget must have been shown, since windowHandle() is null before the native
    // window is created.
    QWidget* top = widget->window();
    return {top->windowHandle(), widget->mapTo(top, pos)};
}
} // namespace

void ClickThroughWindow(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers)
{
    const auto [window, at] = InWindow(widget, pos);
    QTest::mouseClick(window, Qt::LeftButton, modifiers, at);
}

void DoubleClickThroughWindow(QWidget* widget, const QPoint& pos)
{
    const auto [window, at] = InWindow(widget, pos);
    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, at);
}

std::pair<QWidget*, QPoint> GridCell(CGridCtrl& grid, int row, int col)
{
    // Grid rows count from 1 and model rows from 0, so row 3 is model row 2, while columns are not
    // shifted. The index comes from the grid's model, so the fixed view has to share that model.
    QAbstractItemView* view = col < grid.GetFixedCols() ? static_cast<QAbstractItemView*>(grid.FixedView()) : &grid;
    // Scrolling comes first because visualRect depends on the scroll position.
    grid.ShowCell(row, col);
    return {view->viewport(), view->visualRect(grid.model()->index(row - 1, col)).center()};
}

void CancelOnceShown(CZWTApp& app)
{
    // Each miss queues another zero timer, so this keeps trying while events run, without a limit.
    // The application is held by reference and must outlive the wait.
    QTimer::singleShot(0, qApp, [&app] {
        if (app.GetProgress())
            app.CancelProgress();
        else
            CancelOnceShown(app);
    });
}

CPressCancelOnceStarted::CPressCancelOnceStarted(CZWTApp& app, const QString& started)
{
    m_poll.setInterval(20);
    QObject::connect(&m_poll, &QTimer::timeout, [this, &app, started] {
        // The cast also gives null when there is no progress window yet, so the timer just tries
        // again 20 ms later.
        auto* progress = dynamic_cast<CProgressDlg*>(app.GetProgress());
        if (progress == nullptr || !QFile::exists(started))
            return;
        // Stopping first keeps a click that processes events from setting off a second press.
        m_poll.stop();
        progress->findChild<QPushButton*>("m_cancel")->click();
        m_bPressed = true;
    });
    m_poll.start();
}

namespace Script {
void Click(const QString& buttonName)
{
    CDialogRunner::Push([buttonName](QDialog& dlg) {
        if (auto* button = dlg.findChild<QPushButton*>(buttonName))
            button->click();
    });
}

void Answer(int answer, QString* shown)
{
    // The pointer is kept until the box appears, so the caller's string must live that long.
    CDialogRunner::Push([answer, shown](QDialog& dlg) {
        auto* box = qobject_cast<QMessageBox*>(&dlg);
        if (!box)
            return;
        if (shown)
            *shown += box->text();
        // OK stands for kOk and for codes without a case. A box that lacks the wanted button is
        // left unclicked.
        QMessageBox::StandardButton which = QMessageBox::Ok;
        switch (answer) {
        case MessageAnswer::kYes: which = QMessageBox::Yes; break;
        case MessageAnswer::kNo: which = QMessageBox::No; break;
        case MessageAnswer::kCancel: which = QMessageBox::Cancel; break;
        case MessageAnswer::kRetry: which = QMessageBox::Retry; break;
        default: break;
        }
        if (QAbstractButton* button = box->button(which))
            button->click();
    });
}

void ChooseFile(const QString& path)
{
    CDialogRunner::Push([path](QDialog& dlg) {
        auto* files = qobject_cast<QFileDialog*>(&dlg);
        if (!files)
            return;
        files->selectFile(path);
        // QFileDialog declares accept() protected; the call through QDialog is allowed and still
        // reaches the override.
        static_cast<QDialog*>(files)->accept();
    });
}

void Cancel()
{
    CDialogRunner::Push([](QDialog& dlg) { dlg.reject(); });
}
} // namespace Script

::testing::AssertionResult RunEndedAsACancel(const QString& startLine, const QString& cancelLine)
{
    const QString log = ReadUtf16Text(CTraceLog::CurrentFile());
    // The last match cuts off earlier runs, so a normal end logged before this run does not make
    // the check fail.
    const qsizetype start = log.lastIndexOf(startLine);
    if (start < 0)
        return ::testing::AssertionFailure() << "no run in the log: " << log.toStdString();
    const QString run = log.mid(start);
    if (!run.contains(cancelLine) || run.contains(QStringLiteral("[ERROR]")) ||
        run.contains(QStringLiteral("正常終了")) || run.contains(QStringLiteral("異常終了")))
        return ::testing::AssertionFailure() << "the run was not logged as a cancel: " << run.toStdString();
    return ::testing::AssertionSuccess();
}
