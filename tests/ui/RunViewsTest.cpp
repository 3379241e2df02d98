// What every run started from a view shares: before anything is written, the paths it will write
// are compared with the job's files and with each other, as the automatic run compares them.
#include "core/RunLocks.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "model/M0807_Intermediate.h"
#include "model/M08_Execution.h"
#include "model/M09_Initial.h"
#include "prepare/E01_CheckExportFile.h"
#include "tests/core/PtkTestHome.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"
#include "views/V11_FormView.h"
#include "views/V12_FormView.h"
#include "views/V31_FormView.h"
#include "views/V41_FormView.h"
#include "views/V61_FormView.h"
#include "views/V62_FormView.h"

#include <QDate>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTreeWidgetItem>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every file of the installation and the job by its bytes; the trace log, which the refusal
// itself writes to, is left out.
QMap<QString, QByteArray> Snapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!it.fileName().startsWith(QLatin1String("monthlog")))
            files.insert(path, ReadAllBytes(path));
    }
    return files;
}

// The job reads a copy of the example's database, so a check that fails harms no source file.
bool ReadCopiedDatabase(const QString& job, const QString& copy)
{
    return QFile::copy(ExampleInputPath(), copy) && RedirectExampleInput(job, copy);
}

struct SRun {
    const char* label; // the tree item of the view
    // Points the run's first output (and, for "another output", a second one) at a path.
    std::function<void(CZWTApp&, const QString&)> output, other;
    std::function<void(QWidget*)> start;
};

CM0807_Intermediate* ProcessedColumnsFile(CKSX& doc)
{
    for (const auto& entry : doc.m_pExecution->m_aIntermediate)
        if (entry->m_nKind == 2)
            return entry.get();
    return nullptr;
}

const SRun kRuns[] = {
    {"一括実行",
     [](CZWTApp& app, const QString& p) { app.GetDocument()->m_pExecution->m_pOutputText->m_strFName = p; },
     [](CZWTApp& app, const QString& p) { app.GetDocument()->m_pExecution->m_pOutputTable->m_strFName = p; },
     [](QWidget* v) { qobject_cast<CV62_FormView*>(v)->DoAction(); }},
    {"テスト実行",
     [](CZWTApp& app, const QString& p) { app.GetDocument()->m_pExecution->m_pTestOutputText->m_strFName = p; },
     [](CZWTApp& app, const QString& p) { ProcessedColumnsFile(*app.GetDocument())->m_strFName = p; },
     [](QWidget* v) { qobject_cast<CV61_FormView*>(v)->DoAction(); }},
    {"サンプル作成",
     [](CZWTApp& app, const QString& p) { app.GetDocument()->m_pInitial->m_SampleText.SetValue(p); },
     [](CZWTApp& app, const QString& p) { app.GetDocument()->m_pInitial->m_FrequencyTable.SetValue(p); },
     [](QWidget* v) { qobject_cast<CV11_FormView*>(v)->DoAction(); }},
    {"スタイル文自動生成",
     [](CZWTApp& app, const QString& p) { app.GetINI()->SetText(CZWTINI::kK7ExportTextFName, p); }, nullptr,
     [](QWidget* v) { qobject_cast<CV12_FormView*>(v)->DoAction(); }},
    {"行抽出",
     [](CZWTApp& app, const QString& p) { app.GetINI()->SetText(CZWTINI::kExeShowFilesExtractedRecFname1, p); },
     nullptr, [](QWidget* v) { qobject_cast<CV31_FormView*>(v)->ExecUnitTest(); }},
    {"ソート",
     [](CZWTApp& app, const QString& p) { app.GetINI()->SetText(CZWTINI::kExeShowFilesSortedRecFname2, p); },
     [](CZWTApp& app, const QString& p) { app.GetINI()->SetText(CZWTINI::kExeShowFilesSortedRecFname1, p); },
     [](QWidget* v) { qobject_cast<CV41_FormView*>(v)->ExecUnitTest(); }},
};

// A sample document of its own, so the sample creation asks nothing before its checks and would
// go on to write its files.
void UseOwnSampleDocument(CUiTestApp& ui)
{
    const QString sample = ui.Home().FilePath("usr/work/サンプル.ptk");
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZWT_SOURCE_DIR "/examples/catalogue_template.ptk"), sample));
    QFile::setPermissions(sample, QFile::ReadOwner | QFile::WriteOwner);
    ui.App().GetDocument()->m_pFileProcess->m_pSampleDoc->SetFromView({sample, QStringLiteral("本文"), {}});
}

// Starts the run from its view and answers its box: the box's text. The run must leave every file
// of the installation and the job as it was.
QString TextOfTheRefusal(CUiTestApp& ui, const SRun& run)
{
    const auto found = ui.Tree()->findItems(QString::fromUtf8(run.label), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return QStringLiteral("no view");
    ui.Click(found.front());
    QWidget* view = ui.Frame()->GetFormView();
    const QMap<QString, QByteArray> before = Snapshot(ui.Home().Path());
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    run.start(view);
    EXPECT_TRUE(Snapshot(ui.Home().Path()) == before);
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    return shown;
}

// Another process that holds the lock of an output as a run of this program holds it: its
// process id is the lock file's first line.
class CLockHolder {
public:
    explicit CLockHolder(const QString& lockPath)
    {
        m_process.start(QStringLiteral("perl"),
                        {QStringLiteral("-MFcntl=:flock"), QStringLiteral("-e"),
                         QStringLiteral("open(my $f, '>', $ARGV[0]) or die; print $f \"$$\\n\"; close $f;"
                                        "open($f, '<', $ARGV[0]) or die; flock($f, LOCK_EX) or die;"
                                        "$| = 1; print \"locked\\n\"; <STDIN>;"),
                         lockPath});
        m_held = m_process.waitForReadyRead(10000) && m_process.readLine() == "locked\n";
    }
    ~CLockHolder()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(5000);
    }
    bool IsHolding() const { return m_held; }
    qint64 Pid() const { return m_process.processId(); }

private:
    QProcess m_process;
    bool m_held = false;
};

} // namespace

