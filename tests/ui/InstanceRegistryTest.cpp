#include "core/HeadlessServices.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "dialogs/DialogRunner.h"
#include "platform/InstanceRegistry.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {
// A window of another process: a copy of this one registers in the default folder showing `job`,
// then stops itself, as kill -STOP or Ctrl+Z stop a window. Continued, it serves its socket and
// writes a byte to `raisedFd` at each request to come forward. Its pid once it has stopped; 0
// when it did not get that far. `withLock` false: its entry has no lock file, as a window of an
// earlier version registers (socket and title only).
pid_t StartStoppedWindow(const QString& job, int raisedFd, bool withLock = true)
{
    const pid_t copy = ::fork();
    if (copy == 0) {
        CInstanceRegistry window;
        if (window.Listen() != 0 || window.PublishTitle("ZWT - " + job, CInstanceRegistry::CanonicalPath(job)) != 0)
            ::_exit(2);
        if (!withLock && !QFile::remove(window.SocketPath().chopped(5) + ".lock"))
            ::_exit(4);
        QObject::connect(&window, &CInstanceRegistry::ComeForwardRequested, [raisedFd] {
            if (::write(raisedFd, "r", 1) != 1)
                ::_exit(3);
        });
        ::raise(SIGSTOP);
        QEventLoop serve;
        serve.exec();
        ::_exit(0);
    }
    // Looked for until it stops or ends; a copy stuck on the way fails the test instead of holding it.
    int status = 0;
    for (int look = 0; copy > 0 && look < 6000; ++look) {
        const pid_t seen = ::waitpid(copy, &status, WUNTRACED | WNOHANG);
        if (seen == copy && WIFSTOPPED(status))
            return copy;
        if (seen != 0)
            return 0; // it ended
        QTest::qSleep(10);
    }
    if (copy > 0) {
        ::kill(copy, SIGKILL);
        ::waitpid(copy, nullptr, 0);
    }
    return 0;
}
// Another program on an X display: it finds windows by title, makes a window of its own that
// takes the focus, and reads what the display's clients tell the launchers.
class CXClient {
public:
    explicit CXClient(const QString& display) : m_c(xcb_connect(display.toLocal8Bit().constData(), nullptr))
    {
        if (xcb_connection_has_error(m_c) == 0)
            m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
    }
    ~CXClient() { xcb_disconnect(m_c); }
    bool IsUp() const { return m_root != 0; }

    xcb_atom_t Atom(const char* name) const
    {
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = r ? r->atom : 0;
        std::free(r);
        return atom;
    }
    // The shown top-level window titled `title`; 0 when there is none.
    xcb_window_t Shown(const QString& title) const
    {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(m_c, xcb_query_tree(m_c, m_root), nullptr);
        xcb_window_t found = 0;
        const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
        for (int i = 0; tree && i < xcb_query_tree_children_length(tree) && !found; ++i) {
            xcb_get_window_attributes_reply_t* a =
                xcb_get_window_attributes_reply(m_c, xcb_get_window_attributes(m_c, children[i]), nullptr);
            xcb_get_property_reply_t* name = xcb_get_property_reply(
                m_c, xcb_get_property(m_c, 0, children[i], Atom("_NET_WM_NAME"), XCB_ATOM_ANY, 0, 4096), nullptr);
            if (a && a->map_state == XCB_MAP_STATE_VIEWABLE && name
                && QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(name)),
                                     xcb_get_property_value_length(name)) == title)
                found = children[i];
            std::free(a);
            std::free(name);
        }
        std::free(tree);
        return found;
    }
    xcb_window_t Focus() const
    {
        xcb_get_input_focus_reply_t* r = xcb_get_input_focus_reply(m_c, xcb_get_input_focus(m_c), nullptr);
        const xcb_window_t focus = r ? r->focus : 0;
        std::free(r);
        return focus;
    }
    // A window of this program over all others that takes the focus, at a time the server gives
    // now: later than any event the other windows have seen.
    xcb_window_t TakeTheFocus()
    {
        const xcb_window_t w = xcb_generate_id(m_c);
        const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, 400, 300, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
        xcb_map_window(m_c, w);
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 5, "other");
        xcb_flush(m_c);
        xcb_timestamp_t now = 0;
        while (xcb_generic_event_t* e = xcb_wait_for_event(m_c)) {
            if ((e->response_type & 0x7F) == XCB_PROPERTY_NOTIFY)
                now = reinterpret_cast<xcb_property_notify_event_t*>(e)->time;
            std::free(e);
            if (now)
                break;
        }
        xcb_set_input_focus(m_c, XCB_INPUT_FOCUS_POINTER_ROOT, w, now);
        Focus(); // taken once the server answers
        return w;
    }
    // What a window manager does when the user minimizes a window: its state becomes iconic and it
    // leaves the screen.
    void Iconify(xcb_window_t w)
    {
        const xcb_atom_t state = Atom("WM_STATE");
        const uint32_t iconic[] = {3, 0}; // IconicState, no icon window
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, w, state, state, 32, 2, iconic);
        xcb_unmap_window(m_c, w);
        Focus();
    }
    // From now on the messages that clients send the launchers are kept.
    void ListenToLaunchers()
    {
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &events);
        Focus();
    }
    // The startup messages sent so far, each whole.
    QList<QByteArray> StartupMessages()
    {
        Focus(); // everything sent before has arrived
        const xcb_atom_t begin = Atom("_NET_STARTUP_INFO_BEGIN"), more = Atom("_NET_STARTUP_INFO");
        while (xcb_generic_event_t* e = xcb_poll_for_event(m_c)) {
            const auto* m = reinterpret_cast<xcb_client_message_event_t*>(e);
            if ((e->response_type & 0x7F) == XCB_CLIENT_MESSAGE && (m->type == begin || m->type == more)) {
                QByteArray& text = m_pieces[m->window];
                if (m->type == begin)
                    text.clear();
                text.append(reinterpret_cast<const char*>(m->data.data8), 20);
                if (const qsizetype end = text.indexOf('\0'); end >= 0) {
                    m_messages.append(text.left(end));
                    m_pieces.remove(m->window);
                }
            }
            std::free(e);
        }
        return m_messages;
    }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_root = 0;
    QHash<xcb_window_t, QByteArray> m_pieces;
    QList<QByteArray> m_messages;
};
} // namespace

