// The example job's batch run, in this process, cut short: by a write-side call that fails
// through the seam (the automatic run, as `zwt /auto <job> /s:<status>` makes it), or by a Cancel
// in the progress window. A failure fails the run (exit 101) with the file and the system's reason
// in the status file; a cancel is no failure. Either way the inputs and every earlier output stay
// byte for byte: after a run each output is either the earlier file or the whole new one.
#include "core/HeadlessProgress.h"
#include "core/HeadlessServices.h"
#include "core/StringTable.h"
#include "core/ZWT.h"
#include "engine/E60_Execution.h"
#include "model/KSX.h"
#include "model/M08_Execution.h"
#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/WorkFolder.h"
#include "tests/core/PtkTestHome.h"
#include "tests/engine/ExampleJob.h"
#include "tests/model/ModelTestApp.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
QString Utf16Text(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    return b.size() < 2 ? QString() : QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

// Every file below `folder` with the hash of its bytes.
QMap<QString, QByteArray> Tree(const QString& folder)
{
    QMap<QString, QByteArray> tree;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(path, QCryptographicHash::hash(ReadAllBytes(path), QCryptographicHash::Sha1));
    }
    return tree;
}

class ExampleOutputsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        job = examplejob::WriteStyleSheet(home);
        ASSERT_FALSE(job.isEmpty());
        status = home.FilePath("usr/work/status.txt");
        for (const char* name : {"usr/work/カタログ_行抽出後.tsv", "usr/work/カタログ_ソート後.tsv", "usr/work/カタログ_列加工後.tsv",
                                 "usr/work/カタログ一覧.tsv", "usr/work/カタログ_タグ付き.txt",
                                 "usr/log/出力データチェックシート.txt", "usr/work/カタログ.ptk"})
            outputs << home.FilePath(name);
        inputs = Inputs();
        // A whole run first: what each output holds when its step finished.
        CFileCalls::Reset();
        ASSERT_EQ(Run(), 100) << Utf16Text(status).toStdString();
        calls = CFileCalls::Calls(CFileCalls::kAny);
        for (const QString& path : outputs) {
            ASSERT_TRUE(QFile::exists(path)) << path.toStdString();
            whole.insert(path, ReadAllBytes(path));
        }
    }
    // The databases, tables and template the job reads, and the style sheet.
    QMap<QString, QByteArray> Inputs() const
    {
        QMap<QString, QByteArray> files = Tree(examplejob::kExamples);
        files.insert(job, ReadAllBytes(job));
        return files;
    }

    // Puts an earlier run's files in place of every output.
    void PutEarlierOutputs()
    {
        for (const QString& path : outputs)
            ASSERT_TRUE(WriteAllBytes(path, Earlier(path)));
        QFile::remove(status);
    }
    static QByteArray Earlier(const QString& path) { return "earlier " + QFile::encodeName(path); }

    // The run as `zwt /auto` makes it, in this process; its exit code.
    int Run()
    {
        CZWTApp app(home.Path());
        CHeadlessServices* services = StartQuietApp(app);
        app.SetCommandLine({"/auto", job, "/s:" + status});
        app.ExecZWT_Execution();
        shown = services->ShownTexts().join("|");
        const int exitCode = app.m_nRunFailed != 0 ? 101 : 100;
        app.CloseKSX();
        CWorkFolder::RemoveOwn(); // as the process's end does
        return exitCode;
    }

    // The batch run from the window on the opened job, as its view starts it, with Cancel pressed
    // at pump `cancelAt` of the progress window (0: never). The pumps the run made, and the main
    // bar's position at its end to *position.
    static int RunCancelled(CZWTApp& app, CHeadlessServices& services, int cancelAt, int* position = nullptr)
    {
        services.CancelProgressAtPump(cancelAt);
        app.ShowProgress("一括実行", "", 0, CE60_Execution::GetProgressStepCount(0, *app.GetDocument()->m_pExecution), 1);
        EXPECT_EQ(CE60_Execution(0).ExecProc(), 0) << services.ShownTexts().join("|").toStdString();
        const int pumps = static_cast<CHeadlessProgress*>(app.GetProgress())->Pumps();
        if (position)
            *position = app.GetProgress()->Position();
        // Waits on outside programs pump as long as they take, so a later run may make fewer
        // pumps than the first: a cancel due after its last one lands on the closing pump.
        EXPECT_EQ(app.CloseProgress(), cancelAt > 0 && cancelAt <= pumps + 1);
        EXPECT_TRUE(services.ShownTexts().isEmpty()) << services.ShownTexts().join("|").toStdString();
        return pumps;
    }

    // Each output is the earlier file or the whole new one, no other file or folder appeared beside
    // them, and the inputs are as they were.
    void ExpectNothingTorn(const QStringList& listingBefore)
    {
        for (const QString& path : outputs) {
            const QByteArray bytes = ReadAllBytes(path);
            EXPECT_TRUE(bytes == Earlier(path) || bytes == whole.value(path)) << path.toStdString();
        }
        EXPECT_EQ(Listing(), listingBefore);
        EXPECT_EQ(Inputs(), inputs);
    }
    QStringList Listing() const
    {
        QStringList names;
        for (const char* folder : {"usr/work", "usr/log"})
            for (const QString& name :
                 QDir(home.FilePath(folder)).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden))
                if (!name.startsWith("monthlog_") && name != "status.txt")
                    names << name;
        return names;
    }

    CPtkTestHome home;
    QString job, status;
    QStringList outputs;
    QMap<QString, QByteArray> whole;
    QMap<QString, QByteArray> inputs;
    int calls = 0;
    QString shown; // the messages of the last Run()
};
} // namespace

