// Runs the built executable in automatic mode, without a display, against a temporary installation.
#include "core/StringTable.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"
#include "tests/engine/ExecutionFixture.h"
#include "tests/support/TestEnv.h"

#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
QString StatusText(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    if (!b.startsWith(CUtf16TextFile::Bom()))
        return QStringLiteral("<no FF FE>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

// A build without the widgets (the sanitizer build) has no executable to run.
#define ZWT_SKIP_WITHOUT_EXECUTABLE()                                                     \
    do {                                                                                 \
        if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))        \
            GTEST_SKIP() << "built without the executable";                              \
    } while (0)

// Every file of the installation by its bytes, but the trace log and `except`.
QMap<QString, QByteArray> Snapshot(const QString& folder, const QString& except)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileName().startsWith(QLatin1String("monthlog")) && it.fileName() != except)
            files.insert(path, ReadAllBytes(path));
    }
    return files;
}

QString LogText(const CTestHome& home)
{
    const QString f = home.FilePath(QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month()));
    const QByteArray b = ReadAllBytes(f);
    return b.size() < 2 ? QString() : QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}
} // namespace

TEST(AutoRun, FailuresExit101WithTheirMessageInTheStatusFile)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString st = home.FilePath("st.txt");

    EXPECT_EQ(RunZwt(home.Path(), {"/auto"}).exitCode, 101);
    EXPECT_FALSE(QFile::exists(st));

    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(StatusText(st), QStringLiteral("パラメータ数が足りません。\r\n"));

    // A missing style sheet is named with the system's reason, not called malformed; the switches
    // match in any case, so this runs in automatic mode without a display.
    EXPECT_EQ(RunZwt(home.Path(), {"/AUTO", "missing.ksx", "/S:st.txt"}).exitCode, 101);
    EXPECT_EQ(StatusText(st), "missing.ksx\r\n" + CFileReason::Text(ENOENT) + "\r\n");

    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "a.ksx", "/s:no/folder/st.txt"}).exitCode, 101);

    const QString log = LogText(home);
    EXPECT_TRUE(log.contains(QStringLiteral("★★★ ZWT 起動開始 ★★★")));
    EXPECT_TRUE(log.contains(QStringLiteral("★★★ ZWT 起動終了 ★★★")));
    EXPECT_TRUE(log.contains(QStringLiteral("CZWTApp::InitInstance() [ERROR]")));
}

TEST(AutoRun, AnOlderStatusIsEmptiedAndARunThatDoesNothingFails)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString st = home.FilePath("st.txt");
    ASSERT_TRUE(WriteAllBytes(st, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"old\r\n")));
    ASSERT_TRUE(WriteAllBytes(home.FilePath("job.ksx"), "x"));
    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "job.ksx", "/s:" + st}).exitCode, 101);
    EXPECT_FALSE(StatusText(st).contains("old"));
}

// The status file is taken before the settings are read: their failure replaces an older run's text.
TEST(AutoRun, MissingSettingsFileExits101WithItsMessageInTheStatusFile)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString st = home.FilePath("st.txt");
    ASSERT_TRUE(WriteAllBytes(st, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"old\r\n")));
    ASSERT_TRUE(QFile::remove(home.FilePath("zwt.ini")));
    const SRunResult run = RunZwt(home.Path(), {"/auto", "a.ksx", "/s:st.txt"});
    EXPECT_EQ(run.exitCode, 101);
    const QString message = QStringLiteral("iniファイルが存在しないので起動できません。\r\niniファイル：") + home.FilePath("zwt.ini");
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("iniファイルが存在しないので起動できません。")));
    EXPECT_EQ(StatusText(st), message + "\r\n");
}

// A settings file saved in Shift-JIS is not read as defaults: the run fails naming the file and line.
TEST(AutoRun, SettingsFileThatIsNoValidTextExits101NamingItsLine)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString ini = home.FilePath("zwt.ini");
    QByteArray bytes = ReadAllBytes(ini);
    ASSERT_FALSE(bytes.isEmpty());
    const qsizetype lines = bytes.count('\n');
    bytes += "; \x8F\x6F\x97\xCD\x83\x8C\x83\x52\x81\x5B\x83\x68\r\n";
    ASSERT_TRUE(WriteAllBytes(ini, bytes));
    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "a.ksx", "/s:st.txt"}).exitCode, 101);
    const QString status = StatusText(home.FilePath("st.txt"));
    EXPECT_TRUE(status.contains(QStringLiteral("ファイル：") + ini)) << status.toStdString();
    EXPECT_TRUE(status.contains(QStringLiteral("%1 行目").arg(lines + 1))) << status.toStdString();
}

// Without a display an interactive start ends at once with its message, and a path that merely
// begins with the switch's letters is such a start.
TEST(AutoRun, InteractiveStartWithoutADisplayExits101WithItsMessage)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    for (const QStringList& args : {QStringList(), QStringList{"/AUTOmatic.ksx"}}) {
        const SRunResult run = RunZwt(home.Path(), args, 20000);
        EXPECT_EQ(run.exitCode, 101) << args.join(' ').toStdString();
        EXPECT_TRUE(QString::fromUtf8(run.err).contains(CStringTable::Load(1042).left(12))) << run.err.toStdString();
    }
}