// The program on a display without a window manager: another program's window over the first
// window holds the focus, taken later than the first window's last event. A second start on the
// file that window shows gives it the focus (a focus change at the time of its own last event
// would be refused by the server), and ends the startup notification its launcher began. Then
// minimized, the window is found by a third start all the same, which restores it.
TEST(InstanceRegistry, AWindowAskedToComeForwardTakesTheFocusFromAnotherProgram)
{
    const QString program = QStringLiteral(ZWT_BUILD_DIR "/zwt");
    if (!QFile::exists(program) || QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "needs the program and Xvfb";
    QProcess xvfb;
    const QString display = StartXvfb(xvfb);
    ASSERT_FALSE(display.isEmpty());
    CXClient x(display);
    ASSERT_TRUE(x.IsUp());
    CUiTestApp home; // its installation; nothing starts in this process
    const QString job = home.WriteExampleJob();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.remove("WAYLAND_DISPLAY");
    QProcess first;
    first.setProcessEnvironment(env);
    first.start(program, {job});
    struct EndAtEnd {
        QProcess& p;
        ~EndAtEnd()
        {
            p.terminate();
            if (!p.waitForFinished(10000)) {
                p.kill();
                p.waitForFinished();
            }
        }
    } endFirst{first};
    xcb_window_t window = 0;
    QElapsedTimer clock;
    clock.start();
    while (!(window = x.Shown("ZWT - " + job)) && clock.elapsed() < 60000)
        QTest::qSleep(50);
    ASSERT_NE(window, 0u);
    // The window's title reaches the display before the program writes it into its entry.
    std::optional<CInstanceRegistry::Instance> shown;
    while (!(shown = CInstanceRegistry().InstanceShowing(QString(), job)) && clock.elapsed() < 60000)
        QTest::qSleep(20);
    ASSERT_TRUE(shown);
    // Once it serves a request its opening has ended: nothing of it moves the focus any more.
    ASSERT_EQ(CInstanceRegistry::AskToComeForward(shown->socketPath), CInstanceRegistry::kCameForward);
    const xcb_window_t other = x.TakeTheFocus();
    ASSERT_EQ(x.Focus(), other);

    x.ListenToLaunchers();
    QProcess second;
    env.insert("DESKTOP_STARTUP_ID", "zwt-start-1_TIME0");
    second.setProcessEnvironment(env);
    second.start(program, {job});
    ASSERT_TRUE(second.waitForFinished(60000));
    clock.restart();
    while (x.Focus() != window && clock.elapsed() < 30000)
        QTest::qSleep(50);
    EXPECT_EQ(x.Focus(), window);
    EXPECT_TRUE(x.StartupMessages().contains("remove: ID=zwt-start-1_TIME0"));

    // Minimized, it still shows its file: the next start brings it back on the screen, focused.
    x.Iconify(window);
    ASSERT_EQ(x.Shown("ZWT - " + job), 0u);
    QProcess third;
    env.remove("DESKTOP_STARTUP_ID");
    third.setProcessEnvironment(env);
    third.start(program, {job});
    EXPECT_TRUE(third.waitForFinished(60000)); // no window of its own
    clock.restart();
    while ((x.Shown("ZWT - " + job) != window || x.Focus() != window) && clock.elapsed() < 30000)
        QTest::qSleep(50);
    EXPECT_EQ(x.Shown("ZWT - " + job), window);
    EXPECT_EQ(x.Focus(), window);
    if (third.state() != QProcess::NotRunning)
        third.kill();
}

TEST(InstanceRegistry, UntitledNumbersCountOtherInstances)
{
    QTemporaryDir folder;
    CInstanceRegistry other(folder.path());
    ASSERT_EQ(other.Listen(), 0);
    ASSERT_EQ(other.PublishTitle(QStringLiteral("ZWT - 新規4")), 0);
    CInstanceRegistry self(folder.path());
    ASSERT_EQ(self.Listen(), 0);
    ASSERT_NE(self.SocketPath(), other.SocketPath());

    CMainFrame frame;
    frame.show();
    frame.SetInstanceRegistry(&self);
    frame.SetFrameTitle(QString());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ZWT - 新規5"));
    // Rewritten at every title change, Japanese and "[*]" included.
    frame.SetFrameTitle(QStringLiteral("/ジョブ/a [*] b.ksx"));
    ASSERT_EQ(other.LiveInstances().size(), 1);
    EXPECT_EQ(other.LiveInstances().first().title, QStringLiteral("ZWT - /ジョブ/a [*] b.ksx"));
    EXPECT_EQ(other.FindInstance(QStringLiteral("ZWT - /ジョブ/a [*] b.ksx")), self.SocketPath());
    EXPECT_EQ(other.FindInstance(QStringLiteral("ZWT - /ジョブ/a.ksx")), QString());
}

TEST(InstanceRegistry, DeadEntriesAreDroppedAndAnUnwritableFolderIsReported)
{
    QTemporaryDir folder;
    // An instance that ended without cleaning up: its files are there, nobody holds its lock.
    const QString dead = QDir(folder.path()).filePath("zwt-999999");
    ASSERT_TRUE(WriteAllBytes(dead + ".title", "ZWT - /a.ksx"));
    ASSERT_TRUE(WriteAllBytes(dead + ".sock", ""));
    ASSERT_TRUE(WriteAllBytes(dead + ".lock", ""));
    // One of an earlier version, which takes no lock: nothing serves its socket.
    const QString lockless = QDir(folder.path()).filePath("zwt-999998");
    ASSERT_TRUE(WriteAllBytes(lockless + ".title", "ZWT - /b.ksx"));
    ASSERT_TRUE(WriteAllBytes(lockless + ".sock", ""));
    CInstanceRegistry self(folder.path());
    ASSERT_EQ(self.Listen(), 0);
    EXPECT_EQ(CInstanceRegistry::AskToComeForward(dead + ".sock"), CInstanceRegistry::kNotReached);
    EXPECT_TRUE(self.LiveInstances().isEmpty());
    for (const QString& entry : {dead, lockless}) {
        for (const char* suffix : {".title", ".sock", ".lock"})
            EXPECT_FALSE(QFile::exists(entry + suffix)) << entry.toStdString() << suffix;
    }

    // A runtime folder that cannot be made (a file in the way): reported, nothing published.
    QTemporaryDir locked;
    ASSERT_TRUE(WriteAllBytes(QDir(locked.path()).filePath("zwt"), "x"));
    CInstanceRegistry unlisted(QDir(locked.path()).filePath("zwt"));
    EXPECT_EQ(unlisted.Listen(), 1);
    EXPECT_FALSE(unlisted.ErrorString().isEmpty());
    EXPECT_EQ(unlisted.PublishTitle("ZWT - x"), 1);
    EXPECT_TRUE(unlisted.LiveInstances().isEmpty());
}

// The start that hands its file over logs no error. A minimized window still shows its file (the
// window system hides it, the program does not): a run asks it (1012), and a start on that file
// brings it back as it was before it was minimized (maximized).
TEST(InstanceRegistry, AStartOnAFileAnotherInstanceShowsBringsThatOneForward)
{
    CUiTestApp first;
    const QString job = first.WriteExampleJob();
    ASSERT_TRUE(first.Start({job}));
    CMainFrame* shown = first.Frame();
    QSignalSpy asked(first.Services().Registry(), &CInstanceRegistry::ComeForwardRequested);

    CUiTestApp second;
    EXPECT_FALSE(second.Start({"\"" + job + "\""}));
    EXPECT_EQ(second.Frame(), nullptr); // its window is gone again
    EXPECT_TRUE(asked.count() == 1 || asked.wait(2000)); // served while the second asked
    EXPECT_TRUE(shown->isVisible());
    const QString log = ReadUtf16Text(CTraceLog::CurrentFile()); // the second start's own home's log
    EXPECT_FALSE(log.contains("[ERROR]")) << log.toStdString();
    EXPECT_TRUE(log.contains("ファイルを表示しているウィンドウに渡しました")) << log.toStdString();

    shown->showMaximized();
    shown->showMinimized();
    ASSERT_TRUE(shown->isMinimized());
    CHeadlessServices run;
    run.FindInstancesIn(CInstanceRegistry::DefaultFolder());
    EXPECT_TRUE(run.IsShownByAnotherInstance(job));
    CUiTestApp again;
    EXPECT_FALSE(again.Start({job}));
    EXPECT_EQ(again.Frame(), nullptr);
    EXPECT_TRUE(asked.count() == 2 || asked.wait(2000));
    EXPECT_FALSE(shown->isMinimized());
    EXPECT_TRUE(shown->isMaximized());

    // A different file opens normally.
    CUiTestApp third;
    EXPECT_TRUE(third.Start({third.WriteExampleJob("usr/work/other.ksx")}));
}

TEST(InstanceRegistry, AStartOnTheSameFileByAnotherSpellingBringsTheFirstForward)
{
    CUiTestApp first;
    const QString job = first.WriteExampleJob("usr/work/jobs/catalogue.ksx");
    ASSERT_TRUE(first.Start({job}));
    QSignalSpy asked(first.Services().Registry(), &CInstanceRegistry::ComeForwardRequested);
    const QString work = first.Home().FilePath("usr/work");
    ASSERT_TRUE(QFile::link(work + "/jobs", work + "/link"));
    ASSERT_TRUE(QFile::link(job, work + "/alias.ksx"));
    const QString spellings[] = {work + "/jobs/../jobs/catalogue.ksx", work + "/link/catalogue.ksx", work + "/alias.ksx"};
    for (const QString& spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        const qsizetype before = asked.count();
        CUiTestApp second;
        EXPECT_FALSE(second.Start({spelling}));
        EXPECT_EQ(second.Frame(), nullptr);
        EXPECT_TRUE(asked.count() > before || asked.wait(2000));
    }

    // A relative name is taken from the working folder: the same name from the folder of another
    // job opens that job in a window of its own, even where another window's title reads alike.
    const QString cwd = QDir::currentPath();
    CUiTestApp b, c;
    const QString jobB = b.WriteExampleJob("usr/work/jobs/catalogue.ksx");
    const QString jobC = c.WriteExampleJob("usr/work/jobs/catalogue.ksx");
    bool opened[3] = {};
    CUiTestApp relativeA;
    if (QDir::setCurrent(QFileInfo(jobB).path()))
        opened[0] = b.Start({"catalogue.ksx"});
    if (QDir::setCurrent(QFileInfo(jobC).path()))
        opened[1] = c.Start({"catalogue.ksx"});
    if (QDir::setCurrent(QFileInfo(job).path()))
        opened[2] = relativeA.Start({"catalogue.ksx"});
    QDir::setCurrent(cwd);
    EXPECT_FALSE(opened[2]); // the first window shows that file
    EXPECT_TRUE(opened[0]);
    ASSERT_TRUE(opened[1]);
    EXPECT_EQ(c.Frame()->windowTitle(), QStringLiteral("ZWT - catalogue.ksx"));
}

TEST(InstanceRegistry, OnlyAShownWindowIsFound)
{
    CUiTestApp first;
    const QString job = first.WriteExampleJob();
    ASSERT_TRUE(first.Start({job}));
    first.Frame()->hide();
    CUiTestApp second;
    EXPECT_TRUE(second.Start({job}));
}

// A window lives for as long as its process holds its entry's lock, never judged by how soon it
// answers. Stopped, it stays registered however often it is looked at (more often than its socket
// takes connections it does not accept), its file stays refused to runs and saves, and opening
// that file again opens no second window but names its process. Continued, it serves the request
// that waited; once its process is gone its files go at the next look.
TEST(InstanceRegistry, AWindowThatDoesNotAnswerStaysRegisteredUntilItsProcessEnds)
{
    CUiTestApp second;
    const QString job = second.WriteExampleJob();
    int raised[2];
    ASSERT_EQ(::pipe(raised), 0);
    const pid_t window = StartStoppedWindow(job, raised[1]);
    ASSERT_GT(window, 0);
    struct KillAtEnd {
        pid_t pid;
        ~KillAtEnd()
        {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0) // a stopped process ends at SIGKILL too
                ::waitpid(pid, nullptr, 0);
        }
    } killAtEnd{window};
    CInstanceRegistry self;
    for (int look = 0; look < 60; ++look) {
        const std::optional<CInstanceRegistry::Instance> shown = self.InstanceShowing(QString(), job);
        ASSERT_TRUE(shown) << "look " << look;
        EXPECT_EQ(shown->pid, window);
    }
    CHeadlessServices run; // as a run asks before it writes (1012)
    run.FindInstancesIn(CInstanceRegistry::DefaultFolder());
    EXPECT_TRUE(run.IsShownByAnotherInstance(job));
    EXPECT_TRUE(second.Services().IsShownByAnotherInstance(job)); // as a save asks (1044, 1045)

    // The box stands alone: no window of this start stands empty behind it.
    QString told;
    int framesAtTheBox = -1;
    CDialogRunner::Push([&](QDialog& dlg) {
        framesAtTheBox = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            framesAtTheBox += qobject_cast<CMainFrame*>(w) != nullptr;
        if (auto* box = qobject_cast<QMessageBox*>(&dlg)) {
            told = box->text();
            box->button(QMessageBox::Ok)->click();
        }
    });
    EXPECT_FALSE(second.Start({job}));
    EXPECT_EQ(second.Frame(), nullptr);
    EXPECT_EQ(framesAtTheBox, 0);
    EXPECT_EQ(told, CStringTable::Load(1100).replace("\r\n", "\n").replace("XXXX", job).replace("YYYY", QString::number(window)));

    ASSERT_EQ(::kill(window, SIGCONT), 0);
    pollfd served{raised[0], POLLIN, 0};
    EXPECT_EQ(::poll(&served, 1, 60000), 1);
    EXPECT_TRUE(self.InstanceShowing(QString(), job));

    ::kill(window, SIGKILL);
    ::waitpid(window, nullptr, 0);
    killAtEnd.pid = 0;
    ::close(raised[0]);
    ::close(raised[1]);
    const QDir folder(CInstanceRegistry::DefaultFolder());
    const QStringList entry{QStringLiteral("zwt-%1.*").arg(window)};
    EXPECT_EQ(folder.entryList(entry, QDir::System | QDir::Files).size(), 3); // socket, title, lock
    EXPECT_FALSE(self.InstanceShowing(QString(), job));
    EXPECT_EQ(folder.entryList(entry, QDir::System | QDir::Files), QStringList());
}

