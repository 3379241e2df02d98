/*
 * Tests the dialog that asks where a missing file has gone: what it shows, which replacement it
 * accepts, and the code it ends with. The fixture starts an application for each test and checks
 * at the end that no dialog went unhandled. Browse scripts the file chooser and then presses the
 * browse button, so the chooser has been answered when it returns. The last test reaches the same
 * dialog through a real document open.
 */
#include "dialogs/D110_Dialog.h"

#include "core/UiServices.h"
#include "tests/support/UiTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {
// Browses, capturing what the file dialog offered, and chooses `path`; `shown` takes the text of
// the box that follows, when one is expected.
void Browse(CD110_Dialog& dlg, const QString& path, QStringList* filters = nullptr, QString* suffix = nullptr,
            QString* shown = nullptr)
{
    // The captures are copies, but the output pointers still refer to the caller's variables. The
    // cast relies on the next dialog being a file dialog.
    CDialogRunner::Push([=](QDialog& d) {
        auto& files = static_cast<QFileDialog&>(d);
        if (filters)
            *filters = files.nameFilters();
        if (suffix)
            *suffix = files.defaultSuffix();
        files.selectFile(path);
        // Called through QDialog, since QFileDialog's own accept() is protected.
        d.accept();
    });
    // Queued after the chooser's handler and before the click, because both dialogs come up during
    // the click.
    if (shown)
        Script::Answer(MessageAnswer::kOk, shown);
    dlg.findChild<QPushButton*>("c1242")->click();
}

class D110_Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner is shared between tests, so it is reset before start-up can raise a dialog.
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start());
    }
    void TearDown() override
    {
        // m_ui is destroyed after TearDown, so dialogs raised while the application shuts down are
        // not covered here.
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    QString MakeFile(const QString& relative) const
    {
        const QString path = m_ui.Home().FilePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    CUiTestApp m_ui;
};
} // namespace

TEST_F(D110_Dialog, ShowsTheMissingFileAndOpensYesOnlyForTheSameName)
{
    // Kind 1 appears as オリジナルDB and the number 2 as it is. The old path uses backslashes, yet the
    // filter below must hold just data.txt.
    CD110_Dialog dlg(nullptr, QStringLiteral("/job/a.ksx"), QStringLiteral("C:\\old\\data.txt"), 1, 2);
    dlg.open();
    auto* kind = dlg.findChild<QLineEdit*>("c1038");
    EXPECT_EQ(kind->text(), "オリジナルDB");
    // Room for the longest kind whichever is shown.
    EXPECT_GT(kind->width(), kind->fontMetrics().horizontalAdvance(QStringLiteral("スタイル文自動生成用サンプル文書")));
    EXPECT_EQ(dlg.findChild<QLineEdit*>("c1036")->text(), "2");
    auto* yes = dlg.findChild<QPushButton*>("c6");
    EXPECT_FALSE(yes->isEnabled());

    QStringList filters;
    QString suffix;
    const QString good = MakeFile(QStringLiteral("moved/data.txt"));
    Browse(dlg, good, &filters, &suffix);
    EXPECT_EQ(filters, QStringList{"新ファイル (data.txt)"});
    EXPECT_EQ(suffix, "txt");
    EXPECT_EQ(dlg.GetNewFName(), good);
    EXPECT_TRUE(yes->isEnabled());

    // Data.txt differs in case: refused, and the good choice before it is gone.
    QString shown;
    Browse(dlg, MakeFile(QStringLiteral("other/Data.txt")), nullptr, nullptr, &shown);
    EXPECT_EQ(shown, "同一名称のファイルを指定してください。");
    EXPECT_TRUE(dlg.GetNewFName().isEmpty());
    EXPECT_TRUE(dlg.findChild<QLineEdit*>("c1037")->text().isEmpty());
    EXPECT_FALSE(yes->isEnabled());

    // Choosing the right file again after the refusal must enable はい once more, and pressing it
    // ends the dialog with 6, the number in its object name.
    Browse(dlg, good);
    yes->click();
    EXPECT_EQ(dlg.result(), 6);
}

TEST_F(D110_Dialog, ANameWithoutExtensionIsListedByItsName)
{
    // A number of 0 is shown as an empty field, not as "0". With no dot in TABLE the default
    // suffix is empty and the filter is the bare name.
    CD110_Dialog dlg(nullptr, QStringLiteral("/job/a.ksx"), QStringLiteral("/old/TABLE"), 7, 0);
    dlg.open();
    EXPECT_EQ(dlg.findChild<QLineEdit*>("c1036")->text(), "");
    QStringList filters;
    QString suffix;
    const QString good = MakeFile(QStringLiteral("moved/TABLE"));
    Browse(dlg, good, &filters, &suffix);
    EXPECT_EQ(filters, QStringList{"新ファイル (TABLE)"});
    EXPECT_EQ(suffix, "");
    EXPECT_EQ(dlg.GetNewFName(), good);
}

TEST_F(D110_Dialog, NoAndCancelEndWithTheirCodes)
{
    // The codes match the object names: c7 ends with 7 and c2 with 2.
    for (const auto& [button, code] : {std::pair{"c7", 7}, std::pair{"c2", 2}}) {
        CD110_Dialog dlg(nullptr, QString(), QStringLiteral("/old/x.csv"), 4, 1);
        dlg.open();
        dlg.findChild<QPushButton*>(button)->click();
        EXPECT_EQ(dlg.result(), code) << button;
    }
    // Escape must give the same code as the cancel button.
    CD110_Dialog esc(nullptr, QString(), QStringLiteral("/old/x.csv"), 4, 1);
    esc.open();
    QTest::keyClick(&esc, Qt::Key_Escape);
    EXPECT_EQ(esc.result(), 2);
}

// Opening a style sheet whose input file moved: the check asks through the dialog, and the file
// is found in its new folder.
TEST(D110_DialogOpen, OpeningAStyleSheetFindsAMovedFileThroughTheDialog)
{
    // This test does not use the fixture, so it resets the runner and checks for unhandled dialogs
    // itself.
    CDialogRunner::Reset();
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    QFile ksx(job);
    ASSERT_TRUE(ksx.open(QIODevice::ReadOnly));
    const QByteArray bytes = ksx.readAll();
    ksx.close();
    // Skips the two mark bytes; the rest is two bytes per unit, so 202 bytes hold 100 units.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    const QString real = QStringLiteral(ZWT_SOURCE_DIR "/examples/products_utf16.csv");
    // Without this check a changed example would leave the text as it was, and no file would be
    // missing.
    ASSERT_TRUE(text.contains(real));
    text.replace(real, QStringLiteral("/gone/products_utf16.csv"));
    ASSERT_TRUE(ksx.open(QIODevice::WriteOnly));
    ksx.write("\xff\xfe", 2);
    ksx.write(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    // Closing writes out buffered data before the application reads the job.
    ksx.close();

    bool asked = false;
    // The dialog appears inside Start(), so its handler is queued beforehand. That handler queues
    // another for the file chooser, which opens while this one is still running.
    CDialogRunner::Push([&](QDialog& d) {
        auto* dlg = qobject_cast<CD110_Dialog*>(&d);
        // A failed ASSERT leaves only this lambda; `asked` then stays false and the test fails
        // after Start() as well.
        ASSERT_NE(dlg, nullptr);
        asked = true;
        Browse(*dlg, real);
        dlg->findChild<QPushButton*>("c6")->click();
    });
    EXPECT_TRUE(ui.Start({job}));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
}
