// A document the stand-in is asked to keep open goes to the running PT-K7's window, as the layout
// application opens documents in its one instance.
#include "platform/Utf16TextFile.h"
#include "tests/core/PtkTestHome.h"
#include "tools/ptk7/PtkServer.h"
#include "tools/ptk7/PtkWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTabWidget>
#include <gtest/gtest.h>

TEST(PtkShow, AKeptOpenDocumentOpensInTheRunningWindow)
{
    CPtkTestHome home;
    CPtkServer server(CPtkServer::Mode::Holder);
    server.SetShown(true);
    QString error;
    ASSERT_EQ(server.Listen(error), 0) << error.toStdString();
    CPtkWindow window(server);
    window.show();

    const QString tpl = home.MakeDocument("t.ptk", {"表紙", "本文"});
    const QString text = home.FilePath("t.txt");
    ASSERT_EQ(CUtf16TextFile::WriteWhole(text, QStringLiteral("<C xF=\"品名\"/>\r\n")), 0);
    const QString out = home.FilePath("usr/work/見本.ptk");
    QProcess import;
    // The command has a display of its own to show on; it starts no window, since one runs.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", UnservedX11Display());
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    import.setProcessEnvironment(env);
    import.start(home.FilePath("ptk7"), {"/import", "/visible", "/keep_open", "/overwrite", "/m:" + text, "/i:" + tpl,
                                         "/s:本文", "/o:" + out});
    ASSERT_TRUE(import.waitForStarted());
    // The window's instance answers on this thread's event loop while the command runs.
    QElapsedTimer clock;
    clock.start();
    while (import.state() != QProcess::NotRunning && clock.elapsed() < 60000) {
        QCoreApplication::processEvents();
        import.waitForFinished(20);
    }
    ASSERT_EQ(import.state(), QProcess::NotRunning);
    EXPECT_EQ(import.exitCode(), 0) << import.readAllStandardError().toStdString();
    ASSERT_TRUE(QFile::remove(out)); // read before the command ended: the caller may move it at once

    ASSERT_EQ(server.Documents().size(), 1);
    EXPECT_EQ(server.Documents()[0].doc.Sections()[1].text, QStringLiteral("<C xF=\"品名\"/>\r\n"));
    auto* tabs = window.findChild<QTabWidget*>("documents");
    ASSERT_TRUE(tabs->isVisible());
    EXPECT_FALSE(window.findChild<QLabel*>("emptyHint")->isVisible());
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("見本.ptk : 本文"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("PT-K7 - 見本.ptk"));
}
