#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "platform/FileReason.h"
#include "platform/FolderMark.h"
#include "platform/LockFile.h"
#include "platform/Utf16TextFile.h"
#include "tests/core/PtkTestHome.h"
#include "tests/prepare/BackupFixture.h"

#include <QSet>
#include <cerrno>
#include <filesystem>
#include <unistd.h>

namespace {
struct E01_Backup : CBackupFixture {
    QString deep; // a system table whose path holds the system folder's path once more
    QDateTime time = QDateTime(QDate(2023, 11, 4), QTime(8, 5, 9));

    // Files inside and outside the installation, named by the saved style sheet.
    void MakeJob()
    {
        deep = home + "/sys/table" + home + "/sys/deep.rep";
        Make(home + "/sys/table/s.rep", "sys table");
        Make(deep, "deep");
        Make(home + "/sys/ext_exe/tool.sh", "#!/bin/sh\n");
        Make(home + "/usr/table/u.rep", "usr table");
        ASSERT_TRUE(QFile::link("u.rep", home + "/usr/table/link.rep"));
        Make(home + "/usr/work/in.csv", "in");
        Make(home + "/sysx/x.rep", "not below sys");
        for (const char* name : {"sample.ptk", "sample.txt", "t.rep", "tmpl.ptk", "out.csv", "out.txt", "i0.tsv"})
            Make(data + "/" + name, QByteArray("data ") + name);
        Make(data + "/a.csv", "a", time);
        ASSERT_TRUE(QFile::setPermissions(data + "/a.csv", QFileDevice::ReadOwner | QFileDevice::ReadGroup)); // read-only

        AddInput(QString(data + "/a.csv").replace('/', '\\'));
        AddInput(home + "/usr/work/in.csv");
        AddInput(data + "/a.csv"); // the same file once more
        CM01_FileProcess& files = *Doc().m_pFileProcess;
        files.m_pSampleDoc->m_strFName = data + "/sample.ptk";
        files.m_pKSXAutoDoc->m_strFName.clear();
        Doc().m_pInitial->m_SampleText.SetValue(data + "/sample.txt");
        AddTable(data + "/t.rep");
        AddTable(home + "/usr/table/u.rep");
        AddSortTable(home + "/sys/table/s.rep");
        AddSortTable(deep);
        AddSortTable(home + "/sysx/x.rep");
        CM08_Execution& ex = *Doc().m_pExecution;
        ex.m_pTemplateDoc->m_strFName = data + "/tmpl.ptk";
        ex.m_pOutputTable->m_strFName = data + "/out.csv";
        ex.m_pOutputText->m_strFName = data + "/out.txt";
        ex.m_pOutputDoc->m_strFName = data + "/missing.ptk";
        for (auto& entry : ex.m_aIntermediate)
            entry->m_strFName.clear();
        ex.m_aIntermediate[0]->m_strFName = data + "/i0.tsv";
        ex.m_aIntermediate[1]->m_strFName = data + "/other/"; // names a folder: not collected
        ex.m_aIntermediate[2]->m_strFName = data + "/..";
        ex.m_pTestTemplateDoc->m_strFName = data + "/tmpl.ptk";
        ex.m_pTestOutputText->m_strFName = home + "/usr/work/test.txt"; // not written yet
        // The private working folder of a running program, holding a decrypted table.
        Make(home + "/usr/zwt_work.12345/table.txt", "plain text");
        ASSERT_EQ(CFolderMark::Write(home + "/usr/zwt_work.12345", {}, true), 0);
        // The folder in which a killed run's layout application made its document.
        Make(home + "/usr/work/.zwt_staging.12345.AbC123/out.ptk", "a killed run's document");
        ASSERT_EQ(CFolderMark::Write(home + "/usr/work/.zwt_staging.12345.AbC123", {"out.ptk"}, false), 0);
        // Folders of the user's own that are only named like those.
        Make(home + "/usr/zwt_work.23456/notes.txt", "the user's notes");
        Make(home + "/usr/work/.zwt_staging.12345.keepme/notes.txt", "the user's notes");
        Save();
    }

