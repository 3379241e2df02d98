#include "core/ZWT.h"
#include "platform/InstanceRegistry.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"

#include <QDir>
#include <QFile>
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

TEST(InstanceRegistry, OnlyAShownWindowIsFound)
{
    CUiTestApp first;
    const QString job = first.WriteExampleJob();
    ASSERT_TRUE(first.Start({job}));
    first.Frame()->hide();
    CUiTestApp second;
    EXPECT_TRUE(second.Start({job}));
}
