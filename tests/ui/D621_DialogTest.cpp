/*
 * Drives two completion dialogs through their child widgets and checks the texts they show, what
 * the detail button starts and how they close. The settings are filled in before a dialog is built
 * and the detail button is clicked after open(). What the button starts is replaced by a recording
 * shell script, a callback or a fake desktop opener, so that the request can be read back. Message
 * boxes are counted in a list that belongs to the test's app and grows through the test, so a
 * count includes the boxes of earlier steps.
 */
#include "core/ShowFilesLauncher.h"
#include "core/StringTable.h"
#include "core/ZWTINI.h"
#include "dialogs/D621_Dialog.h"
#include "dialogs/D7131_Dialog.h"
#include "model/KSX.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/UiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// A file-display script that writes each argument it gets on a line of `out`.
QString WriteRecordingScript(const QString& folder, const QString& out)
{
    // The settings name only the folder, so the script has to carry this file name to be found.
    const QString path = QDir(folder).filePath("ShowFiles.vbs");
    // The first line lets the system run the file with sh whatever its extension says. The quoted
    // "$@" keeps an argument with spaces on one line. `out` is put between single quotes, so its
    // path must not contain one.
    WriteAllBytes(path, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1'\n").arg(out).toUtf8());
    // The script is started as a program of its own, which needs the execute bit.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// Waits up to 200 times 25 ms, about 5 seconds, for the script's output while events keep running.
// An argument that is entirely empty would vanish from the result, because empty lines are skipped
// to drop the one after the last line feed.
QStringList WaitForLines(const QString& path)
{
    for (int i = 0; i < 200 && !QFile::exists(path); ++i)
        QTest::qWait(25);
    // The shell creates the file when it opens the redirection, before the loop has printed
    // anything, so the file's existence alone does not mean that the lines are there.
    QTest::qWait(50);
    return QString::fromUtf8(ReadAllBytes(path)).split(u'\n', Qt::SkipEmptyParts);
}
} // namespace

TEST(D621_Dialog, ArgumentsFillEachPlaceInsideItsOwnArgument)
{
    // Values go into the %s places from left to right. The first value of the first row contains
    // spaces and still ends up in one argument, so only the spaces of the template separate
    // arguments. In the second row empty values leave "/i:" standing, which keeps the position of
    // the arguments after it.
    const struct {
        const char* tpl;
        QStringList values;
        QStringList args;
    } cases[] = {
        {"/i:%s /l:%s", {"/a b/抽出 テスト.tsv", "/log.txt"}, {"/i:/a b/抽出 テスト.tsv", "/l:/log.txt"}},
        {"/c:d7 /i:%s /i:%s /i:%s /i:%s /l:%s", {"c", "", "", "", "l"}, {"/c:d7", "/i:c", "/i:", "/i:", "/i:", "/l:l"}},
        {"/i:%s /i:%s", {"%s", "x"}, {"/i:%s", "/i:x"}},      // a value is never filled again
        {"/i:%s  /l:%s", {"a"}, {"/i:a", "/l:"}},            // missing values are empty
        {"", {"a"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CShowFilesLauncher::BuildArguments(QString::fromUtf8(c.tpl), c.values), c.args) << c.tpl;
}

TEST(D621_Dialog, TotalsPathAndTheDetailScriptWithIntermediatesOff)
{
    CModelTestApp app;
    CZWTINI& ini = *app.GetINI();
    ini.SetText(CZWTINI::kCheckUpFName, app.Folder() + "チェック シート.txt");
    ini.SetText(CZWTINI::kExeShowFilesExeFolder, app.Folder());
    const QString out = app.Folder() + "args.txt";
    WriteRecordingScript(app.Folder(), out);
    CKSX doc;
    doc.Init();
    // With their output off, the intermediate files are passed as empty names: the three middle
    // /i: arguments below stay in place and carry nothing.
    for (auto& entry : doc.m_pExecution->m_aIntermediate)
        entry->m_nOutput = 0;
    // The three totals differ so that a mix-up of the boxes shows. 999 and 1000 lie on either side
    // of the first thousands separator.
    CD621_Dialog dlg(nullptr, 1234567, 999, 1000, &ini, &doc);
    dlg.open();
    EXPECT_EQ(dlg.findChild<QLineEdit*>("c1201")->text(), "1,234,567");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("c1208")->text(), "999");
    EXPECT_EQ(dlg.findChild<QLineEdit*>("c1202")->text(), "1,000");
    dlg.findChild<QPushButton*>("c1206")->click();
    const QStringList args = WaitForLines(out);
    // One /c:, four /i: and one /l: make six. The checks below index into the list, so a wrong
    // size has to end the test here.
    ASSERT_EQ(args.size(), 6);
    EXPECT_EQ(args[0], "/c:d7");
    EXPECT_EQ(args[1], "/i:" + app.Folder() + "チェック シート.txt");
    EXPECT_EQ(args.mid(2, 3), (QStringList{"/i:", "/i:", "/i:"}));
    // section(0, -2) cuts the last part off the log path, so the folder is compared and the file
    // name after it is left open.
    EXPECT_TRUE(args[5].startsWith("/l:" + ini.GetText(CZWTINI::kLogFName).section(u'/', 0, -2)));

    // Enter does nothing; Escape ends with 2.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &enter);
    EXPECT_TRUE(dlg.isVisible());
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dlg, &escape);
    EXPECT_FALSE(dlg.isVisible());
    // 2 is neither QDialog::Accepted (1) nor QDialog::Rejected (0), so a plain reject() would not
    // pass here.
    EXPECT_EQ(dlg.result(), 2);
}

TEST(D621_Dialog, AMissingScriptOrLogShows229AndTheDialogStays)
{
    CModelTestApp app;
    CZWTINI& ini = *app.GetINI();
    // Nothing creates this folder, so the script cannot be found in it.
    ini.SetText(CZWTINI::kExeShowFilesExeFolder, app.Folder() + "nowhere");
    CKSX doc;
    doc.Init();
    CD621_Dialog dlg(nullptr, 0, 0, 0, &ini, &doc);
    dlg.open();
    dlg.findChild<QPushButton*>("c1206")->click();
    EXPECT_TRUE(dlg.isVisible());
    ASSERT_EQ(app.Boxes().ShownTexts().size(), 1);
    EXPECT_EQ(app.Boxes().ShownTexts().first(), QStringLiteral("指定されたファイル拡張子に関連付けられたアプリケーションがありません。"));

    ini.SetText(CZWTINI::kBackUpFName, app.Folder() + "収集 結果.txt");
    CD7131_Dialog collected(nullptr, &ini);
    QString opened;
    // Stands in for the desktop's opener and reports 1, which the dialog answers with a message
    // box of its own: the count below goes from 1 to 2. The log file is not created in this test,
    // and the opener gets its path all the same.
    collected.SetOpener([&](const QString& path) {
        opened = path;
        return 1;
    });
    collected.open();
    EXPECT_EQ(collected.findChild<QLineEdit*>("c1205")->text(), app.Folder() + "収集 結果.txt");
    collected.findChild<QPushButton*>("c1206")->click();
    EXPECT_EQ(opened, app.Folder() + "収集 結果.txt");
    EXPECT_EQ(app.Boxes().ShownTexts().size(), 2);
    EXPECT_TRUE(collected.isVisible());
    collected.findChild<QPushButton*>("c2")->click();
    EXPECT_EQ(collected.result(), 2);
}

TEST(D7131_Dialog, TheDetailWaitsForTheDesktopsOpenerAndSaysWhenItShowedNothing)
{
    CModelTestApp app;
    CZWTINI& ini = *app.GetINI();
    const QString log = app.Folder() + "収集 結果.txt";
    ASSERT_TRUE(WriteAllBytes(log, "log"));
    ini.SetText(CZWTINI::kBackUpFName, log);
    for (const int exitCode : {0, 4}) {
        CFakeDesktopOpener opener(exitCode);
        CD7131_Dialog dlg(nullptr, &ini);
        dlg.open();
        // The box of an earlier pass is still in the list, so each pass counts from here.
        const qsizetype before = app.Boxes().ShownTexts().size();
        dlg.findChild<QPushButton*>("c1206")->click();
        EXPECT_EQ(app.Boxes().ShownTexts().size(), before) << exitCode; // started: nothing to say yet
        ASSERT_TRUE(QTest::qWaitFor([&] { return !opener.Opened().isEmpty(); }, 10000)) << exitCode;
        EXPECT_EQ(opener.Opened(), log);
        const qsizetype expected = before + (exitCode != 0 ? 1 : 0);
        if (exitCode != 0) { // the count is asserted below
            (void)QTest::qWaitFor([&] { return app.Boxes().ShownTexts().size() == expected; }, 10000);
        } else {
            // A box that must not come cannot be waited for, so the test lets a fixed time pass
            // instead.
            QTest::qWait(200); // the opener's end arrives; no box
        }
        // Ends the test on a wrong count, because last() needs a list that is not empty.
        ASSERT_EQ(app.Boxes().ShownTexts().size(), expected) << exitCode;
        if (exitCode != 0) {
            EXPECT_EQ(app.Boxes().ShownTexts().last(), CStringTable::Load(229));
        }
        EXPECT_TRUE(dlg.isVisible());
    }
}

TEST(D621_Dialog, CompletionDialogsShowAndCopyTheWholePathUnderAWholeTitle)
{
    CModelTestApp app;
    CZWTINI& ini = *app.GetINI();
    const QString path = app.Folder() + "usr/log/ファイル収集結果.txt";
    ini.SetText(CZWTINI::kCheckUpFName, path);
    ini.SetText(CZWTINI::kBackUpFName, path);
    CKSX doc;
    doc.Init();
    CD621_Dialog batch(nullptr, 1, 2, 3, &ini, &doc);
    CD7131_Dialog collected(nullptr, &ini);
    // The casts give both pointers one type, without which the braced list could not be looped
    // over.
    for (QDialog* dlg : {static_cast<QDialog*>(&batch), static_cast<QDialog*>(&collected)}) {
        SCOPED_TRACE(dlg->windowTitle().toStdString());
        dlg->open();
        auto* box = dlg->findChild<QLineEdit*>("c1205");
        EXPECT_EQ(box->text(), path);
        EXPECT_TRUE(box->isReadOnly());
        // The box must be wider than the path in its own font, so that no part is scrolled out of
        // sight. The next check does the same for the title, measured in the dialog's font.
        EXPECT_GT(box->width(), box->fontMetrics().horizontalAdvance(path));
        EXPECT_GT(dlg->width(), dlg->fontMetrics().horizontalAdvance(dlg->windowTitle()));
        box->selectAll();
        box->copy();
        EXPECT_EQ(QGuiApplication::clipboard()->text(), path);
    }
}