    // Every file name of a style sheet, in the order of the collection.
    static QStringList Names(const QString& path)
    {
        CKSX doc(path);
        EXPECT_EQ(doc.Open(), CKSX::kOpened);
        QStringList names;
        for (const SBackupReference& ref : CE01_Backup::ListReferences(doc))
            names << ref.path;
        return names;
    }
};

TEST_F(E01_Backup, CollectsTheSavedJobIntoTheChosenFolder)
{
    MakeJob();
    const QByteArray original = ReadAllBytes(ksx);
    // An unsaved edit is not collected: the job is the style sheet as saved.
    Doc().m_pFileProcess->m_pOrgDB->AddOrder(data + "/unsaved.csv");

    app.Boxes().ScriptFolders({chosen + "/"});
    CE01_Backup backup;
    ASSERT_EQ(backup.SelectFolder(), 0);
    EXPECT_EQ(app.Boxes().LastStartFolder(), home);
    EXPECT_EQ(backup.GetFolder(), chosen);
    ASSERT_EQ(backup.ExecProc(), 0);
    EXPECT_FALSE(backup.IsCancelled());
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join('\n').toStdString(); // nothing to overwrite: no question

    const QString job = chosen + "/job";
    // Every name in the installation points into the collection: at a file's copy in the job,
    // else at its place in the collected folders (an output not written yet, a table of the
    // system folder, the folders of the initial settings). Other names outside stay.
    const QStringList names = Names(chosen + "/job.ksx");
    EXPECT_EQ(names.mid(0, 20),
              QStringList({job + "/db/a.csv", job + "/db/in.csv", job + "/db/a.csv", job + "/sample/sample.ptk", "",
                           job + "/sample/sample.txt", job + "/table/t.rep", job + "/table/u.rep",
                           chosen + "/sys/table/s.rep", chosen + "/sys/table" + home + "/sys/deep.rep",
                           job + "/table/sort/x.rep", job + "/template/tmpl.ptk", job + "/out.csv", job + "/out.txt",
                           data + "/missing.ptk", job + "/work/i0.tsv", data + "/other/", data + "/..",
                           data + "/tmpl.ptk", chosen + "/usr/work/test.txt"}));
    for (const QString& name : names)
        EXPECT_FALSE(name.startsWith(home + "/sys") || name.startsWith(home + "/usr")) << name.toStdString();
    CKSX collected(chosen + "/job.ksx");
    ASSERT_EQ(collected.Open(), CKSX::kOpened);
    EXPECT_EQ(collected.m_pInitial->m_FolderDefinition.m_UsrFolder.GetValue(), chosen + "/usr");
    EXPECT_EQ(ReadAllBytes(ksx), original);

    // The installation folders under their settings' names, links as links.
    EXPECT_EQ(ReadAllBytes(chosen + "/sys/table/s.rep"), "sys table");
    EXPECT_EQ(ReadAllBytes(chosen + "/sys/ext_exe/tool.sh"), "#!/bin/sh\n");
    EXPECT_EQ(ReadAllBytes(chosen + "/usr/table/u.rep"), "usr table");
    EXPECT_TRUE(QFileInfo(chosen + "/usr/table/link.rep").isSymLink());
    EXPECT_EQ(std::filesystem::read_symlink(QFile::encodeName(chosen + "/usr/table/link.rep").toStdString()), "u.rep");
    // The referenced files: below usr copied too, system tables only in the system copy.
    EXPECT_EQ(ReadAllBytes(job + "/db/a.csv"), "a");
    EXPECT_EQ(QFileInfo(job + "/db/a.csv").lastModified(), time);
    EXPECT_EQ(ReadAllBytes(job + "/db/in.csv"), "in");
    EXPECT_EQ(ReadAllBytes(job + "/table/u.rep"), "usr table");
    EXPECT_FALSE(QFile::exists(job + "/table/sort/s.rep"));
    EXPECT_FALSE(QFile::exists(job + "/table/sort/deep.rep"));
    EXPECT_EQ(ReadAllBytes(job + "/table/sort/x.rep"), "not below sys");
    EXPECT_FALSE(QFile::exists(job + "/db/unsaved.csv"));
    EXPECT_FALSE(QFile::exists(job + "/test"));
    EXPECT_EQ(QDir(job + "/work").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"i0.tsv"});
    EXPECT_TRUE(QFileInfo(job + "/sample").isDir());
    EXPECT_FALSE(QFileInfo::exists(chosen + "/usr/zwt_work.12345"));
    EXPECT_FALSE(QFileInfo::exists(chosen + "/usr/work/.zwt_staging.12345.AbC123"));
    EXPECT_EQ(ReadAllBytes(chosen + "/usr/zwt_work.23456/notes.txt"), "the user's notes");
    EXPECT_EQ(ReadAllBytes(chosen + "/usr/work/.zwt_staging.12345.keepme/notes.txt"), "the user's notes");
}

