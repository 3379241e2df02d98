#include "core/RunFileCheck.h"
#include "core/FileOwnerCheck.h"
#include "core/HeadlessServices.h"
#include "core/RunLocks.h"
#include "core/StringTable.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "model/M0104_KSXAutoDoc.h"
#include "model/M0104_SampleDoc.h"
#include "model/M0807_Intermediate.h"
#include "model/M08_Execution.h"
#include "platform/FileCalls.h"
#include "platform/FileWriter.h"
#include "platform/LockFile.h"
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Services for `app` that record its boxes instead of showing them, with an empty document open.
CHeadlessServices& QuietServices(CZWTApp& app)
{
    auto services = std::make_unique<CHeadlessServices>();
    services->SetQuiet(true);
    CHeadlessServices& shown = *services;
    app.SetServices(std::move(services));
    app.ResetDocument();
    return shown;
}
} // namespace

TEST(RunFileCheck, PathsAreTheSameFileWhereverTheyLead)
{
    QTemporaryDir dir;
    const QString d = dir.path() + "/";
    ASSERT_TRUE(WriteAllBytes(d + "in.csv", "x"));
    ASSERT_TRUE(WriteAllBytes(d + "other.csv", "x"));
    ASSERT_TRUE(QDir().mkpath(d + "sub"));
    ASSERT_TRUE(QFile::link(d + "in.csv", d + "link.csv"));
    ASSERT_TRUE(QFile::link(d + "sub", d + "sublink"));
    ASSERT_EQ(::link(QFile::encodeName(d + "in.csv").constData(), QFile::encodeName(d + "hard.csv").constData()), 0);
    ASSERT_TRUE(QFile::link(d + "sub/new.txt", d + "dangling.txt"));
    const struct {
        const char* a;
        const char* b;
        bool same;
    } cases[] = {
        {"in.csv", "in.csv", true},
        {"in.csv", "sub/../in.csv", true},
        {"in.csv", "link.csv", true},             // a symbolic link
        {"in.csv", "hard.csv", true},             // a hard link
        {"in.csv", "other.csv", false},
        {"sub/new.txt", "sublink/new.txt", true}, // not there yet, through a linked folder
        {"sub/new.txt", "dangling.txt", true},    // a link to a file that the run would create
        {"sub/new.txt", "sub/New.txt", false},
        {"in.csv", "sub/in.csv", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CRunFileCheck::SameFile(d + c.a, d + c.b), c.same) << c.a << " " << c.b;

    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "fifo").constData(), 0600), 0);
    EXPECT_TRUE(CRunFileCheck::IsOtherThanRegularFile(d + "fifo"));
    EXPECT_TRUE(CRunFileCheck::IsOtherThanRegularFile(d + "sub"));
    EXPECT_TRUE(CRunFileCheck::IsOtherThanRegularFile("/dev/null"));
    EXPECT_FALSE(CRunFileCheck::IsOtherThanRegularFile(d + "link.csv"));
    EXPECT_FALSE(CRunFileCheck::IsOtherThanRegularFile(d + "missing.txt"));
}

