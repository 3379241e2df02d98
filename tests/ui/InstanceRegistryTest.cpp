#include "core/ZWT.h"
#include "platform/InstanceRegistry.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

TEST(InstanceRegistry, UntitledNumbersCountOtherInstances)
{
    QTemporaryDir folder;
    CInstanceRegistry other(folder.path());
    ASSERT_EQ(other.Listen(), 0);
    ASSERT_EQ(other.PublishTitle(QStringLiteral("ZWT - 新規4")), 0);
    CInstanceRegistry self(folder.path());
    ASSERT_EQ(self.Listen(), 0);
    ASSERT_NE(self.SocketPath(), other.SocketPath());

    CMainFrame frame;
    frame.show();
    frame.SetInstanceRegistry(&self);
    frame.SetFrameTitle(QString());
    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ZWT - 新規5"));
    // Rewritten at every title change, Japanese and "[*]" included.
    frame.SetFrameTitle(QStringLiteral("/ジョブ/a [*] b.ksx"));
    ASSERT_EQ(other.LiveInstances().size(), 1);
    EXPECT_EQ(other.LiveInstances().first().title, QStringLiteral("ZWT - /ジョブ/a [*] b.ksx"));
    EXPECT_EQ(other.FindInstance(QStringLiteral("ZWT - /ジョブ/a [*] b.ksx")), self.SocketPath());
    EXPECT_EQ(other.FindInstance(QStringLiteral("ZWT - /ジョブ/a.ksx")), QString());
}

TEST(InstanceRegistry, DeadEntriesAreDroppedAndAnUnwritableFolderIsReported)
{
    QTemporaryDir folder;
    // An instance that ended without cleaning up: its files are there, nobody listens.
    const QString dead = QDir(folder.path()).filePath("zwt-999999");
    ASSERT_TRUE(WriteAllBytes(dead + ".title", "ZWT - /a.ksx"));
    ASSERT_TRUE(WriteAllBytes(dead + ".sock", ""));
    CInstanceRegistry self(folder.path());
    ASSERT_EQ(self.Listen(), 0);
    EXPECT_TRUE(self.LiveInstances().isEmpty());
    EXPECT_FALSE(QFile::exists(dead + ".title"));
    EXPECT_EQ(CInstanceRegistry::AskToComeForward(dead + ".sock"), 1);

    // A runtime folder that cannot be made (a file in the way): reported, nothing published.
    QTemporaryDir locked;
    ASSERT_TRUE(WriteAllBytes(QDir(locked.path()).filePath("zwt"), "x"));
    CInstanceRegistry unlisted(QDir(locked.path()).filePath("zwt"));
    EXPECT_EQ(unlisted.Listen(), 1);
    EXPECT_FALSE(unlisted.ErrorString().isEmpty());
    EXPECT_EQ(unlisted.PublishTitle("ZWT - x"), 1);
    EXPECT_TRUE(unlisted.LiveInstances().isEmpty());
}

TEST(InstanceRegistry, AStartOnAFileAnotherInstanceShowsBringsThatOneForward)
{
    CUiTestApp first;
    const QString job = first.WriteExampleJob();
    ASSERT_TRUE(first.Start({job}));
    CMainFrame* shown = first.Frame();
    QSignalSpy asked(first.Services().Registry(), &CInstanceRegistry::ComeForwardRequested);

    CUiTestApp second;
    EXPECT_FALSE(second.Start({"\"" + job + "\""}));
    EXPECT_EQ(second.Frame(), nullptr); // its window is gone again
    EXPECT_TRUE(asked.wait(2000));
    EXPECT_TRUE(shown->isVisible());

    // A different file opens normally.
    CUiTestApp third;
    EXPECT_TRUE(third.Start({third.WriteExampleJob("usr/work/other.ksx")}));
}

TEST(InstanceRegistry, AStartOnTheSameFileByAnotherSpellingBringsTheFirstForward)
{
    CUiTestApp first;
    const QString job = first.WriteExampleJob("usr/work/jobs/catalogue.ksx");
    ASSERT_TRUE(first.Start({job}));
    QSignalSpy asked(first.Services().Registry(), &CInstanceRegistry::ComeForwardRequested);
    const QString work = first.Home().FilePath("usr/work");
    ASSERT_TRUE(QFile::link(work + "/jobs", work + "/link"));
    ASSERT_TRUE(QFile::link(job, work + "/alias.ksx"));
    const QString spellings[] = {work + "/jobs/../jobs/catalogue.ksx", work + "/link/catalogue.ksx", work + "/alias.ksx"};
    for (const QString& spelling : spellings) {
        SCOPED_TRACE(spelling.toStdString());
        const qsizetype before = asked.count();
        CUiTestApp second;
        EXPECT_FALSE(second.Start({spelling}));
        EXPECT_EQ(second.Frame(), nullptr);
        EXPECT_TRUE(asked.count() > before || asked.wait(2000));
    }

    // A relative name is taken from the working folder: the same name from the folder of another
    // job opens that job in a window of its own, even where another window's title reads alike.
    const QString cwd = QDir::currentPath();
    CUiTestApp b, c;
    const QString jobB = b.WriteExampleJob("usr/work/jobs/catalogue.ksx");
    const QString jobC = c.WriteExampleJob("usr/work/jobs/catalogue.ksx");
    bool opened[3] = {};
    CUiTestApp relativeA;
    if (QDir::setCurrent(QFileInfo(jobB).path()))
        opened[0] = b.Start({"catalogue.ksx"});
    if (QDir::setCurrent(QFileInfo(jobC).path()))
        opened[1] = c.Start({"catalogue.ksx"});
    if (QDir::setCurrent(QFileInfo(job).path()))
        opened[2] = relativeA.Start({"catalogue.ksx"});
    QDir::setCurrent(cwd);
    EXPECT_FALSE(opened[2]); // the first window shows that file
    EXPECT_TRUE(opened[0]);
    ASSERT_TRUE(opened[1]);
    EXPECT_EQ(c.Frame()->windowTitle(), QStringLiteral("ZWT - catalogue.ksx"));
}

TEST(InstanceRegistry, OnlyAShownWindowIsFound)
{
    CUiTestApp first;
    const QString job = first.WriteExampleJob();
    ASSERT_TRUE(first.Start({job}));
    first.Frame()->hide();
    CUiTestApp second;
    EXPECT_TRUE(second.Start({job}));
}