// A failed flush, rename and mkdir: the run fails with the file and the system's reason.
TEST_F(ExampleOutputsTest, AFailedFlushRenameOrMkdirFailsTheRunWithTheSystemsReason)
{
    const int flushes = CFileCalls::Calls(CFileCalls::kFlush);
    const int renames = CFileCalls::Calls(CFileCalls::kRename);
    ASSERT_EQ(CFileCalls::Calls(CFileCalls::kMkdir), 1); // the private work folder for the tables
    const QString sheet = home.FilePath("usr/log/出力データチェックシート.txt");
    const QString document = home.FilePath("usr/work/カタログ.ptk");
    const struct {
        CFileCalls::Kind kind;
        int n;
        int error;
        QString failed; // the output whose write fails
    } cases[] = {
        // The last flush of this process empties the status file at the run's end, the one before
        // it is the check sheet's; its last rename puts the document that the layout application
        // made in place, the one before it is the check sheet's.
        {CFileCalls::kFlush, flushes - 1, EIO, sheet},
        {CFileCalls::kRename, renames - 1, ENOSPC, sheet},
        {CFileCalls::kRename, renames, ENOSPC, document},
        {CFileCalls::kMkdir, 1, ENOSPC, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.kind));
        PutEarlierOutputs();
        const QStringList before = Listing();
        CFileCalls::Reset();
        CFileCalls::FailCall(c.kind, c.n, c.error);
        EXPECT_EQ(Run(), 101);
        const QString text = Utf16Text(status);
        if (!c.failed.isEmpty()) {
            EXPECT_EQ(text, c.failed + "\r\n" + CFileReason::Text(c.error) + "\r\n");
            EXPECT_EQ(ReadAllBytes(c.failed), Earlier(c.failed));
            EXPECT_EQ(ReadAllBytes(outputs[4]), whole.value(outputs[4])); // the tagged text was finished
        } else {
            // Found when the first table is read: the folder and the reason, before any output.
            const QString folder = home.FilePath("usr/zwt_work.") + QString::number(QCoreApplication::applicationPid());
            EXPECT_TRUE(text.contains(folder + ": " + CFileReason::Text(ENOSPC))) << text.toStdString();
            for (const QString& path : outputs)
                EXPECT_EQ(ReadAllBytes(path), Earlier(path)) << path.toStdString();
        }
        ExpectNothingTorn(before);
    }
}

// Each write-side call of the run failing in turn, as SQLite's I/O-error tests do it.
TEST_F(ExampleOutputsTest, EveryFailingWriteSideCallFailsTheRunAndTearsNothing)
{
    ASSERT_GT(calls, 40);
    for (int n = 1; n <= calls; ++n) {
        SCOPED_TRACE(n);
        PutEarlierOutputs();
        const QStringList before = Listing();
        const int error = n % 2 ? EIO : ENOSPC;
        CFileCalls::Reset();
        CFileCalls::FailCall(CFileCalls::kAny, n, error);
        EXPECT_EQ(Run(), 101);
        const QString text = Utf16Text(status);
        if (QFile::exists(status)) {
            EXPECT_TRUE(text.contains(CFileCalls::Reason(error))) << text.toStdString();
        } else {
            // The status file's own write failed: it cannot carry the reason; the run says so.
            EXPECT_TRUE(shown.contains(CStringTable::Load(1004).replace("XXXX", status))) << shown.toStdString();
        }
        ExpectNothingTorn(before);
    }
}

// A Cancel at any point of the run: the outputs finished before it are whole, the one being
// written at the cancel is dropped and its earlier file stays.
TEST_F(ExampleOutputsTest, ACancelAtAnyStepLeavesEachOutputWholeOrAsItWas)
{
    CZWTApp app(home.Path());
    CHeadlessServices* services = StartQuietApp(app);
    ASSERT_EQ(app.OpenKSX(job), 0);
    PutEarlierOutputs();
    const int pumps = RunCancelled(app, *services, 0);
    for (const QString& path : outputs)
        ASSERT_EQ(ReadAllBytes(path), whole.value(path)) << path.toStdString();
    ASSERT_GT(pumps, 40);
    QSet<QString> wholeAtCancel; // the outputs some cancel left finished
    auto cancelAt = [&](int n) {
        SCOPED_TRACE(n);
        PutEarlierOutputs();
        const QStringList before = Listing();
        int position = 0;
        RunCancelled(app, *services, n, &position);
        ExpectNothingTorn(before);
        for (const QString& path : outputs)
            if (ReadAllBytes(path) == whole.value(path))
                wholeAtCancel.insert(path);
        return position;
    };
    // Every sixth pump, and each pump around a point where the main bar moves on to the next step.
    constexpr int kStride = 6;
    int last = 1, lastPosition = cancelAt(1);
    while (last < pumps) {
        const int n = std::min(last + kStride, pumps);
        const int position = cancelAt(n);
        if (position != lastPosition)
            for (int k = last + 1; k < n; ++k)
                cancelAt(k);
        last = n;
        lastPosition = position;
    }
    // Each output was finished before some cancel and left as it was by an earlier one; the
    // document only perhaps, as its step pumps for as long as the layout stand-in works.
    wholeAtCancel.remove(outputs.last());
    EXPECT_EQ(wholeAtCancel.size(), outputs.size() - 1);
    app.CloseKSX();
    CWorkFolder::RemoveOwn();
}
