#include "platform/RuntimeFolder.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// A scheduled run's environment: no XDG_RUNTIME_DIR, the temporary folder and the folder of the
// accounts' session folders of the test's own.
class RuntimeFolderTest : public ::testing::Test {
protected:
    RuntimeFolderTest()
    {
        env.Unset("XDG_RUNTIME_DIR");
        env.Set("TMPDIR", QFile::encodeName(temp.path()));
        CRuntimeFolder::SetSessionRoot(sessions.path());
        const passwd* account = ::getpwuid(::geteuid());
        fallback = temp.path() + "/runtime-" + (account ? QString(account->pw_name) : QString::number(::geteuid()));
    }
    ~RuntimeFolderTest() override { CRuntimeFolder::SetSessionRoot(QStringLiteral("/run/user")); }

    static QString Private(const QString& path)
    {
        QDir().mkpath(path);
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }
    static int Mode(const QString& path)
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
    }

    ScopedEnv env;
    QTemporaryDir temp, sessions, other;
    QString fallback;
};
} // namespace

// XDG_RUNTIME_DIR, then the account's session folder, then runtime-<user> in the temporary
// folder, made private where nothing stands there; each only where it is the account's private
// folder.
TEST_F(RuntimeFolderTest, TakesTheFirstPrivateFolderInTheirOrder)
{
    EXPECT_EQ(CRuntimeFolder::Path(), fallback);
    EXPECT_EQ(Mode(fallback), 0700);

    const QString session = Private(sessions.path() + QStringLiteral("/%1").arg(::geteuid()));
    EXPECT_EQ(CRuntimeFolder::Path(), session);

    const QString desktop = Private(other.path() + "/desktop");
    env.Set("XDG_RUNTIME_DIR", QFile::encodeName(desktop));
    EXPECT_EQ(CRuntimeFolder::Path(), desktop);

    // A session folder that is not private, and an XDG_RUNTIME_DIR that cannot serve, are passed by.
    ASSERT_TRUE(QFile::setPermissions(session, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeGroup));
    for (const QByteArray& xdg : {QByteArray("relative/folder"), QFile::encodeName(other.path() + "/missing")}) {
        env.Set("XDG_RUNTIME_DIR", xdg);
        const CRuntimeFolder::Found found = CRuntimeFolder::Find();
        EXPECT_EQ(found.path, fallback) << xdg.toStdString();
        ASSERT_EQ(found.refused.size(), 2);
        EXPECT_TRUE(found.refused[0].startsWith(QFile::decodeName(xdg) + "（環境変数 XDG_RUNTIME_DIR）：")) << found.refused[0].toStdString();
        EXPECT_EQ(found.refused[1], session + "：このユーザー以外にも権限があります（権限 710）");
    }
}

// What stands at the fallback name and is not the account's private folder is named, with what is
// wrong with it, and left as it is; no folder is used then.
TEST_F(RuntimeFolderTest, AFallbackThatIsNotTheAccountsPrivateFolderIsNamedAndLeftAlone)
{
    const QString target = Private(other.path() + "/elsewhere");
    struct Case {
        const char* what;
        std::function<bool()> plant;
        QString fault;
    };
    std::vector<Case> cases = {
        {"mode 777", [&] { return QDir().mkdir(fallback) && ::chmod(QFile::encodeName(fallback), 0777) == 0; },
         "このユーザー以外にも権限があります（権限 777）"},
        {"a plain file", [&] { return WriteAllBytes(fallback, "x"); }, "フォルダではなく、ファイルです"},
        {"a link to a private folder", [&] { return QFile::link(target, fallback); }, "フォルダではなく、シンボリックリンクです"},
    };
    // Another account's folder can be made only with the right to give files away.
    if (::geteuid() == 0) {
        const passwd* nobody = ::getpwnam("nobody");
        const uid_t uid = nobody ? nobody->pw_uid : 65534;
        const QString owner = nobody ? QStringLiteral("uid %1（nobody）").arg(uid) : QStringLiteral("uid %1").arg(uid);
        cases.push_back({"another owner",
                         [&, uid] {
                             return QDir().mkdir(fallback) && ::chmod(QFile::encodeName(fallback), 0700) == 0 &&
                                    ::chown(QFile::encodeName(fallback), uid, uid_t(-1)) == 0;
                         },
                         QStringLiteral("所有者がこのユーザー（uid 0（root））ではなく、%1 です").arg(owner)});
    } else {
        std::printf("not run as root: the case of another account's folder is left out\n");
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(fallback);
        QDir().rmdir(fallback);
        ASSERT_TRUE(c.plant());
        const int mode = Mode(fallback);
        const CRuntimeFolder::Found found = CRuntimeFolder::Find();
        EXPECT_EQ(found.path, "");
        EXPECT_EQ(found.refused, QStringList{fallback + "：" + c.fault});
        EXPECT_EQ(Mode(fallback), mode);
    }
    QFile::remove(fallback);
}
