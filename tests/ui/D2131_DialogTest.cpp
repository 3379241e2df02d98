/*
 * Checks how CD2131_Dialog takes a file, its format, its encoding and three numbers, and which
 * combinations it refuses. Each test builds the dialog on a started application whose home folder
 * holds three small text files. File dialogs and message boxes opened on the way are answered by
 * scripts held in CDialogRunner, so a script has to be queued before the call that opens its box.
 * TearDown fails a test in which the runner reports an unhandled dialog.
 */
#include "dialogs/D2131_Dialog.h"

#include "core/StringTable.h"
#include "core/UiServices.h"
#include "dialogs/ComboBoxExt.h"
#include "dialogs/EditFName.h"
#include "model/M030100_ConvTableFile.h"
#include "platform/FileReason.h"
#include "tests/support/UiTestSupport.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// A message as its box shows it.
QString Box(int id) { return CStringTable::Load(id).replace("\r\n", "\n"); }

const QByteArray kSjisTab("\x95\x69\x96\xBC\t\x92\x6C\r\n", 8); // 品名 TAB 値 in Shift-JIS

class D2131_Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner is used through static calls, so its queue outlives a test; a script left by
        // an earlier one would answer the first dialog here.
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start());
        ASSERT_TRUE(WriteAllBytes(Tab(), "a\tb\r\n"));
        ASSERT_TRUE(WriteAllBytes(Comma(), "a,b\r\n"));
        ASSERT_TRUE(WriteAllBytes(Sjis(), kSjisTab));
    }
    void TearDown() override { EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(",").toStdString(); }
    QString Tab() const { return m_ui.Home().FilePath("usr/work/tab.txt"); }
    QString Comma() const { return m_ui.Home().FilePath("usr/work/comma.txt"); }
    QString Sjis() const { return m_ui.Home().FilePath("usr/work/sjis.txt"); }
    static QString Workbook() { return TestDataPath("excel/sample.xls"); }
    // The file dialog: the encoding of that name (none: as offered) and the path.
    static void Choose(const QString& path, const QString& encoding = QString())
    {
        // path and encoding are captured by value because the script runs later, in OnBrowse, when
        // the parameters of Choose are gone.
        CDialogRunner::Push([path, encoding](QDialog& dlg) {
            if (!encoding.isEmpty()) {
                auto* list = dlg.findChild<CComboBoxExt*>("c1020");
                list->setCurrentIndex(list->findText(encoding));
            }
            static_cast<QFileDialog&>(dlg).selectFile(path);
            dlg.accept();
        });
    }
    static void Set(CD2131_Dialog& dlg, const char* name, const QString& text) { dlg.findChild<QLineEdit*>(name)->setText(text); }
    // Presses OK; the message shown (empty when the dialog closed).
    static QString Ok(CD2131_Dialog& dlg)
    {
        QString shown;
        Script::Answer(MessageAnswer::kOk, &shown);
        dlg.findChild<QPushButton*>("c1")->click();
        // An accepted dialog shows no box and leaves the script queued. It would then answer a
        // later dialog and write to shown, a local that is gone by then.
        if (CDialogRunner::PendingScripts() > 0)
            CDialogRunner::Reset(); // no box came
        return shown;
    }
    CUiTestApp m_ui;
};

} // namespace

// The rows for 180, 182 and 184 each leave one number empty beside a matching file. The row with
// no file and no numbers expects 176, which shows that the file check comes before the number
// checks.
TEST_F(D2131_Dialog, OkChecksTheFileForItsFormatFirstThenTheThreeNumbers)
{
    struct Case {
        const char* radio;
        int file; // 0 none, 1 TAB file, 2 comma file
        const char *first, *search, *replace;
        int message; // 0: accepted
    } cases[] = {
        {"c1238", 0, "1", "1", "2", 174}, {"c1239", 2, "1", "1", "2", 176}, {"c1240", 1, "1", "1", "2", 178},
        {"c1240", 2, "", "1", "2", 180},  {"c1239", 1, "2", "", "2", 182},  {"c1239", 1, "２", "1", "", 184},
        {"c1239", 0, "", "", "", 176},    {"c1239", 1, "２", "1", "3", 0},
    };
    for (const Case& c : cases) {
        CD2131_Dialog dlg(nullptr, nullptr);
        dlg.open();
        if (c.file != 0) {
            // The file is picked under its own format, and the format under test is set
            // afterwards. In the second row the comma file is loaded with c1240, then c1239 is
            // clicked, and OK answers 176.
            dlg.findChild<QRadioButton*>(c.file == 1 ? "c1239" : "c1240")->click();
            Choose(c.file == 1 ? Tab() : Comma());
            dlg.OnBrowse();
        }
        dlg.findChild<QRadioButton*>(c.radio)->click();
        Set(dlg, "c1244", QString::fromUtf8(c.first));
        Set(dlg, "c1083", QString::fromUtf8(c.search));
        Set(dlg, "c1084", QString::fromUtf8(c.replace));
        const QString shown = Ok(dlg);
        SCOPED_TRACE(c.message);
        if (c.message == 0) {
            EXPECT_TRUE(shown.isEmpty()) << shown.toStdString();
            EXPECT_EQ(dlg.result(), QDialog::Accepted);
            EXPECT_EQ(dlg.Values().firstRecord, 2); // full-width digits count at OK
            EXPECT_EQ(dlg.Values().searchField, 1);
            EXPECT_EQ(dlg.Values().replaceField, 3);
            EXPECT_EQ(dlg.Values().format, 1);
            EXPECT_EQ(dlg.GetFName(), Tab());
        } else {
            EXPECT_EQ(shown, Box(c.message));
            EXPECT_TRUE(dlg.isVisible());
        }
    }
}