// The installation's own files are inputs of every run: an output on the settings file, on a file
// under the system folder (however the path reaches it, and also where its folder is still to be
// made), on the layout application (its control script, or the program itself through any link),
// on a manual or a file of the manuals' folder, on a month's trace log or on the status file is
// refused, naming both files; a name in one of these folders that is not there yet is named with
// the folder it would be made in.
TEST(RunFileCheck, TheInstallationsOwnFilesAreRefusedAsOutputs)
{
    CTestHome home;
    ScopedEnv env;
    env.Unset("ZWT_PTK7");
    const QString h = home.Path();
    const QString real = QFileInfo(h).canonicalFilePath() + "/";
    ASSERT_TRUE(QFile::link(h + "sys", h + "syslink"));
    ASSERT_TRUE(QFile::link(h + "sys/ext_exe/k7_cntrl.vbs", h + "script.lnk"));
    // The layout application as scripts/demo installs it: a link into the build.
    ASSERT_TRUE(QFile::link(QStringLiteral(ZWT_BUILD_DIR "/ptk7"), h + "ptk7"));
    ASSERT_TRUE(QFile::link(h + "ptk7", h + "usr/work/ptk7.lnk"));
    ASSERT_TRUE(QDir().mkpath(h + "説明書/images"));
    ASSERT_TRUE(WriteAllBytes(h + "説明書/ZWTユーザーズガイド.html", "<html>guide</html>"));
    CZWTApp app(h);
    CHeadlessServices& shown = QuietServices(app);
    app.m_strStatusFile = h + "st.txt";
    const QString month = QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month() % 12 + 1);
    const struct {
        QString output; // relative: from the program folder
        QString other;  // the file named beside the output; empty: not refused
    } cases[] = {
        {"zwt.ini", "設定ファイル：" + h + "zwt.ini"},
        {"sys/ext_exe/k7_cntrl.vbs", "レイアウトソフトのプログラム：" + h + "sys/ext_exe/k7_cntrl.vbs"},
        {"sys/ext_exe/new/folder/out.txt", "システムフォルダ：" + real + "sys"}, // no file there yet: the folder
        {h + "syslink/table/new/out.txt", "システムフォルダ：" + real + "sys"},
        {"sys/table/ソート用/総画数.txt", "システムフォルダのファイル：" + real + "sys/table/ソート用/総画数.txt"},
        {"script.lnk", "レイアウトソフトのプログラム：" + h + "sys/ext_exe/k7_cntrl.vbs"},
        {"ptk7", "レイアウトソフトのプログラム：" + h + "ptk7"},
        {"usr/work/ptk7.lnk", "レイアウトソフトのプログラム：" + h + "ptk7"},
        {ZWT_BUILD_DIR "/ptk7", "レイアウトソフトのプログラム：" + h + "ptk7"},
        {"説明書/ZWTユーザーズガイド.html", "ユーザーズガイド：" + h + "説明書/ZWTユーザーズガイド.html"},
        {"説明書/ZWTリファレンス.html", "リファレンス：" + h + "説明書/ZWTリファレンス.html"}, // missing, still the manual's place
        {"説明書/images/new.png", "マニュアルのフォルダ：" + real + "説明書"},
        {month, "ログファイル：" + h + month},
        {"st.txt", "ステータスファイル：" + h + "st.txt"},
        {"sys.txt", {}},
        {"usr/work/sys/out.txt", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        app.GetDocument()->m_pExecution->m_pOutputText->m_nOutput = 1;
        app.GetDocument()->m_pExecution->m_pOutputText->m_strFName = c.output;
        const qsizetype before = shown.ShownTexts().size();
        const int result = CRunFileCheck(app).CheckOutputs();
        if (c.other.isEmpty()) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(shown.ShownTexts().size(), before);
            continue;
        }
        EXPECT_EQ(result, 1);
        ASSERT_EQ(shown.ShownTexts().size(), before + 1);
        const QString output = "タグ付きテキスト：" + (c.output.startsWith('/') ? c.output : h + c.output);
        EXPECT_EQ(shown.ShownTexts().last(), CStringTable::Load(1005).replace("XXXX", output).replace("YYYY", c.other));
    }
    // The status file is compared with them too.
    EXPECT_EQ(CRunFileCheck(app).CheckStatusFile(h + "zwt.ini"), 1);
    EXPECT_EQ(CRunFileCheck(app).CheckStatusFile(h + "syslink/ext_exe/st.txt"), 1);
    EXPECT_EQ(CRunFileCheck(app).CheckStatusFile(h + "説明書/st.txt"), 1);

    // A manual the settings put among the user's files is refused alone, never its folder.
    app.GetINI()->SetText(CZWTINI::kHelpGuide, h + "usr/work/guide.html");
    for (const auto& [output, refused] : {std::pair{"usr/work/guide.html", 1}, std::pair{"usr/work/out.txt", 0}}) {
        app.GetDocument()->m_pExecution->m_pOutputText->m_strFName = output;
        EXPECT_EQ(CRunFileCheck(app).CheckOutputs(), refused) << output;
    }
}

