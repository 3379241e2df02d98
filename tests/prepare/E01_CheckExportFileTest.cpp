#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M0807_Intermediate.h"
#include "model/M08_Execution.h"
#include "platform/FileCalls.h"
#include "prepare/E01_CheckExportFile.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
struct CheckExportFixture : ::testing::Test {
    CModelTestApp app;
    QString dir;
    QString blocked; // a path that can never be a file: its folder is a plain file

    void SetUp() override
    {
        app.ResetDocument();
        dir = app.Folder();
        ASSERT_TRUE(QDir(dir).mkpath("usr/work"));
        ASSERT_TRUE(QDir(dir).mkpath("usr/log"));
        ASSERT_TRUE(WriteAllBytes(dir + "plain", "x"));
        blocked = dir + "plain/out.txt";
    }
    CM08_Execution& Ex() { return *app.GetDocument()->m_pExecution; }
    // Message 276 for `path` with the system's reason; by default that of `blocked`.
    static QString Message276(const QString& path, int error = ENOTDIR)
    {
        return CStringTable::Load(276).replace("XXXX", path + "\r\n" + CFileCalls::Reason(error));
    }
    QStringList Shown() { return app.Boxes().ShownTexts(); }
    // Every batch output off and writable.
    void AllWritable()
    {
        for (auto& entry : Ex().m_aIntermediate) {
            entry->m_nOutput = 0;
            entry->m_strFName = dir + "i" + QString::number(entry->m_nKind) + ".tsv";
        }
        Ex().m_pOutputTable->m_nOutput = 0;
        Ex().m_pOutputTable->m_strFName = dir + "table.csv";
        Ex().m_pOutputText->m_nOutput = 0;
        Ex().m_pOutputText->m_strFName = dir + "text.txt";
        Ex().m_pOutputDoc->m_nOutput = 0;
        Ex().m_pOutputDoc->m_strFName = dir + "doc.ptk";
        Ex().m_pTestOutputText->m_strFName = dir + "test.txt";
    }
};
} // namespace

