#pragma once
// Widget-test helpers (tests/ui, offscreen).
// - CUiTestApp: an interactive start on a throw-away installation, as `zwt [file]` does it: the
//   application with the Qt services, the main window, and the file (if any) opened by start-up.
// - Modal dialogs, file choosers and message boxes all wait in CDialogRunner, which the widget
//   tests' main switches to scripted mode: queue what each one does with the Script helpers
//   below before the action, and check CDialogRunner::Unhandled() after it.
#include "dialogs/DialogRunner.h"
#include "tests/support/TestEnv.h"

#include <QPoint>
#include <QStringList>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>
#include <utility>

class CGridCtrl;
class CMainFrame;
class CQtServices;
class CTreeProcessView;
class CZWTApp;
class QTreeWidgetItem;
class QWidget;

class CUiTestApp {
public:
    CUiTestApp();
    ~CUiTestApp();
    // Runs the interactive start with the arguments (none: untitled); true when it succeeded.
    bool Start(const QStringList& args = {});
    CZWTApp& App() { return *m_app; }
    CQtServices& Services() { return *m_services; }
    CMainFrame* Frame() const;
    CTreeProcessView* Tree() const;
    const CTestHome& Home() const { return m_home; }
    // The example job written into this installation the way scripts/demo writes it.
    QString WriteExampleJob(const QString& relativePath = QStringLiteral("usr/work/catalogue.ksx")) const;
    // Selects an item as a click does (the shown view is asked first), then lets queued work run.
    void Click(QTreeWidgetItem* item);
    int ExitCode();

private:
    CTestHome m_home;
    std::unique_ptr<CZWTApp> m_app;
    CQtServices* m_services = nullptr;
    bool m_exited = false;
};

namespace Script {
// The next dialog: the child button of that object name is clicked.
void Click(const QString& buttonName);
// The next dialog is a message box: the button of that answer (MessageAnswer codes) is pressed;
// its text is appended to `shown` when given.
void Answer(int answer, QString* shown = nullptr);
// The next dialog is a file dialog: the path is chosen and accepted.
void ChooseFile(const QString& path);
// The next dialog is cancelled.
void Cancel();
} // namespace Script

// Points the example job's input database (as WriteExampleJob wrote it) at `path`.
bool RedirectExampleInput(const QString& job, const QString& path);
// The example's input database in the source tree.
QString ExampleInputPath();

// Lets queued calls and deferred deletes run.
void ProcessQueued();
// Left-button mouse actions at `pos` of `widget` (its own coordinates), delivered through its
// window as the window system delivers them: the toolkit itself turns the second of two quick
// presses into a double click, where QTest's widget functions post a double click of their own.
void ClickThroughWindow(QWidget* widget, const QPoint& pos, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void DoubleClickThroughWindow(QWidget* widget, const QPoint& pos);
// The viewport that shows grid cell (row, col), scrolled into view (the fixed columns' own view
// for a fixed cell), and the cell's centre in it.
std::pair<QWidget*, QPoint> GridCell(CGridCtrl& grid, int row, int col);
// Presses キャンセル on the application's next progress window as soon as it takes events.
void CancelOnceShown(CZWTApp& app);
// While it lives, presses キャンセル in the application's progress window once the file `started`
// exists (a script table has begun).
class CPressCancelOnceStarted {
public:
    CPressCancelOnceStarted(CZWTApp& app, const QString& started);
    bool Pressed() const { return m_bPressed; }

private:
    QTimer m_poll;
    bool m_bPressed = false;
};
// The last run in the trace log, from its `startLine` on, ended as a user's cancel: it logged
// `cancelLine` and no "[ERROR]" and has no end line (正常終了, 異常終了).
::testing::AssertionResult RunEndedAsACancel(const QString& startLine, const QString& cancelLine);
