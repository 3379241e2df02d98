/*
 * Checks a dialog that lists a document's sections and returns the chosen one. To read them it
 * starts an instance of an external program, which must be gone again afterwards, whether the
 * reading worked or not. An instance that was already running is left alone and makes the reading
 * fail. Each failure looks the same to the user: an empty, disabled list and a dialog that can
 * only be cancelled.
 */
#include "dialogs/D811_Dialog.h"

#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "tests/core/PtkTestHome.h"

#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
class D811_Dialog : public ::testing::Test {
protected:
    // The app is only constructed here, not started, so its settings have to be read before a
    // dialog uses them.
    void SetUp() override { app.GetINI()->ReadINI(); }

    static QListWidget* List(CD811_Dialog& dlg) { return dlg.findChild<QListWidget*>("c1293"); }
    static QStringList Names(CD811_Dialog& dlg)
    {
        QStringList out;
        for (int i = 0; i < List(dlg)->count(); ++i)
            out << List(dlg)->item(i)->text();
        return out;
    }

    // Declared before the app, which takes its path from it. Members are destroyed in reverse
    // order, so the folder outlives the app.
    CPtkTestHome home;
    CZWTApp app{home.Path()};
};
} // namespace

TEST_F(D811_Dialog, SectionsInDocumentOrderFirstSelectedAndTheChosenOneReturned)
{
    const QString doc = home.MakeDocument("三部 構成.ptk", {"表紙", "本 文", "奥付"});
    ASSERT_FALSE(doc.isEmpty());
    {
        // The block ends the first dialog before the second one reads the same document.
        CD811_Dialog dlg(nullptr, doc);
        dlg.open();
        EXPECT_EQ(Names(dlg), QStringList({"表紙", "本 文", "奥付"}));
        EXPECT_EQ(List(dlg)->currentRow(), 0);
        dlg.findChild<QPushButton*>("c1")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(dlg.GetSection(), "表紙");
    }
    CD811_Dialog dlg(nullptr, doc);
    dlg.open();
    List(dlg)->setCurrentRow(1);
    dlg.findChild<QPushButton*>("c1")->click();
    EXPECT_EQ(dlg.GetSection(), "本 文");
    // The instance it started is gone again.
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

TEST_F(D811_Dialog, AnyFailedReadingLeavesAnEmptyDisabledListAndOnlyCancel)
{
    const QString unreadable = home.FilePath("壊れた.ptk");
    ASSERT_TRUE(WriteAllBytes(unreadable, "PTK7 DOCUMENT 1\nSECTION 99 1\n"));
    const QString empty = home.MakeDocument("空.ptk", {});
    const QString doc = home.MakeDocument("文書.ptk", {"本文"});
    // The last two cases use a document that can be read, so their failure comes from the program
    // and not from the file. Their order matters, because the environment set for one is taken
    // back by the other.
    const struct {
        const char* what;
        QString path;
    } cases[] = {
        {"no path", QString()},
        {"unreadable document", unreadable},
        {"no sections", empty},
        {"missing document", home.FilePath("ない.ptk")},
        {"program missing", doc},
        {"already running", doc}, // last: the running instance stays
    };
    for (const auto& c : cases) {
        const QString what = QString::fromLatin1(c.what);
        // Stays set after this case, until the next one removes it.
        if (what == "program missing")
            qputenv("ZWT_PTK7", "/nonexistent/ptk7");
        if (what == "already running") {
            qunsetenv("ZWT_PTK7");
            // Starts an instance before the dialog does, as if the user had the program open.
            ASSERT_TRUE(home.StartHolder({}));
        }
        CD811_Dialog dlg(nullptr, c.path);
        dlg.open();
        EXPECT_EQ(List(dlg)->count(), 0) << c.what;
        EXPECT_FALSE(List(dlg)->isEnabled()) << c.what;
        EXPECT_FALSE(dlg.findChild<QPushButton*>("c1")->isEnabled()) << c.what;
        // The last case is left out, since its own instance keeps running by design and the wait
        // could not succeed.
        if (what != "already running") {
            EXPECT_TRUE(CPtkTestHome::WaitGone()) << c.what; // never left running
        }
        dlg.findChild<QPushButton*>("c2")->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(CPtkTestHome::IsRunning()); // the user's instance was not ended
    qunsetenv("ZWT_PTK7");
}