// A window of an earlier version registers a socket and a title but no lock file. It lives while
// its process serves that socket: stopped, it stays registered however often it is looked at, its
// file stays refused to runs, and no lock file is made for it (which would take its entry from
// it). Once its process is gone its files go at the next look.
TEST(InstanceRegistry, AnEntryWithoutItsLockFileLivesWhileItsProcessServesItsSocket)
{
    CUiTestApp app;
    const QString job = app.WriteExampleJob();
    const pid_t window = StartStoppedWindow(job, -1, false); // never continued: it asks nobody
    ASSERT_GT(window, 0);
    struct KillAtEnd {
        pid_t pid;
        ~KillAtEnd()
        {
            if (pid > 0 && ::kill(pid, SIGKILL) == 0)
                ::waitpid(pid, nullptr, 0);
        }
    } killAtEnd{window};
    const QDir folder(CInstanceRegistry::DefaultFolder());
    const QString base = folder.filePath(QStringLiteral("zwt-%1").arg(window));
    CInstanceRegistry self;
    for (int look = 0; look < 3; ++look) {
        const std::optional<CInstanceRegistry::Instance> shown = self.InstanceShowing(QString(), job);
        ASSERT_TRUE(shown) << "look " << look;
        EXPECT_EQ(shown->pid, window);
    }
    CHeadlessServices run;
    run.FindInstancesIn(CInstanceRegistry::DefaultFolder());
    EXPECT_TRUE(run.IsShownByAnotherInstance(job));
    EXPECT_TRUE(QFile::exists(base + ".sock"));
    EXPECT_TRUE(QFile::exists(base + ".title"));
    EXPECT_FALSE(QFile::exists(base + ".lock"));

    ::kill(window, SIGKILL);
    ::waitpid(window, nullptr, 0);
    killAtEnd.pid = 0;
    EXPECT_FALSE(self.InstanceShowing(QString(), job));
    EXPECT_EQ(folder.entryList({QStringLiteral("zwt-%1.*").arg(window)}, QDir::System | QDir::Files), QStringList());
}
