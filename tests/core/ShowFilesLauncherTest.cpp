// The installation's file-display script and what the program does when it could show nothing.
#include "core/ShowFilesLauncher.h"

#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWTINI.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
void WriteScript(const QString& path, const QByteArray& body)
{
    ASSERT_TRUE(WriteAllBytes(path, "#!/bin/sh\n" + body + "\n"));
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// Lets the event loop run until the condition holds or five seconds passed.
bool WaitFor(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return done();
}

// The lines of a text, sorted.
QStringList Lines(const QByteArray& text)
{
    QStringList lines = QString::fromUtf8(text).split(u'\n', Qt::SkipEmptyParts);
    lines.sort();
    return lines;
}
} // namespace

TEST(ShowFilesLauncher, InstalledScriptEndsWith2AndNamesEachFileNoProgramShows)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), opened = dir.filePath("opened");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QString file = dir.filePath("抽出 テスト.tsv"), log = dir.filePath("log.txt");
    ASSERT_TRUE(WriteAllBytes(file, "x"));
    ASSERT_TRUE(WriteAllBytes(log, "x"));
    const struct {
        const char* what;
        const char* opener; // the body of bin/xdg-open; null: none on the path
        QStringList args;
        int exitCode;
        QString opened;
        QString notShown; // the script's standard output
    } cases[] = {
        {"every file opened", "printf '%s\\n' \"$1\" >> \"$OPENED\"", {"/c:d7", "/i:" + file, "/i:", "/l:" + log}, 0,
         file + "\n" + log + "\n", {}},
        {"no xdg-open", nullptr, {"/i:" + file, "/l:" + log}, 2, {}, file + "\n" + log + "\n"},
        {"nothing for the type", "exit 3", {"/i:" + file}, 2, {}, file + "\n"},
        {"a program for one type only", "case \"$1\" in *.tsv) printf '%s\\n' \"$1\" >> \"$OPENED\";; *) exit 3;; esac",
         {"/c:d7", "/i:" + file, "/l:" + log}, 2, file + "\n", log + "\n"},
        {"only missing and empty files", nullptr, {"/i:" + dir.filePath("gone.tsv"), "/i:"}, 0, {}, {}},
    };
    for (const auto& c : cases) {
        QFile::remove(bin + "/xdg-open");
        QFile::remove(opened);
        if (c.opener)
            WriteScript(bin + "/xdg-open", c.opener);
        QProcess script;
        QProcessEnvironment env;
        env.insert("PATH", bin);
        env.insert("OPENED", opened);
        script.setProcessEnvironment(env);
        script.start("/bin/sh", QStringList{QStringLiteral(ZWT_BUILD_DIR "/sys/ext_exe/ShowFiles.vbs")} + c.args);
        ASSERT_TRUE(script.waitForFinished(10000)) << c.what;
        EXPECT_EQ(script.exitCode(), c.exitCode) << c.what;
        // The openers run side by side: their order is not kept.
        EXPECT_EQ(Lines(ReadAllBytes(opened)), Lines(c.opened.toUtf8())) << c.what;
        EXPECT_EQ(Lines(script.readAllStandardOutput()), Lines(c.notShown.toUtf8())) << c.what;
    }
}

// Every file is handed to the desktop's program at once: each opener here waits until all of them
// have started (as xdg-open waits for a viewer to close), and the script ends after all of them.
// Each file keeps its name as the opener gets it: the opener runs with a UTF-8 character type where
// the session's locale has none, and a path with a blank reaches it as a link in a folder of the
// script's own, under the file's name with "_" for the blank.
TEST(ShowFilesLauncher, InstalledScriptOpensEveryFileAtOnceUnderItsOwnName)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin"), opened = dir.filePath("opened"), links = dir.filePath("tmp");
    ASSERT_TRUE(QDir().mkpath(bin) && QDir().mkpath(links) && QDir().mkpath(dir.filePath("my jobs")));
    const QString blank = dir.filePath("my jobs/抽出 テスト.tsv"), sorted = dir.filePath("ソートテスト.tsv"),
                  log = dir.filePath("monthlog_01.txt");
    for (const QString& file : {blank, sorted, log})
        ASSERT_TRUE(WriteAllBytes(file, "x"));
    // Each opener notes what it got, then waits for the others (at most 20 s, then it fails).
    WriteScript(bin + "/xdg-open",
                "printf '%s|%s|%s\\n' \"$1\" \"$(readlink -f \"$1\")\" \"$(locale charmap 2>/dev/null)\" >> \"$OPENED\"\n"
                "i=0; while [ \"$(wc -l < \"$OPENED\")\" -lt 3 ]; do i=$((i+1)); [ $i -lt 400 ] || exit 3; sleep 0.05; done");
    QProcess script;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", bin + ":" + env.value("PATH"));
    env.insert("OPENED", opened);
    env.insert("TMPDIR", links);
    env.insert("LC_ALL", "POSIX");
    script.setProcessEnvironment(env);
    script.start("/bin/sh", {QStringLiteral(ZWT_BUILD_DIR "/sys/ext_exe/ShowFiles.vbs"), "/i:" + blank, "/i:" + sorted,
                             "/l:" + log});
    ASSERT_TRUE(script.waitForFinished(30000));
    EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardError().toStdString();
    EXPECT_EQ(script.readAllStandardOutput(), QByteArray());

    const QStringList got = Lines(ReadAllBytes(opened));
    ASSERT_EQ(got.size(), 3);
    const QStringList linked = QDir(links).entryList({"zwt-show.*"}, QDir::Dirs);
    ASSERT_EQ(linked.size(), 1);
    const QString link = QDir(links).filePath(linked[0] + "/1/抽出_テスト.tsv");
    const auto real = [](const QString& path) { return QFileInfo(path).canonicalFilePath(); };
    QStringList expected{link + "|" + real(blank) + "|UTF-8", sorted + "|" + real(sorted) + "|UTF-8",
                         log + "|" + real(log) + "|UTF-8"};
    expected.sort();
    EXPECT_EQ(got, expected);
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
                                            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_FALSE(QFileInfo(QDir(links).filePath(linked[0])).permissions() & others);
}