TEST_F(CheckExportFixture, AFileIsWritableWithoutChangingTheDisk)
{
    CE01_CheckExportFile check;
    EXPECT_EQ(check.CheckFile(QString()), 0);

    // A missing file passes and is not left behind.
    EXPECT_EQ(check.CheckFile(dir + "new.txt"), 0);
    EXPECT_FALSE(QFile::exists(dir + "new.txt"));

    // An existing file keeps its content.
    ASSERT_TRUE(WriteAllBytes(dir + "old.txt", "content"));
    EXPECT_EQ(check.CheckFile(dir + "old.txt"), 0);
    EXPECT_EQ(ReadAllBytes(dir + "old.txt"), "content");

    // Relative names and "\" separators are taken from the program folder.
    EXPECT_EQ(check.CheckFile("usr\\work\\rel.txt"), 0);
    EXPECT_EQ(CE01_CheckExportFile::ResolvePath("usr\\work\\rel.txt"), dir + "usr/work/rel.txt");
    EXPECT_TRUE(Shown().isEmpty());

    // A folder of that name, a missing folder, a folder that is a file: each with the path and the
    // system's reason.
    ASSERT_TRUE(QDir(dir).mkdir("taken.txt"));
    const struct {
        QString path;
        int error;
    } cases[] = {
        {dir + "taken.txt", EISDIR},
        {dir + "no/such/out.txt", ENOENT},
        {blocked, ENOTDIR},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(check.CheckFile(c.path), 1);
        EXPECT_EQ(Shown().last(), Message276(c.path, c.error));
    }
    EXPECT_TRUE(QFileInfo(dir + "taken.txt").isDir());

    // A read-only folder (only where permissions apply: not for root).
    if (geteuid() != 0) {
        ASSERT_TRUE(QDir(dir).mkdir("ro"));
        QFile::setPermissions(dir + "ro", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(check.CheckFile(dir + "ro/out.txt"), 1);
        EXPECT_EQ(Shown().last(), Message276(dir + "ro/out.txt", EACCES));
        QFile::setPermissions(dir + "ro", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    EXPECT_FALSE(QFile::exists(dir + "no"));
}

// An output named through a link that leads to no file yet is probed where the writer writes: the
// file the link names passes and is not left behind, and a link into a missing folder is refused
// with that reason, never as a name already taken.
TEST_F(CheckExportFixture, ALinkThatLeadsNowhereIsProbedWhereTheWriteGoes)
{
    CE01_CheckExportFile check;
    ASSERT_TRUE(QFile::link("nothere.tsv", dir + "dang.tsv"));
    ASSERT_TRUE(QFile::link(dir + "gone/x.tsv", dir + "lost.tsv"));
    EXPECT_EQ(check.CheckFile(dir + "dang.tsv"), 0);
    EXPECT_FALSE(QFile::exists(dir + "nothere.tsv"));
    EXPECT_TRUE(QFileInfo(dir + "dang.tsv").isSymLink());
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(check.CheckFile(dir + "lost.tsv"), 1);
    EXPECT_EQ(Shown().last(), Message276(dir + "lost.tsv", ENOENT));
}

// A probe held up between making its file and removing it (a preempted run) while another writer
// puts its own file at the name removes nothing: the other writer's file stays whole.
TEST_F(CheckExportFixture, AProbeNeverRemovesAFileItDidNotMake)
{
    const QString out = dir + "out.tsv";
    ASSERT_TRUE(WriteAllBytes(dir + "theirs.tsv", "another run's output"));
    int probes = 0;
    CE01_CheckExportFile::BeforeProbeRemoves([&](const QString& path) {
        ++probes;
        EXPECT_EQ(path, out);
        EXPECT_EQ(std::rename(QFile::encodeName(dir + "theirs.tsv").constData(), QFile::encodeName(out).constData()), 0);
    });
    CE01_CheckExportFile check;
    EXPECT_EQ(check.CheckFile(out), 0);
    CE01_CheckExportFile::BeforeProbeRemoves({});
    EXPECT_EQ(probes, 1);
    EXPECT_EQ(ReadAllBytes(out), "another run's output");
    EXPECT_TRUE(Shown().isEmpty());
}

TEST_F(CheckExportFixture, BatchRunTestsItsOutputsInOrderAndStopsAtTheFirstFailure)
{
    AllWritable();
    CE01_CheckExportFile check;
    EXPECT_EQ(check.CheckExecution(), 0);

    // An unwritable file whose output is off is not tested.
    Ex().m_aIntermediate[0]->m_strFName = blocked;
    Ex().m_pOutputTable->m_strFName = blocked + "2";
    EXPECT_EQ(check.CheckExecution(), 0);

    // On, it fails there and nothing after it is tested.
    Ex().m_aIntermediate[0]->m_nOutput = 1;
    Ex().m_pOutputTable->m_nOutput = 1;
    const qsizetype before = Shown().size();
    EXPECT_EQ(check.CheckExecution(), 1);
    ASSERT_EQ(Shown().size(), before + 1);
    EXPECT_EQ(Shown().last(), Message276(blocked));
    Ex().m_aIntermediate[0]->m_nOutput = 0;
    EXPECT_EQ(check.CheckExecution(), 1);
    EXPECT_EQ(Shown().last(), Message276(blocked + "2"));
    Ex().m_pOutputTable->m_nOutput = 0;

    // Tagged text off: the settings' default tagged-text file is tested instead.
    Ex().m_pOutputText->m_strFName = blocked;
    EXPECT_EQ(check.CheckExecution(), 0);
    ASSERT_TRUE(QDir(dir + "usr/work").removeRecursively());
    EXPECT_EQ(check.CheckExecution(), 1);
    EXPECT_TRUE(Shown().last().contains(dir + "usr/work/"));
    Ex().m_pOutputText->m_nOutput = 1;
    EXPECT_EQ(check.CheckExecution(), 1);
    EXPECT_EQ(Shown().last(), Message276(blocked));
    Ex().m_pOutputText->m_strFName = dir + "text.txt";
    EXPECT_EQ(check.CheckExecution(), 0);

    // The document only in automatic mode.
    Ex().m_pOutputDoc->m_nOutput = 1;
    Ex().m_pOutputDoc->m_strFName = blocked;
    EXPECT_EQ(check.CheckExecution(), 0);
    app.SetAutoMode(true);
    EXPECT_EQ(check.CheckExecution(), 1);
    EXPECT_EQ(Shown().last(), Message276(blocked));
    Ex().m_pOutputDoc->m_nOutput = 0;

    // The check sheet always.
    ASSERT_TRUE(QDir(dir + "usr/log").removeRecursively());
    EXPECT_EQ(check.CheckExecution(), 1);
    EXPECT_TRUE(Shown().last().contains(dir + "usr/log/"));
}

TEST_F(CheckExportFixture, TestRunTestsOnlyTheColumnFileAndItsTaggedText)
{
    AllWritable();
    for (auto& entry : Ex().m_aIntermediate) {
        entry->m_nOutput = 1;
        entry->m_strFName = entry->m_nKind == 2 ? dir + "columns.tsv" : blocked;
    }
    CE01_CheckExportFile check;
    EXPECT_EQ(check.CheckTestExecution(), 0);
    Ex().m_pTestOutputText->m_strFName = blocked;
    EXPECT_EQ(check.CheckTestExecution(), 1);
    Ex().m_pTestOutputText->m_strFName = dir + "test.txt";
    Ex().m_aIntermediate[2]->m_strFName = blocked + "c";
    EXPECT_EQ(check.CheckTestExecution(), 1);
    EXPECT_EQ(Shown().last(), Message276(blocked + "c"));
}

// An intermediate file that is on needs a name, in a batch run and (for the column-processing
// file) in a test run; the message names its step and nothing after it is tested.
TEST_F(CheckExportFixture, AnIntermediateFileOnWithoutANameIsRefusedNamingItsStep)
{
    AllWritable();
    Ex().m_pOutputTable->m_nOutput = 1;
    Ex().m_pOutputTable->m_strFName = blocked;
    CE01_CheckExportFile check;
    const char* steps[] = {"行抽出後", "ソート後", "列加工後"};
    for (short kind = 0; kind < 3; ++kind) {
        SCOPED_TRACE(kind);
        CM0807_Intermediate& entry = *Ex().m_aIntermediate[kind];
        entry.m_nOutput = 1;
        entry.m_strFName.clear();
        const qsizetype before = Shown().size();
        EXPECT_EQ(check.CheckExecution(), 1);
        ASSERT_EQ(Shown().size(), before + 1);
        EXPECT_EQ(Shown().last(), CStringTable::Load(1025).replace("XXXX", QString::fromUtf8(steps[kind])));
        if (kind == 2) {
            EXPECT_EQ(check.CheckTestExecution(), 1);
            EXPECT_EQ(Shown().last(), CStringTable::Load(1025).replace("XXXX", QString::fromUtf8(steps[kind])));
        }
        entry.m_nOutput = 0;
    }
    EXPECT_EQ(check.CheckTestExecution(), 0);
    EXPECT_EQ(check.CheckExecution(), 1); // on to the table
    EXPECT_EQ(Shown().last(), Message276(blocked));
}

TEST_F(CheckExportFixture, OtherCommandsTestTheirFiles)
{
    CE01_CheckExportFile check;
    EXPECT_EQ(check.CheckCreateSample(), 0);
    EXPECT_EQ(check.CheckAutoCreateKSX(), 0);
    EXPECT_EQ(check.CheckConvertRTG2KSX(), 0);
    EXPECT_EQ(check.CheckBackup(), 0);
    EXPECT_TRUE(Shown().isEmpty());

    CM09_Initial& initial = *app.GetDocument()->m_pInitial;
    initial.m_SampleText.SetValue(blocked);
    EXPECT_EQ(check.CheckCreateSample(), 1);
    EXPECT_EQ(Shown().last(), Message276(blocked));
    initial.m_RTG.SetValue(blocked + "r");
    EXPECT_EQ(check.CheckConvertRTG2KSX(), 1);
    EXPECT_EQ(Shown().last(), Message276(blocked + "r"));

    ASSERT_TRUE(QDir(dir + "usr").removeRecursively());
    EXPECT_EQ(check.CheckAutoCreateKSX(), 1);
    EXPECT_EQ(check.CheckBackup(), 1);
    // The RTG conversion also tests the settings' result log, which the new style sheet takes.
    initial.m_RTG.SetValue(QString());
    EXPECT_EQ(check.CheckConvertRTG2KSX(), 1);
    EXPECT_EQ(Shown().last(), Message276(dir + "usr/log/RTG変換結果.txt", ENOENT));
    EXPECT_EQ(Shown().size(), 5);
}