// Runs and windows ask one check: an output that another window shows as its style sheet, under
// any spelling (a link to it, a linked folder, a ".." after a link), or whose lock another run
// holds, is refused before anything is written, naming the output as the run spells it.
TEST(RunFileCheck, AnOutputThatAnotherWindowShowsOrAnotherRunHoldsIsRefused)
{
    CTestHome home;
    const QString h = home.Path();
    const QString work = h + "usr/work/";
    ASSERT_TRUE(WriteAllBytes(work + "catalogue.ksx", "window A's style sheet"));
    ASSERT_TRUE(QFile::link(work + "catalogue.ksx", work + "alias.ksx"));
    ASSERT_TRUE(QFile::link(work, h + "usr/shelf"));
    CZWTApp app(h);
    CHeadlessServices& shown = QuietServices(app);
    shown.SetFilesShownElsewhere({work + "catalogue.ksx"});
    CLockFile held(work + "held.tsv.lock"); // as a running run holds it
    ASSERT_EQ(held.TryLock(), CLockFile::kLocked);
    const QString byRun = CStringTable::Load(1006).replace("YYYY", QString::number(QCoreApplication::applicationPid()));
    const struct {
        QString output; // relative: from the program folder
        QString message;
    } cases[] = {
        {"usr/work/catalogue.ksx", CStringTable::Load(1012)},
        {"usr/work/alias.ksx", CStringTable::Load(1012)},
        {"usr/shelf/catalogue.ksx", CStringTable::Load(1012)},
        {"usr/shelf/../work/catalogue.ksx", CStringTable::Load(1012)},
        {"usr/shelf/held.tsv", byRun},
        {"usr/work/free.tsv", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output.toStdString());
        app.GetDocument()->m_pExecution->m_pOutputTable->m_nOutput = 1;
        app.GetDocument()->m_pExecution->m_pOutputTable->m_strFName = c.output;
        const qsizetype before = shown.ShownTexts().size();
        if (c.message.isEmpty()) {
            EXPECT_EQ(CRunFileCheck(app).CheckOutputs(), 0);
            EXPECT_EQ(shown.ShownTexts().size(), before);
            continue;
        }
        EXPECT_EQ(CRunFileCheck(app).CheckOutputs(), 1);
        ASSERT_EQ(shown.ShownTexts().size(), before + 1);
        EXPECT_EQ(shown.ShownTexts().last(), QString(c.message).replace("XXXX", h + c.output));
    }
    EXPECT_EQ(ReadAllBytes(work + "catalogue.ksx"), "window A's style sheet");
    EXPECT_EQ(QDir(work).entryList({"*.lock"}, QDir::Files | QDir::Hidden), QStringList{"held.tsv.lock"});
}

// Every write asks the owners of the file it replaces, whatever list names it: a writer that
// claimed nothing (a whole file, a text, a file another writer made) is refused where another
// window shows the file or another run holds its lock, under any spelling, with the refusal as its
// reason, no box and nothing written. A file without an owner, and one whose lock this process's
// own run holds, are written, and no lock of the writes stays behind.
TEST(RunFileCheck, AWriterThatClaimedNothingIsRefusedWhereAnotherOwnsTheFile)
{
    CTestHome home;
    const QString h = home.Path();
    const QString work = QFileInfo(h + "usr/work").canonicalFilePath() + "/";
    ASSERT_TRUE(WriteAllBytes(work + "catalogue.ksx", "window A's style sheet"));
    ASSERT_TRUE(WriteAllBytes(work + "held.tsv", "the other run's output"));
    ASSERT_TRUE(QFile::link(work + "catalogue.ksx", work + "alias.ksx"));
    ASSERT_TRUE(QFile::link(work, h + "usr/shelf"));
    CZWTApp app(h);
    CHeadlessServices& shown = QuietServices(app);
    shown.SetFilesShownElsewhere({work + "catalogue.ksx"});
    CLockFile otherRun(work + "held.tsv.lock");
    ASSERT_EQ(otherRun.TryLock(), CLockFile::kLocked);
    const QString byWindow = CStringTable::Load(1012).replace("XXXX", work + "catalogue.ksx");
    const QString byRun = CStringTable::Load(1006)
                              .replace("XXXX", work + "held.tsv")
                              .replace("YYYY", QString::number(QCoreApplication::applicationPid()));
    using Writer = std::function<int(const QString& path, QString* why)>;
    const Writer whole = [](const QString& path, QString* why) { return CFileWriter::WriteWhole(path, "new", why); };
    const Writer text = [](const QString& path, QString* why) { return CUtf16TextFile::WriteWhole(path, u"new", why); };
    const Writer madeElsewhere = [&](const QString& path, QString* why) {
        const bool made = WriteAllBytes(work + "made", "new");
        return made ? CFileWriter::PutInPlace(work + "made", path, why) : 1;
    };
    const struct {
        const char* what;
        QString path;
        const Writer& write;
        QString refusal;
    } cases[] = {
        {"shown", work + "catalogue.ksx", whole, byWindow},
        {"shown through a link", work + "alias.ksx", text, byWindow},
        {"shown through a linked folder and ..", h + "usr/shelf/../work/catalogue.ksx", madeElsewhere, byWindow},
        {"held through a linked folder", h + "usr/shelf/held.tsv", whole, byRun},
        {"held", work + "held.tsv", madeElsewhere, byRun},
    };
    const qsizetype boxes = shown.ShownTexts().size();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString why;
        EXPECT_EQ(c.write(c.path, &why), 1);
        EXPECT_EQ(why, c.refusal);
    }
    EXPECT_EQ(shown.ShownTexts().size(), boxes);
    EXPECT_EQ(ReadAllBytes(work + "catalogue.ksx"), "window A's style sheet");
    EXPECT_EQ(ReadAllBytes(work + "held.tsv"), "the other run's output");

    const QString mine = work + "mine.tsv";
    auto lock = std::make_unique<CLockFile>(CRunLocks::LockPath(mine));
    ASSERT_EQ(lock->TryLock(), CLockFile::kLocked);
    const CRunLocks::Held ownRun = CRunLocks::Hold(CRunLocks::LockPath(mine), std::move(lock));
    for (const QString& path : {work + "free.tsv", mine}) {
        SCOPED_TRACE(path.toStdString());
        QString why;
        EXPECT_EQ(whole(path, &why), 0) << why.toStdString();
        EXPECT_EQ(ReadAllBytes(path), "new");
    }
    EXPECT_EQ(QDir(work).entryList({"*.lock"}, QDir::Files | QDir::Hidden), (QStringList{"held.tsv.lock", "mine.tsv.lock"}));
}