TEST_F(E01_Backup, CollectingAgainAsksAndKeepsEveryFile)
{
    MakeJob();
    ASSERT_EQ(Collect(chosen), 0);
    const QMap<QString, QByteArray> first = Snapshot(chosen);

    // No: nothing is written.
    bool cancelled = false;
    ASSERT_TRUE(QFile::remove(chosen + "/job/out.txt"));
    EXPECT_EQ(Collect(chosen, {MessageAnswer::kNo}, &cancelled), 0);
    EXPECT_TRUE(cancelled);
    EXPECT_EQ(Shown().size(), 1);
    EXPECT_FALSE(QFile::exists(chosen + "/job/out.txt"));

    // The same job again: every file keeps its bytes. The collected job, shown in the window, is
    // not collected into its own folder: that would rewrite the style sheet the window shows.
    EXPECT_EQ(Collect(chosen, {MessageAnswer::kYes}, &cancelled), 0);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Snapshot(chosen), first);
    EXPECT_EQ(Shown().size(), 2);
    EXPECT_EQ(Shown().last(), QStringLiteral("上書きになるファイルが存在します。\n実行してもよろしいですか？"));
    EXPECT_EQ(app.Boxes().ShownCaptions().last(), QStringLiteral("ZWT"));
    Doc().m_strPathName = chosen + "/job.ksx";
    EXPECT_EQ(Collect(chosen, {MessageAnswer::kYes}, &cancelled), 1);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(Shown().mid(2), QStringList{CStringTable::Load(9844).replace("XXXX", chosen + "/job.ksx")});
    EXPECT_EQ(Snapshot(chosen), first);
}

TEST_F(E01_Backup, TheQuestionCoversTheTargetsThatWillBeWritten)
{
    MakeJob();
    // A sample document's copy will be replaced: asked. A system table is not copied into the job: not asked.
    const std::pair<const char*, int> cases[] = {{"/job/sample/sample.ptk", 1}, {"/job/table/sort/s.rep", 0}};
    for (const auto& [target, questions] : cases) {
        QTemporaryDir folder;
        Make(folder.path() + target, "old");
        const qsizetype before = Shown().size();
        EXPECT_EQ(Collect(folder.path(), {MessageAnswer::kNo}), 0) << target;
        EXPECT_EQ(Shown().size() - before, questions) << target;
    }
}

TEST_F(E01_Backup, LinksAtTargetsAreReplacedNeverWrittenThrough)
{
    MakeJob();
    Make(data + "/victim", "keep me");
    for (const QString& link : {chosen + "/usr/table/u.rep", chosen + "/job/db/a.csv", chosen + "/job.ksx"}) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(link).absolutePath()));
        ASSERT_TRUE(QFile::link(data + "/victim", link));
    }
    ASSERT_EQ(Collect(chosen, {MessageAnswer::kYes}), 0);
    EXPECT_EQ(ReadAllBytes(data + "/victim"), "keep me");
    EXPECT_FALSE(QFileInfo(chosen + "/usr/table/u.rep").isSymLink());
    EXPECT_EQ(ReadAllBytes(chosen + "/usr/table/u.rep"), "usr table");
    EXPECT_EQ(ReadAllBytes(chosen + "/job/db/a.csv"), "a");
    EXPECT_FALSE(QFileInfo(chosen + "/job.ksx").isSymLink());
}

