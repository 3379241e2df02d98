#include "platform/PtkAutomationClient.h"
#include "platform/RuntimeFolder.h"
#include "tests/core/PtkTestHome.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
using Kind = CPtkAutomationClient::Kind;
constexpr int kApp = CPtkAutomationClient::kApplication;
} // namespace

TEST(PtkAutomationClient, ServesTheAutomationCallsOverTheSocket)
{
    CPtkTestHome home;
    const QString held = home.MakeDocument("held.ptk", {"A"});
    const QString other = home.MakeDocument("他の 文書.ptk", {"一", "二", "三"});
    ASSERT_TRUE(home.StartHolder({held}));

    CPtkAutomationClient c;
    ASSERT_TRUE(c.Connect(2000));
    QVariant v;
    EXPECT_TRUE(c.Invoke(kApp, 1, Kind::Put, {false}, v));
    EXPECT_TRUE(c.Invoke(kApp, 2, Kind::Put, {false}, v));
    const int docs = c.GetObject(kApp, 6);
    ASSERT_NE(docs, 0);
    int count = 0;
    ASSERT_TRUE(c.GetInt(docs, 3, count));
    EXPECT_EQ(count, 1);

    const int doc = c.GetObject(docs, 4, {other}, Kind::Call);
    ASSERT_NE(doc, 0);
    ASSERT_TRUE(c.GetInt(docs, 3, count));
    EXPECT_EQ(count, 2);
    const int sections = c.GetObject(doc, 4);
    ASSERT_TRUE(c.GetInt(sections, 4, count));
    EXPECT_EQ(count, 3);
    QStringList names;
    ASSERT_TRUE(c.Invoke(sections, 8, Kind::Call, {}, v));
    while (!v.toString().isEmpty()) {
        names.append(v.toString());
        ASSERT_TRUE(c.Invoke(sections, 9, Kind::Call, {v.toString()}, v));
    }
    EXPECT_EQ(names, QStringList({"一", "二", "三"}));

    // A document that cannot be opened gives no object; unknown members and objects are errors.
    EXPECT_EQ(c.GetObject(docs, 4, {home.FilePath("missing.ptk")}, Kind::Call), 0);
    EXPECT_FALSE(c.Invoke(kApp, 99, Kind::Call, {}, v));
    EXPECT_FALSE(c.Invoke(12345, 3, Kind::Get, {}, v));
    EXPECT_FALSE(c.Invoke(docs, 3, Kind::Call, {}, v));

    // Closing a document ends its objects; a later document's objects still reach that one.
    const int third = c.GetObject(docs, 4, {home.MakeDocument("三.ptk", {"C"})}, Kind::Call);
    const int thirdSections = c.GetObject(third, 4);
    ASSERT_NE(thirdSections, 0);
    EXPECT_TRUE(c.Invoke(doc, 5, Kind::Call, {}, v));
    ASSERT_TRUE(c.GetInt(docs, 3, count));
    EXPECT_EQ(count, 2);
    EXPECT_FALSE(c.Invoke(sections, 4, Kind::Get, {}, v));
    ASSERT_TRUE(c.Invoke(thirdSections, 8, Kind::Call, {}, v));
    EXPECT_EQ(v.toString(), QStringLiteral("C"));

    // Quit answers, then the instance ends.
    EXPECT_TRUE(c.Invoke(kApp, 12, Kind::Call, {}, v));
    EXPECT_TRUE(CPtkTestHome::WaitGone());
    EXPECT_FALSE(c.Invoke(kApp, 0, Kind::Get, {}, v));
}

TEST(PtkAutomationClient, NoInstanceMeansNoConnection)
{
    CPtkTestHome home;
    CPtkAutomationClient c;
    EXPECT_FALSE(c.Connect(200));
    QVariant v;
    EXPECT_FALSE(c.Invoke(kApp, 0, Kind::Get, {}, v));
}

