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

} // namespace

TEST(ShowFilesLauncher, InstalledScriptEndsWith2WhenNoProgramShowsAFile)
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
    } cases[] = {
        {"every file opened", "printf '%s\\n' \"$1\" >> \"$OPENED\"", {"/c:d7", "/i:" + file, "/i:", "/l:" + log}, 0,
         file + "\n" + log + "\n"},
        {"no xdg-open", nullptr, {"/i:" + file, "/l:" + log}, 2, {}},
        {"nothing for the type", "exit 3", {"/i:" + file}, 2, {}},
        {"only missing and empty files", nullptr, {"/i:" + dir.filePath("gone.tsv"), "/i:"}, 0, {}},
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
        EXPECT_EQ(QString::fromUtf8(ReadAllBytes(opened)), c.opened) << c.what;
    }
}

TEST(ShowFilesLauncher, NothingShownNamesTheWrittenFilesOnceWithALogLine)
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

    // Shown: no box.
    const auto ended = [] {
        for (const QProcess* p : QCoreApplication::instance()->findChildren<QProcess*>()) {
            if (p->state() != QProcess::NotRunning)
                return false;
        }
        return true;
    };
    WriteScript(script, "exit 0");
    ASSERT_EQ(CShowFilesLauncher::Start(ini, "/i:%s /i:%s /i:%s /l:%s", values), 0);
    ASSERT_TRUE(WaitFor(ended));
    EXPECT_TRUE(app.Boxes().ShownTexts().isEmpty());

    // Nothing shown: one box naming the files that exist, and the log line.
    WriteScript(script, "exit 2");
    ASSERT_EQ(CShowFilesLauncher::Start(ini, "/i:%s /i:%s /i:%s /l:%s", values), 0);
    ASSERT_TRUE(WaitFor([&] { return !app.Boxes().ShownTexts().isEmpty(); }));
    EXPECT_EQ(app.Boxes().ShownTexts(),
              QStringList(CStringTable::Load(1061).replace("XXXX", result + "\r\n" + log)));
    EXPECT_EQ(app.Boxes().ShownCaptions(), QStringList(CStringTable::Load(1060)));
    const QString logText = ReadUtf16Text(CTraceLog::CurrentFile());
    CTraceLog::Configure(previousPattern, previousLevel);
    EXPECT_TRUE(logText.contains("showed nothing (exit 2): " + result + ", " + log)) << logText.toStdString();
}