TEST_F(D2131_Dialog, AWorkbookFillsTheSheetsAndASheetLeftSetRefusesTheTabFormat)
{
    CD2131_Dialog dlg(nullptr, nullptr);
    dlg.open();
    dlg.findChild<QRadioButton*>("c1238")->click();
    Choose(Workbook());
    dlg.OnBrowse();
    auto* sheets = dlg.findChild<CComboBoxExt*>("c1035");
    ASSERT_GT(sheets->count(), 0);
    EXPECT_TRUE(sheets->isEnabled());
    EXPECT_EQ(dlg.GetSheet(), sheets->itemText(0));
    dlg.findChild<QRadioButton*>("c1239")->click(); // the workbook and its sheet stay
    Set(dlg, "c1244", "1");
    Set(dlg, "c1083", "1");
    Set(dlg, "c1084", "2");
    EXPECT_EQ(Ok(dlg), Box(176));
    dlg.findChild<QRadioButton*>("c1238")->click();
    // The same file, sheet and numbers pass once the format is c1238 again, with no second browse,
    // so the refusal has cleared none of them.
    EXPECT_EQ(Ok(dlg), QString());
    EXPECT_EQ(dlg.Values().format, 0);
}

TEST_F(D2131_Dialog, AnEditedTableWhoseFileIsGoneStartsWithoutAFile)
{
    CM030100_ConvTableFile table(m_ui.Home().FilePath("usr/work/gone.xls"), 0);
    table.m_nRdb = 1;
    table.m_nFormat = 0;
    table.m_strSheet = QStringLiteral("Sheet1");
    table.m_nFirstRecord = 2;
    table.m_nSearchField = 0;
    QString shown;
    // The message comes from the constructor, so its answer is queued before dlg is built.
    Script::Answer(MessageAnswer::kOk, &shown);
    CD2131_Dialog dlg(nullptr, &table);
    EXPECT_EQ(shown, Box(247).replace("XXXX", table.m_strFName + "\n" + CFileReason::Text(ENOENT)));
    // The file and its sheet are dropped, while the first record 2 and the format, 0 for c1238,
    // still come from the table.
    EXPECT_TRUE(dlg.GetFName().isEmpty());
    EXPECT_TRUE(dlg.GetSheet().isEmpty());
    EXPECT_TRUE(dlg.findChild<CEditFName*>("c1298")->GetPathName().isEmpty());
    EXPECT_EQ(dlg.findChild<QLineEdit*>("c1244")->text(), "2");
    EXPECT_TRUE(dlg.findChild<QLineEdit*>("c1083")->text().isEmpty()); // column 0 shows nothing
    EXPECT_TRUE(dlg.findChild<QRadioButton*>("c1238")->isChecked());
}

TEST_F(D2131_Dialog, AnotherEncodingThanTheFileSaysIsTheUsersChoice)
{
    struct Case {
        int answer;
        short encoding;
        bool keepsFile;
    } cases[] = {{MessageAnswer::kYes, 2, true}, {MessageAnswer::kNo, 5, true}, {MessageAnswer::kCancel, 0, false}};
    for (const Case& c : cases) {
        CD2131_Dialog dlg(nullptr, nullptr);
        dlg.open();
        // Two scripts are needed: the file dialog opens first, then the question about the
        // encoding, and they are queued in that order.
        Choose(Sjis(), QStringLiteral("UTF-8"));
        QString shown;
        Script::Answer(c.answer, &shown);
        dlg.OnBrowse();
        EXPECT_EQ(shown, Box(190).replace("XXXX", Sjis()).replace("YYYY", "シフトJIS").replace("ZZZZ", "UTF-8"));
        // Yes and No both keep the file but store different encodings, 2 and 5; Cancel leaves no
        // file and encoding 0.
        EXPECT_EQ(dlg.Values().encoding, c.encoding) << c.answer;
        EXPECT_EQ(dlg.GetFName(), c.keepsFile ? Sjis() : QString());
        // The answer changes what the dialog returns; the bytes on disk stay as SetUp wrote them.
        EXPECT_EQ(ReadAllBytes(Sjis()), kSjisTab);
    }
}