TEST(PtkAutomationClient, TheSocketLivesInTheUsersOwnRuntimeFolder)
{
    CPtkTestHome home;
    ScopedEnv env;
    env.Unset("ZWT_PTK7_SERVER");
    QTemporaryDir temp, sessions;
    env.Set("TMPDIR", QFile::encodeName(temp.path()));
    env.Unset("XDG_RUNTIME_DIR");
    CRuntimeFolder::SetSessionRoot(sessions.path()); // the account has no session folder
    struct Reset {
        ~Reset() { CRuntimeFolder::SetSessionRoot(QStringLiteral("/run/user")); }
    } reset;
    const auto xdg = [&env](const QString& folder) {
        if (folder.isEmpty())
            env.Unset("XDG_RUNTIME_DIR");
        else
            env.Set("XDG_RUNTIME_DIR", QFile::encodeName(folder));
    };
    const QString own = QFileInfo(CPtkAutomationClient::ServerName()).absolutePath(); // the private fallback
    EXPECT_EQ(QFileInfo(own).absolutePath(), temp.path());
    EXPECT_TRUE(QFileInfo(own).fileName().startsWith("runtime-"));
    QTemporaryDir open;
    ASSERT_TRUE(QFile::setPermissions(open.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                       QFile::ReadOther | QFile::ExeOther));
    QTemporaryDir a, b;
    const struct {
        QString xdg;
        QString folder;
    } cases[] = {{a.path(), a.path()}, {open.path(), own}, {"relative", own}};
    for (const auto& c : cases) {
        xdg(c.xdg);
        EXPECT_EQ(QFileInfo(CPtkAutomationClient::ServerName()).absolutePath(), QFileInfo(c.folder).absoluteFilePath())
            << c.xdg.toStdString();
    }
    EXPECT_EQ(QFileInfo(own).permissions() & 0x0077, 0); // made private

    // Two users, two runtime folders: each one's stand-in runs, neither counts as the other's.
    const QString document = home.MakeDocument("held.ptk", {"A"});
    std::vector<std::unique_ptr<QProcess>> running;
    for (const QTemporaryDir* user : {&a, &b}) {
        xdg(user->path());
        EXPECT_FALSE(CPtkTestHome::IsRunning()) << user->path().toStdString();
        running.push_back(std::make_unique<QProcess>());
        running.back()->setProcessChannelMode(QProcess::ForwardedChannels);
        running.back()->start(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), {"/open", document});
        ASSERT_TRUE(CPtkTestHome::WaitUntil([] { return CPtkTestHome::IsRunning(); }));
        EXPECT_TRUE(QFileInfo::exists(user->path() + "/PTK7.Application"));
    }
    for (const QTemporaryDir* user : {&a, &b}) {
        xdg(user->path());
        CPtkTestHome::QuitRunning();
    }
    for (auto& p : running) {
        EXPECT_TRUE(p->waitForFinished(5000));
        EXPECT_EQ(p->exitCode(), 0);
    }

    // A fallback folder someone else could enter is not used: no instance is found or started.
    xdg(QString());
    ASSERT_TRUE(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther));
    EXPECT_EQ(CPtkAutomationClient::ServerName(), "");
    CPtkAutomationClient c;
    EXPECT_FALSE(c.Connect(200));
    EXPECT_TRUE(c.ErrorString().contains(own + "：このユーザー以外にも権限があります（権限 701）")) << c.ErrorString().toStdString();
    // The stand-in, a process of its own, finds the system's session folder where the account has one.
    if (!CRuntimeFolder::Find().path.isEmpty() || QFileInfo::exists(QStringLiteral("/run/user/%1").arg(::geteuid())))
        return;
    QProcess refused;
    refused.start(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), {"/automation"});
    ASSERT_TRUE(refused.waitForFinished(5000));
    EXPECT_NE(refused.exitCode(), 0);
}

// Whether an instance lives is told by the lock it holds on its name, never by how soon it answers:
// a stopped one (Ctrl+Z) keeps its name and its socket, no instance started beside it takes them,
// and a client that waits on the same connection gets its answer once it goes on.
TEST(PtkAutomationClient, AnInstanceThatDoesNotAnswerKeepsItsName)
{
    CPtkTestHome home;
    ASSERT_TRUE(home.StartHolder({home.MakeDocument("held.ptk", {"A"})}));
    const qint64 pid = home.HolderPid();
    qint64 holder = 0;
    EXPECT_TRUE(CPtkAutomationClient::InstanceLives(&holder));
    EXPECT_EQ(holder, pid);
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    struct GoOn {
        qint64 pid;
        ~GoOn() { ::kill(pid_t(pid), SIGCONT); }
    } goOn{pid};

    CPtkAutomationClient late;
    EXPECT_FALSE(late.Connect(100));
    EXPECT_FALSE(late.IsCutOff()); // its socket stands: it is only slow
    holder = 0;
    EXPECT_TRUE(CPtkAutomationClient::InstanceLives(&holder));
    EXPECT_EQ(holder, pid);
    QProcess second;
    second.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    second.start(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), {"/automation"});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 1);
    EXPECT_TRUE(second.readAllStandardError().contains(QStringLiteral("another instance (process %1)").arg(pid).toUtf8()));

    int asked = 0;
    CPtkAutomationClient waiting;
    ASSERT_TRUE(waiting.Connect(100, [&] {
        if (++asked == 1)
            ::kill(pid_t(pid), SIGCONT);
        return CPtkAutomationClient::InstanceLives();
    }));
    EXPECT_GE(asked, 1);
    EXPECT_EQ(waiting.ServerProcessId(), pid);
    int count = 0;
    const int docs = waiting.GetObject(kApp, 6);
    ASSERT_TRUE(waiting.GetInt(docs, 3, count));
    EXPECT_EQ(count, 1);
}

// An instance marks its socket as standing for as long as it listens. One whose socket someone
// removed (or put a file in its place) holds the name and its mark while nothing listens there:
// it is cut off, and the client names its process; nothing of the kind holds once it has ended.
TEST(PtkAutomationClient, AnInstanceWhoseSocketIsGoneIsCutOff)
{
    CPtkTestHome home;
    EXPECT_FALSE(CPtkAutomationClient::IsSocketMarked());
    ASSERT_TRUE(home.StartHolder({}));
    const qint64 pid = home.HolderPid();
    EXPECT_TRUE(CPtkAutomationClient::IsSocketMarked());
    CPtkAutomationClient c;
    ASSERT_TRUE(c.Connect(2000));
    EXPECT_FALSE(c.IsCutOff());
    c.Disconnect();

    const QString socket = CPtkAutomationClient::SocketPath();
    ASSERT_TRUE(QFile::remove(socket));
    for (const bool fileInItsPlace : {false, true}) {
        SCOPED_TRACE(fileInItsPlace);
        ASSERT_TRUE(!fileInItsPlace || WriteAllBytes(socket, ""));
        EXPECT_FALSE(c.Connect(2000));
        EXPECT_TRUE(c.IsCutOff());
        EXPECT_EQ(c.CutOffProcess(), pid);
        EXPECT_TRUE(c.ErrorString().contains(socket)) << c.ErrorString().toStdString();
    }
    ASSERT_EQ(::kill(pid_t(pid), SIGTERM), 0);
    ASSERT_TRUE(CPtkTestHome::WaitUntil([] { return !CPtkAutomationClient::InstanceLives(); }));
    EXPECT_FALSE(CPtkAutomationClient::IsSocketMarked());
    EXPECT_FALSE(c.Connect(200));
    EXPECT_FALSE(c.IsCutOff());
    QFile::remove(socket);
}