// What stands at a file's lock name and is no lock file stops every writer as it stops a run's
// output, named as message 1011 names it (the file, what stands there, the lock's path): a write
// gets it as its reason, a save in its box. A lock file that this account may not open is named
// with the system's reason under the lock file's name. Nothing is written, and what stands at the
// lock's name stays.
TEST(RunFileCheck, WhatStandsAtALockNameIsNamedByEveryWriterAsARunNamesIt)
{
    CTestHome home;
    const QString work = QFileInfo(home.FilePath("usr/work")).canonicalFilePath() + "/";
    CZWTApp app(home.Path());
    CHeadlessServices& shown = QuietServices(app);
    ASSERT_TRUE(QDir().mkpath(work + "folder.tsv.lock"));
    ASSERT_TRUE(QFile::link(work + "nowhere/gone", work + "dangling.tsv.lock"));
    ASSERT_TRUE(WriteAllBytes(work + "theirs.tsv.lock", "4711\nzwt\nhost\n"));
    ASSERT_TRUE(MakeUnreadable(work + "theirs.tsv.lock"));
    const auto inTheWay = [](const QString& file, const QString& what) {
        return CStringTable::Load(1011).replace("XXXX", file).replace("YYYY", what).replace("ZZZZ", file + ".lock");
    };
    const struct {
        QString file;
        QString refusal;
    } cases[] = {
        {work + "folder.tsv", inTheWay(work + "folder.tsv", QStringLiteral("フォルダ"))},
        {work + "dangling.tsv", inTheWay(work + "dangling.tsv", QStringLiteral("リンク先のないシンボリックリンク"))},
        {work + "theirs.tsv",
         CStringTable::Load(276).replace("XXXX", work + "theirs.tsv.lock\r\n" + CFileCalls::Reason(EACCES))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        RunBoundByFileModes([&] {
            QString why;
            EXPECT_EQ(CFileWriter::WriteWhole(c.file, "new", &why), 1);
            EXPECT_EQ(why, c.refusal);
            CFileOwnerCheck save(app, CFileOwnerCheck::Writer::kSave);
            EXPECT_EQ(CRunFileCheck::CheckSaveTarget(app, c.file, false, save), 1);
            EXPECT_EQ(shown.ShownTexts().value(shown.ShownTexts().size() - 1), c.refusal);
            return 0;
        });
        EXPECT_FALSE(QFile::exists(c.file));
    }
    EXPECT_TRUE(QFileInfo(work + "folder.tsv.lock").isDir());
    EXPECT_TRUE(QFileInfo(work + "dangling.tsv.lock").isSymLink());
    EXPECT_EQ(QFileInfo(work + "theirs.tsv.lock").size(), 14);
}

// The sample creation rewrites its sample document in place, so the document is its output: a
// run that holds the document refuses the sample creation (1006), the sample creation's locks meet
// a run that starts later, and the document is no input colliding with itself, also where the
// automatic statements' document is the same file.
TEST(RunFileCheck, TheSampleDocumentIsTheSampleCreationsOutput)
{
    CTestHome home;
    const QString h = home.Path();
    const QString sample = h + "usr/work/out.ptk";
    ASSERT_TRUE(WriteAllBytes(sample, "the run's document"));
    CZWTApp app(h);
    CHeadlessServices& shown = QuietServices(app);
    CM01_FileProcess& fp = *app.GetDocument()->m_pFileProcess;
    fp.m_pSampleDoc->m_strFName = "usr/work/out.ptk"; // from the program folder, as the sample run writes it
    fp.m_pKSXAutoDoc->m_strFName = sample;
    // The sample document chosen as a template too: the sample creation reads no template.
    app.GetDocument()->m_pExecution->m_pTestTemplateDoc->m_strFName = sample;
    EXPECT_EQ(CRunFileCheck(app, CRunFileCheck::Run::kSample).CheckOutputs(), 0);
    EXPECT_TRUE(shown.ShownTexts().isEmpty());
    {
        CLockFile run(sample + ".lock");
        ASSERT_EQ(run.TryLock(), CLockFile::kLocked);
        EXPECT_EQ(CRunFileCheck(app, CRunFileCheck::Run::kSample).CheckOutputs(), 1);
        ASSERT_FALSE(shown.ShownTexts().isEmpty());
        EXPECT_EQ(shown.ShownTexts().last(), CStringTable::Load(1006)
                                                 .replace("XXXX", sample)
                                                 .replace("YYYY", QString::number(QCoreApplication::applicationPid())));
    }
    const CRunFileCheck files(app, CRunFileCheck::Run::kSample);
    CRunLocks locks;
    ASSERT_EQ(locks.Lock(files), 0);
    EXPECT_EQ(CLockFile(sample + ".lock").IsHeld(), true);
    EXPECT_EQ(ReadAllBytes(sample), "the run's document");
}

// An output or intermediate name that holds a control character (a TAB, a line break, any other
// C0 control, DEL) is refused before anything is written, naming the file with the character
// shown as its picture; a full-width blank is an ordinary character.
TEST(RunFileCheck, ANameWithAControlCharacterIsRefused)
{
    CTestHome home;
    const QString h = home.Path();
    CZWTApp app(h);
    CHeadlessServices& shown = QuietServices(app);
    CM08_Execution& ex = *app.GetDocument()->m_pExecution;
    const struct {
        const char* what;
        QString name;
        QString shownName; // empty: taken
        bool intermediate;
    } cases[] = {
        {"TAB", "y.ptk\t", QStringLiteral("y.ptk\u2409"), false},
        {"LF", "a\nb.txt", QStringLiteral("a\u240Ab.txt"), false},
        {"CR", "a\rb.txt", QStringLiteral("a\u240Db.txt"), false},
        {"SOH", QString("a") + QChar(1) + "b.txt", QStringLiteral("a\u2401b.txt"), false},
        {"DEL", QString("a") + QChar(0x7F) + ".txt", QStringLiteral("a\u2421.txt"), false},
        {"TAB in an intermediate name", "sel\t.tsv", QStringLiteral("sel\u2409.tsv"), true},
        {"full-width blank", QStringLiteral("y\u3000.txt"), {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ex.m_pOutputText->m_nOutput = 1;
        ex.m_pOutputText->m_strFName = c.intermediate ? "out.txt" : c.name;
        for (const auto& entry : ex.m_aIntermediate) {
            entry->m_nOutput = c.intermediate && entry->m_nKind == 0 ? 1 : 0;
            entry->m_strFName = c.name;
        }
        const qsizetype before = shown.ShownTexts().size();
        if (c.shownName.isEmpty()) {
            EXPECT_EQ(CRunFileCheck(app).CheckOutputs(), 0);
            continue;
        }
        EXPECT_EQ(CRunFileCheck(app).CheckOutputs(), 1);
        ASSERT_EQ(shown.ShownTexts().size(), before + 1);
        const QString role = c.intermediate ? "行抽出後の中間ファイル" : "タグ付きテキスト";
        EXPECT_EQ(shown.ShownTexts().last(), CStringTable::Load(1013).replace("XXXX", role + "：" + h + c.shownName));
    }
}