TEST_F(E01_Backup, RefusesBeforeWritingAnything)
{
    MakeJob();
    const QMap<QString, QByteArray> installation = Snapshot(home);
    struct Case {
        const char* what;
        QString folder;
        CZWTINI::Key key;
        QString name;
        int message; // the box, naming two folders; none where a setting's name is refused
        QString first, second;
    };
    // An overlap with the installation names the chosen folder and the installation folder; one
    // that the settings' names make inside the collection names both folders.
    const Case cases[] = {
        {"the program folder", home, CZWTINI::KeyCount, {}, 9842, home, home + "/sys"},
        {"a folder inside sys", home + "/sys/table", CZWTINI::KeyCount, {}, 9842, home + "/sys/table", home + "/sys"},
        {"the user folder", home + "/usr", CZWTINI::KeyCount, {}, 9842, home + "/usr", home + "/usr"},
        {"a folder inside usr", home + "/usr/log", CZWTINI::KeyCount, {}, 9842, home + "/usr/log", home + "/usr"},
        {"both copies in one folder", chosen, CZWTINI::kBackUpUsrFolder, "sys", 9843, chosen + "/sys", chosen + "/sys"},
        {"an absolute copy name", chosen, CZWTINI::kBackUpSysFolder, "/tmp/sys", 0, {}, {}},
        {"a drive name", chosen, CZWTINI::kJobFolder, "C:\\job", 0, {}, {}},
        {"a name that climbs", chosen, CZWTINI::kJobDbFolder, "job\\..\\..\\db", 0, {}, {}},
        {"an empty name", chosen, CZWTINI::kJobWorkFolder, "", 0, {}, {}},
        {"a job folder in the user copy", chosen, CZWTINI::kJobTableFolder, "usr\\table", 9843, chosen + "/usr/table",
         chosen + "/usr"},
    };
    for (const Case& c : cases) {
        CZWTINI& ini = *app.GetINI();
        const QString old = c.key == CZWTINI::KeyCount ? QString() : ini.GetRawText(c.key);
        if (c.key != CZWTINI::KeyCount)
            ini.SetText(c.key, c.name);
        const qsizetype before = Shown().size();
        EXPECT_EQ(Collect(c.folder, {MessageAnswer::kYes}), 1) << c.what;
        if (c.key != CZWTINI::KeyCount)
            ini.SetText(c.key, old);
        // The overlap is named in the box, not only in the trace log.
        const QStringList expected =
            c.message == 0 ? QStringList()
                           : QStringList{CStringTable::Load(c.message).replace("XXXX", c.first).replace("YYYY", c.second)};
        EXPECT_EQ(Shown().mid(before), expected) << c.what;
        EXPECT_TRUE(Snapshot(chosen).isEmpty()) << c.what;
        EXPECT_EQ(Snapshot(home), installation) << c.what;
    }
}