// The box names the files the script could not show: those it names on its output, or every file
// given that exists when it names none (a script that only tells by its exit code).
TEST(ShowFilesLauncher, WhatIsNotShownIsNamedOnceWithALogLine)
{
    CModelTestApp app;
    const QString previousPattern = CTraceLog::FilePattern();
    const int previousLevel = CTraceLog::Level();
    CTraceLog::Configure(app.Folder() + "log_%02d.txt", 1);
    CZWTINI& ini = *app.GetINI();
    ini.SetText(CZWTINI::kExeShowFilesExeFolder, app.Folder());
    const QString script = app.Folder() + ini.GetText(CZWTINI::kExeShowFilesShowFilesExe);
    const QString result = app.Folder() + "ソート後 テスト.tsv", log = app.Folder() + "month.txt";
    ASSERT_TRUE(WriteAllBytes(result, "x"));
    ASSERT_TRUE(WriteAllBytes(log, "x"));
    const QStringList values{result, "", app.Folder() + "gone.tsv", log};
    const auto ended = [] {
        for (const QProcess* p : QCoreApplication::instance()->findChildren<QProcess*>()) {
            if (p->state() != QProcess::NotRunning)
                return false;
        }
        return true;
    };
    const struct {
        const char* what;
        QByteArray body;
        QString named; // empty: no box
    } cases[] = {
        {"shown", "exit 0", {}},
        {"the log not shown", "printf '%s\\n' \"$MONTH_LOG\" 'not given'; exit 2", log},
        {"nothing named", "exit 2", result + "\r\n" + log},
    };
    ScopedEnv env;
    env.Set("MONTH_LOG", log.toUtf8());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const qsizetype before = app.Boxes().ShownTexts().size();
        WriteScript(script, c.body);
        ASSERT_EQ(CShowFilesLauncher::Start(ini, "/i:%s /i:%s /i:%s /l:%s", values), 0);
        ASSERT_TRUE(WaitFor(ended));
        QCoreApplication::processEvents(); // the end of the script is reported from the event loop
        if (c.named.isEmpty()) {
            EXPECT_EQ(app.Boxes().ShownTexts().size(), before);
            continue;
        }
        ASSERT_TRUE(WaitFor([&] { return app.Boxes().ShownTexts().size() > before; }));
        EXPECT_EQ(app.Boxes().ShownTexts().mid(before), QStringList(CStringTable::Load(1061).replace("XXXX", c.named)));
        EXPECT_EQ(app.Boxes().ShownCaptions().mid(before), QStringList(CStringTable::Load(1060)));
    }
    const QString logText = ReadUtf16Text(CTraceLog::CurrentFile());
    CTraceLog::Configure(previousPattern, previousLevel);
    EXPECT_TRUE(logText.contains("could not show (exit 2): " + log + "\r\n")) << logText.toStdString();
    EXPECT_TRUE(logText.contains("could not show (exit 2): " + result + ", " + log)) << logText.toStdString();
}

// Through the installed script, with a desktop opener that shows .tsv files and nothing else: the
// box names only the files that stayed unshown, and does not appear when every file was shown.
TEST(ShowFilesLauncher, TheBoxNamesOnlyTheFilesNoProgramShowed)
{
    CModelTestApp app;
    CZWTINI& ini = *app.GetINI();
    ini.SetText(CZWTINI::kExeShowFilesExeFolder, QStringLiteral(ZWT_BUILD_DIR "/sys/ext_exe"));
    QTemporaryDir bin;
    WriteScript(bin.filePath("xdg-open"), "case \"$1\" in *.tsv) exit 0;; *) exit 3;; esac");
    ScopedEnv env;
    env.Set("PATH", bin.path().toUtf8() + ":" + qgetenv("PATH"));
    QStringList files;
    for (const char* name : {"出力データチェックシート.txt", "抽出後.tsv", "ソート後.tsv", "列加工後.tsv", "log 01.txt"}) {
        files.append(app.Folder() + QString::fromUtf8(name));
        ASSERT_TRUE(WriteAllBytes(files.back(), "x"));
    }
    const auto ended = [] {
        for (const QProcess* p : QCoreApplication::instance()->findChildren<QProcess*>()) {
            if (p->state() != QProcess::NotRunning)
                return false;
        }
        return true;
    };
    ASSERT_EQ(CShowFilesLauncher::Start(ini, ini.GetText(CZWTINI::kExeShowFilesDetailRecOption), files), 0);
    ASSERT_TRUE(WaitFor([&] { return !app.Boxes().ShownTexts().isEmpty(); }));
    EXPECT_EQ(app.Boxes().ShownTexts(), QStringList(CStringTable::Load(1061).replace("XXXX", files[0] + "\r\n" + files[4])));

    ASSERT_EQ(CShowFilesLauncher::Start(ini, ini.GetText(CZWTINI::kExeShowFilesDetailRecOption),
                                        {QString(), files[1], files[2], files[3], QString()}),
              0);
    ASSERT_TRUE(WaitFor(ended));
    QCoreApplication::processEvents();
    EXPECT_EQ(app.Boxes().ShownTexts().size(), 1);
}