// Outputs that are inputs, or each other, or no regular file: the run fails with the message that
// names both files, and every file stays as it was. A colliding status file is not written at all.
TEST(AutoRun, OutputsThatCollideWithInputsOrEachOtherWriteNothing)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    const QString ksx = exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_TRUE(QFile::link(f + "a.csv", f + "link.csv"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(f + "fifo").constData(), 0600), 0);
    ASSERT_TRUE(WriteAllBytes(f + "out.txt", "earlier output"));
    const QStringList files = {"a.csv", "b.csv", "job.ksx", "out.txt"};
    QList<QByteArray> before;
    for (const QString& name : files)
        before.append(ReadAllBytes(f + name));
    auto message = [](int id, const QString& x, const QString& y = QString()) {
        return CStringTable::Load(id).replace("XXXX", x).replace("YYYY", y);
    };
    const struct {
        QStringList args;
        QString status; // empty: the status file is not written
        QString err;
    } cases[] = {
        {{"/o:" + f + "a.csv"}, message(1005, "タグ付きテキスト：" + f + "a.csv", "入力ファイル：" + f + "a.csv"), {}},
        {{"/o:link.csv", "/i:" + f + "link.csv"}, // relative output: from the program folder
         message(1005, "タグ付きテキスト：" + f + "link.csv", "入力ファイル：" + f + "link.csv"), {}},
        {{"/t:" + f + "job.ksx"}, message(1005, "出力テーブル：" + f + "job.ksx", "スタイルシート：job.ksx"), {}},
        {{"/o:" + f + "t.txt", "/t:" + f + "t.txt"},
         message(1005, "出力テーブル：" + f + "t.txt", "タグ付きテキスト：" + f + "t.txt"), {}},
        {{"/o:" + f + "fifo"}, message(1007, "タグ付きテキスト：" + f + "fifo"), {}},
        {{"/o:" + f + "sub.txt", "/t:" + f}, message(1007, "出力テーブル：" + f), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const SRunResult run = RunZwt(f, QStringList{"/auto", "job.ksx", "/s:st.txt"} + c.args, 20000);
        EXPECT_EQ(run.exitCode, 101);
        EXPECT_EQ(StatusText(f + "st.txt"), c.status + "\r\n");
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_EQ(ReadAllBytes(f + files[i]), before[i]) << files[i].toStdString();
        EXPECT_FALSE(QFile::exists(f + "t.txt"));
        EXPECT_FALSE(QFile::exists(f + "sub.txt"));
    }

    // The status file on the style sheet or on an input: not written; the message goes to standard
    // error and the log.
    for (const QString& status : {QString("job.ksx"), f + "b.csv", f + "link.csv", f + "fifo"}) {
        SCOPED_TRACE(status.toStdString());
        const SRunResult run = RunZwt(f, {"/auto", "job.ksx", "/s:" + status}, 20000);
        EXPECT_EQ(run.exitCode, 101);
        EXPECT_TRUE(QString::fromUtf8(run.err).contains("ステータスファイル：" + status)) << run.err.toStdString();
        for (qsizetype i = 0; i < files.size(); ++i)
            EXPECT_EQ(ReadAllBytes(f + files[i]), before[i]) << files[i].toStdString();
    }
    EXPECT_TRUE(LogText(home).contains("ステータスファイル：" + f + "b.csv"));
    (void)ksx;
}

// The installation's own files are inputs of every run: an output on the settings file, a script
// under sys/, the trace log or the status file fails the run with the message that names both, and
// every file stays as it was (the trace log only grows by the refusal's lines).
TEST(AutoRun, OutputsOnTheInstallationsOwnFilesWriteNothing)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString f = home.Path();
    const QString real = QFileInfo(f).canonicalFilePath() + "/";
    exectest::WriteJob(f, exectest::ExecutionXml(f, true));
    ASSERT_EQ(RunZwt(f, {"/auto", "job.ksx"}, 20000).exitCode, 100); // the trace log has lines
    ASSERT_TRUE(WriteAllBytes(f + "old.txt", "an earlier status"));
    const QString log = QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month());
    auto message = [](const QString& x, const QString& y) {
        return CStringTable::Load(1005).replace("XXXX", x).replace("YYYY", y);
    };
    const struct {
        QStringList args;
        QString status; // empty: the status file is not written, the message goes to standard error
        QString err;
    } cases[] = {
        {{"/o:zwt.ini", "/s:st.txt"}, message("タグ付きテキスト：" + f + "zwt.ini", "設定ファイル：" + f + "zwt.ini"), {}},
        {{"/o:sys/ext_exe/k7_cntrl.vbs", "/s:st.txt"},
         message("タグ付きテキスト：" + f + "sys/ext_exe/k7_cntrl.vbs",
                 "システムフォルダのファイル：" + real + "sys/ext_exe/k7_cntrl.vbs"), {}},
        {{"/t:" + log, "/s:st.txt"}, message("出力テーブル：" + f + log, "ログファイル：" + f + log), {}},
        {{"/o:old.txt", "/s:old.txt"}, {}, message("ステータスファイル：old.txt", "タグ付きテキスト：" + f + "old.txt")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const QMap<QString, QByteArray> before = Snapshot(f, "st.txt");
        const QByteArray logBefore = ReadAllBytes(f + log);
        const SRunResult run = RunZwt(f, QStringList{"/auto", "job.ksx"} + c.args, 20000);
        EXPECT_EQ(run.exitCode, 101);
        if (!c.status.isEmpty())
            EXPECT_EQ(StatusText(f + "st.txt"), c.status + "\r\n");
        else
            EXPECT_TRUE(QString::fromUtf8(run.err).contains(c.err)) << run.err.toStdString();
        EXPECT_TRUE(Snapshot(f, "st.txt") == before);
        EXPECT_TRUE(ReadAllBytes(f + log).startsWith(logBefore));
        EXPECT_FALSE(LogText(home).contains("r1-1")); // no record reached the log
    }
}