TEST(RunViews, AnOutputOnAnInputTheStyleSheetOrAnotherOutputIsRefusedBeforeAnythingIsWritten)
{
    CV41_FormView::SetSortTestOption(true); // the sort test writes its row-extraction file too
    // Runs that went ahead would reach the layout stand-in.
    CPtkTestHome ptk;
    qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7");
    for (const SRun& run : kRuns) {
        // The installation's own files (the settings, a script under sys/, the trace log) are the
        // run's inputs too.
        for (const char* target : {"input", "sheet", "other", "settings", "script", "log"}) {
            if (QByteArray(target) == "other" && !run.other)
                continue;
            SCOPED_TRACE(std::string(run.label) + " / " + target);
            CDialogRunner::Reset();
            CUiTestApp ui;
            const QString job = ui.WriteExampleJob();
            const QString input = ui.Home().FilePath("usr/work/products.csv");
            ASSERT_TRUE(ReadCopiedDatabase(job, input));
            ASSERT_TRUE(ui.Start({job}));
            CZWTApp& app = ui.App();
            UseOwnSampleDocument(ui);

            const QMap<QByteArray, QString> targets = {
                {"input", input},
                {"sheet", job},
                {"settings", ui.Home().FilePath("zwt.ini")},
                {"script", ui.Home().FilePath("sys/ext_exe/k7_cntrl.vbs")},
                {"log", ui.Home().FilePath(QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month()))},
            };
            QString path = targets.value(target);
            if (QByteArray(target) == "other") {
                path = ui.Home().FilePath("usr/work/earlier.txt");
                ASSERT_TRUE(WriteAllBytes(path, "an earlier output"));
                run.other(app, path);
            }
            run.output(app, path);
            const QString shown = TextOfTheRefusal(ui, run);
            EXPECT_TRUE(shown.startsWith(QStringLiteral("下記の2つのファイルが同じファイルです。"))) << shown.toStdString();
            EXPECT_TRUE(shown.contains(path)) << shown.toStdString();
        }
    }
    qunsetenv("ZWT_PTK7");
}

// Another process holds the lock of one output: every run from a view is refused at once with
// 1006 naming that process, writes nothing (no lock file of its own is left) and logs why.
TEST(RunViews, ARunIsRefusedWhileAnotherProcessHoldsTheLockOfAnOutput)
{
    CV41_FormView::SetSortTestOption(true); // the sort test locks its row-extraction file first
    CPtkTestHome ptk;
    qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7");
    for (const SRun& run : kRuns) {
        SCOPED_TRACE(run.label);
        CDialogRunner::Reset();
        CUiTestApp ui;
        ASSERT_TRUE(ui.Start({ui.WriteExampleJob()}));
        UseOwnSampleDocument(ui);
        const QString path = ui.Home().FilePath("usr/work/held.txt");
        run.output(ui.App(), path);
        CLockHolder holder(CRunLocks::LockPath(path));
        ASSERT_TRUE(holder.IsHolding());
        EXPECT_EQ(TextOfTheRefusal(ui, run),
                  CStringTable::Load(1006).replace("\r\n", "\n").replace("XXXX", path).replace("YYYY", QString::number(holder.Pid())));
        EXPECT_TRUE(ReadUtf16Text(CTraceLog::CurrentFile()).contains("CFileOwnerCheck [ERROR] " + path));
    }
    qunsetenv("ZWT_PTK7");
}

// Every run from a view that tries its outputs first (一括実行, テスト実行, サンプル作成,
// スタイル文自動生成) tries them only once it holds their locks, so that the try of a new name
// never meets another run's file there. The job's input is gone, so each run stops after its try.
TEST(RunViews, ARunTriesItsOutputsOnlyUnderTheirLocks)
{
    CPtkTestHome ptk;
    qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7");
    for (const SRun& run : kRuns) {
        const QByteArray label(run.label);
        if (label == "行抽出" || label == "ソート")
            continue; // no try of their files
        SCOPED_TRACE(run.label);
        CDialogRunner::Reset();
        CUiTestApp ui;
        const QString job = ui.WriteExampleJob();
        const QString input = ui.Home().FilePath("usr/work/products.csv");
        ASSERT_TRUE(ReadCopiedDatabase(job, input));
        ASSERT_TRUE(ui.Start({job}));
        UseOwnSampleDocument(ui);
        const QString path = ui.Home().FilePath("usr/work/tried.txt");
        run.output(ui.App(), path);
        ASSERT_TRUE(QFile::remove(input));
        const auto found = ui.Tree()->findItems(QString::fromUtf8(run.label), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty());
        ui.Click(found.front());
        QStringList tried, unlocked;
        CE01_CheckExportFile::BeforeProbeRemoves([&](const QString& p) {
            tried << p;
            if (!CRunLocks::IsHeldHere(CRunLocks::LockPath(p)))
                unlocked << p;
        });
        for (int box = 0; box < 3; ++box)
            Script::Answer(MessageAnswer::kOk);
        run.start(ui.Frame()->GetFormView());
        CE01_CheckExportFile::BeforeProbeRemoves({});
        EXPECT_TRUE(tried.contains(path)) << tried.join(" | ").toStdString();
        EXPECT_TRUE(unlocked.isEmpty()) << unlocked.join(" | ").toStdString();
        EXPECT_FALSE(QFile::exists(path));
    }
    qunsetenv("ZWT_PTK7");
}