// Another window shows a style sheet that the collection would replace: the collected style sheet
// (the job collected into that window's folder), or a file of the user folder's copy. The
// collection is refused naming it, before its question and before it writes anything; a link at
// that name, which the collection replaces, does not count.
TEST_F(E01_Backup, AStyleSheetAnotherWindowShowsIsRefusedBeforeAnythingIsWritten)
{
    MakeJob();
    Make(home + "/usr/work/other.ksx", "the installation's style sheet");
    const struct {
        QString shown;  // the file the other window shows, in the chosen folder
        bool refused;
    } cases[] = {{"/job.ksx", true}, {"/usr/work/other.ksx", true}, {"/shown.ksx", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        QTemporaryDir folder;
        const QString target = folder.path() + c.shown;
        Make(target, "window A's job");
        if (!c.refused) { // a link at the collected style sheet's name leads to the shown file
            ASSERT_TRUE(QFile::link(target, folder.path() + "/job.ksx"));
        }
        app.Boxes().SetFilesShownElsewhere({target});
        const QMap<QString, QByteArray> before = Snapshot(folder.path());
        const qsizetype shownBefore = Shown().size();
        EXPECT_EQ(Collect(folder.path(), {MessageAnswer::kYes}), c.refused ? 1 : 0);
        EXPECT_EQ(ReadAllBytes(target), "window A's job");
        if (c.refused) {
            EXPECT_EQ(Shown().mid(shownBefore), QStringList{CStringTable::Load(1045).replace("XXXX", target)});
            EXPECT_EQ(Snapshot(folder.path()), before);
        }
    }
    app.Boxes().SetFilesShownElsewhere({});
}

// The job collected into the folder of the style sheet this window shows would point that file at
// the copies while the window still shows the old names: refused naming it, before the question
// and before anything is written, also through a link to the folder. A link at the style sheet's
// name, which the collection replaces, does not count.
TEST_F(E01_Backup, TheStyleSheetThisWindowShowsIsRefusedBeforeAnythingIsWritten)
{
    MakeJob();
    const QByteArray saved = ReadAllBytes(ksx);
    ASSERT_TRUE(QFile::link(home + "/jobs", chosen + "/jobs"));
    const QString linkAtName = chosen + "/byname";
    ASSERT_TRUE(QDir().mkpath(linkAtName));
    ASSERT_TRUE(QFile::link(ksx, linkAtName + "/job.ksx"));
    const struct {
        QString folder;
        bool refused;
    } cases[] = {{home + "/jobs", true}, {chosen + "/jobs", true}, {linkAtName, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        const QMap<QString, QByteArray> before = Snapshot(home);
        const qsizetype shownBefore = Shown().size();
        bool cancelled = false;
        EXPECT_EQ(Collect(c.folder, {MessageAnswer::kYes}, &cancelled), c.refused ? 1 : 0);
        EXPECT_FALSE(cancelled);
        EXPECT_EQ(ReadAllBytes(ksx), saved);
        if (c.refused) {
            const QString target = c.folder + "/job.ksx";
            EXPECT_EQ(Shown().mid(shownBefore), QStringList{CStringTable::Load(9844).replace("XXXX", target)});
            EXPECT_EQ(Snapshot(home), before);
        } else {
            EXPECT_FALSE(QFileInfo(linkAtName + "/job.ksx").isSymLink()); // replaced by the collected copy
        }
    }
    // A window that shows its style sheet through a link: that name would be replaced by the copy.
    const QString linked = home + "/linked/job.ksx";
    ASSERT_TRUE(QDir().mkpath(home + "/linked"));
    ASSERT_TRUE(QFile::link(ksx, linked));
    Doc().m_strPathName = linked;
    const qsizetype shownBefore = Shown().size();
    EXPECT_EQ(Collect(home + "/linked", {MessageAnswer::kYes}), 1);
    EXPECT_EQ(Shown().mid(shownBefore), QStringList{CStringTable::Load(9844).replace("XXXX", linked)});
    EXPECT_TRUE(QFileInfo(linked).isSymLink());
    EXPECT_EQ(ReadAllBytes(ksx), saved);
}

// A run that holds the lock of the collected style sheet's name owns that file: the collection is
// refused as a save is, before the question and before anything is written.
TEST_F(E01_Backup, AStyleSheetWhoseLockARunHoldsIsRefusedBeforeAnythingIsWritten)
{
    MakeJob();
    QTemporaryDir folder;
    const QString target = folder.path() + "/job.ksx";
    Make(target, "the run's output");
    CLockFile run(target + ".lock");
    ASSERT_EQ(run.TryLock(), CLockFile::kLocked);
    const QMap<QString, QByteArray> before = Snapshot(folder.path());
    const qsizetype shownBefore = Shown().size();
    EXPECT_EQ(Collect(folder.path(), {MessageAnswer::kYes}), 1);
    EXPECT_EQ(Shown().mid(shownBefore),
              QStringList{CStringTable::Load(1006).replace("XXXX", target).replace("YYYY", QString::number(getpid()))});
    EXPECT_EQ(Snapshot(folder.path()), before);
}

TEST_F(E01_Backup, TwoFilesOfOneNameAreRefusedNamingBoth)
{
    MakeJob();
    Make(data + "/other/a.csv", "other a");
    AddInput(data + "/other/a.csv");
    Save();
    EXPECT_EQ(Collect(chosen, {MessageAnswer::kYes}), 1);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_EQ(Shown().first(), CStringTable::Load(9841).replace("XXXX", data + "/a.csv").replace("YYYY", data + "/other/a.csv"));
    EXPECT_TRUE(Snapshot(chosen).isEmpty());
}

// A referenced file behind a folder that may not be searched is there, and the collection would
// lack it: it is named with the system's reason before anything is written.
TEST_F(E01_Backup, AFileThatCannotBeReachedIsNamedBeforeAnythingIsWritten)
{
    MakeJob();
    CUnsearchableFolder locked(data + "/locked");
    Make(locked.FilePath("sample.ptk"), "sample");
    ASSERT_TRUE(locked.Lock());
    Doc().m_pFileProcess->m_pSampleDoc->m_strFName = locked.FilePath("sample.ptk");
    Save();
    EXPECT_EQ(RunBoundByFileModes([&] { return Collect(chosen, {MessageAnswer::kYes}); }), 1);
    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_EQ(Shown().first(),
              CStringTable::Load(247).replace("XXXX", locked.FilePath("sample.ptk") + "\r\n" + CFileReason::Text(EACCES)));
    EXPECT_TRUE(Snapshot(chosen).isEmpty());
}

TEST_F(E01_Backup, AFailingCopyEndsTheCollection)
{
    MakeJob();
    CTraceLog::Configure(home + "/trace_%02d.txt", 1);
    ASSERT_TRUE(QDir().mkpath(chosen + "/job/db/a.csv")); // a directory in the way
    EXPECT_EQ(Collect(chosen, {MessageAnswer::kYes}), 1);
    CTraceLog::Close();
    const QString log = CTraceLog::CurrentFile();
    const QByteArray bytes = ReadAllBytes(log);
    CTraceLog::Configure(QString(), 1);
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    EXPECT_TRUE(text.contains("[ERROR]") && text.contains(chosen + "/job/db/a.csv")) << text.toStdString();
    // The box names the file and the reason.
    ASSERT_FALSE(Shown().isEmpty());
    EXPECT_EQ(Shown().last(), CStringTable::Load(9845)
                                  .replace("XXXX", chosen + "/job/db/a.csv")
                                  .replace("YYYY", QStringLiteral("同じ名前のフォルダがあります")));
    EXPECT_FALSE(QFile::exists(chosen + "/job.ksx")); // the collected style sheet is not saved
    EXPECT_TRUE(QFileInfo(chosen + "/job/db/a.csv").isDir());

    // A folder that cannot be written.
    if (geteuid() != 0) {
        QTemporaryDir other;
        ASSERT_TRUE(QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        EXPECT_EQ(Collect(other.path()), 1);
        QFile::setPermissions(other.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_TRUE(Snapshot(other.path()).isEmpty());
    }
}

// A file whose name is as long as the system allows is collected like any other: the copy's
// temporary name beside it fits too, and none is left.
TEST_F(E01_Backup, AFileWithTheLongestNameIsCollected)
{
    const QString name = QString(81, u'表') + "1234.csv"; // 251 bytes
    const QString longest = QString(83, u'表') + "12.csv"; // 255 bytes
    for (const QString& n : {name, longest}) {
        Make(data + "/" + n, n.toUtf8());
        AddInput(data + "/" + n);
    }
    Save();
    EXPECT_EQ(Collect(chosen), 0) << Shown().join(" | ").toStdString();
    for (const QString& n : {name, longest})
        EXPECT_EQ(ReadAllBytes(chosen + "/job/db/" + n), n.toUtf8()) << n.size();
    EXPECT_EQ(QDir(chosen + "/job/db").entryList(QDir::Files | QDir::Hidden), QStringList({name, longest}));
}

TEST_F(E01_Backup, CancelsAndBadStyleSheets)
{
    // No folder chosen.
    CE01_Backup backup;
    EXPECT_EQ(backup.SelectFolder(), 1);

    // A style sheet never saved, or unreadable: nothing is written.
    MakeJob();
    Doc().m_strPathName.clear();
    EXPECT_EQ(Collect(chosen), 1);
    Doc().m_strPathName = data + "/a.csv";
    EXPECT_EQ(Collect(chosen), 1);
    EXPECT_TRUE(Snapshot(chosen).isEmpty());

    // A cancel in the progress window before the copies, in the middle of them, and after the save.
    Doc().m_strPathName = ksx;
    bool cancelled = false;
    app.Boxes().CancelProgressAtPump(1);
    EXPECT_EQ(Collect(chosen, {}, &cancelled), 0);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(Snapshot(chosen).isEmpty());
    app.Boxes().CancelProgressAtPump(4);
    EXPECT_EQ(Collect(chosen, {MessageAnswer::kYes}, &cancelled), 0);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(QFile::exists(chosen + "/usr/table/u.rep"));
    EXPECT_FALSE(QFile::exists(chosen + "/job.ksx"));
    app.Boxes().CancelProgressAtPump(17);
    EXPECT_EQ(Collect(chosen, {MessageAnswer::kYes}, &cancelled), 0);
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(QFile::exists(chosen + "/job.ksx"));
}

// The example job, run once in a test installation, collected, and run again from the collection
// as an installation of its own (its settings and programs beside the collected folders).
TEST(E01_BackupExample, TheCollectedJobRunsWithoutTouchingTheOldInstallation)
{
    CPtkTestHome home;
    ASSERT_TRUE(home.IsValid());
    if (!QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    const QString old = QDir::cleanPath(home.Path());
    QFile in(QStringLiteral(ZWT_SOURCE_DIR "/examples/catalogue.ksx.in"));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(in.readAll())
                             .replace("@EXAMPLES@", QStringLiteral(ZWT_SOURCE_DIR "/examples"))
                             .replace("@ZWT_HOME@", old);
    const QString ksx = old + "/usr/work/catalogue.ksx";
    ASSERT_TRUE(WriteAllBytes(ksx, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text)));
    const SRunResult first = RunZwt(old, {"/auto", ksx, "/s:" + old + "/usr/work/status.txt"});
    ASSERT_EQ(first.exitCode, 100) << first.err.toStdString();
    ASSERT_TRUE(QDir().mkpath(old + "/usr/zwt_work.12345")); // a running program's private folder
    ASSERT_EQ(CFolderMark::Write(old + "/usr/zwt_work.12345", {}, true), 0);

    QTemporaryDir collection;
    const QString folder = collection.path();
    {
        CZWTApp app(home.Path());
        CHeadlessServices* services = StartQuietApp(app);
        ASSERT_EQ(app.OpenKSX(ksx), 0) << services->ShownTexts().join('\n').toStdString();
        CE01_Backup backup;
        backup.SetFolder(folder);
        ASSERT_EQ(backup.ExecProc(), 0) << services->ShownTexts().join('\n').toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "/usr/zwt_work.12345"));
    const QByteArray collected = ReadAllBytes(folder + "/catalogue.ksx");
    const QString collectedText =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(collected.constData() + 2), (collected.size() - 2) / 2);
    EXPECT_FALSE(collectedText.contains(old + "/")) << collectedText.toStdString();
    for (const QFileInfo& entry : QDir(old).entryInfoList(QDir::Files | QDir::Hidden)) // settings, programs
        ASSERT_TRUE(entry.isSymLink() ? QFile::link(entry.symLinkTarget(), folder + "/" + entry.fileName())
                                      : QFile::copy(entry.filePath(), folder + "/" + entry.fileName()))
            << entry.fileName().toStdString();

    // The run writes its outputs again, into the collection.
    const QStringList outputs = {"カタログ_タグ付き.txt", "カタログ一覧.tsv", "カタログ.ptk"};
    for (const QString& name : outputs)
        ASSERT_TRUE(QFile::remove(folder + "/job/" + name)) << name.toStdString();
    const QMap<QString, QByteArray> before = FolderSnapshot(old);
    const QByteArray oldHome = qgetenv("ZWT_HOME");
    qputenv("ZWT_HOME", QFile::encodeName(folder));
    const SRunResult again = RunZwt(folder, {"/auto", folder + "/catalogue.ksx", "/s:" + folder + "/status.txt"});
    qputenv("ZWT_HOME", oldHome);
    EXPECT_EQ(again.exitCode, 100) << again.err.toStdString();
    const QMap<QString, QByteArray> after = FolderSnapshot(old);
    QSet<QString> keys(before.keyBegin(), before.keyEnd());
    keys.unite(QSet<QString>(after.keyBegin(), after.keyEnd()));
    QStringList changed;
    for (const QString& key : std::as_const(keys))
        if (before.value(key, "<none>") != after.value(key, "<none>"))
            changed << key;
    EXPECT_TRUE(changed.isEmpty()) << changed.join(", ").toStdString();
    for (const QString& name : outputs)
        EXPECT_TRUE(QFileInfo::exists(folder + "/job/" + name)) << name.toStdString();
    EXPECT_EQ(ReadAllBytes(folder + "/job/カタログ_タグ付き.txt"), ReadAllBytes(old + "/usr/work/カタログ_タグ付き.txt"));
}
} // namespace
