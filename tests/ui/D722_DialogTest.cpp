/*
 * Opens a settings dialog with four pages on a started test app, changes its child widgets and
 * checks where OK puts the values. They go into the style sheet held by the document and, when the
 * check box c1263 is set, into zwt.ini and the settings in memory as well. Expected message boxes
 * and file choices are scripted before the click that brings them up, since the click returns only
 * after they are answered. The fixture starts the app before each test and afterwards checks that
 * no dialog was left unhandled.
 */
#include "core/StringTable.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/D7221_Page.h"
#include "dialogs/D7222_Page.h"
#include "dialogs/D7223_Page.h"
#include "dialogs/D7224_Page.h"
#include "dialogs/D722_Dialog.h"
#include "model/KSX.h"
#include "core/TraceLog.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "platform/IniFile.h"
#include "tests/support/UiTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>

namespace {
// Gives each test a freshly started app, so changes to the document or zwt.ini do not carry over
// to the next test.
class D722_Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The runner's record is static and outlives a test, so it is emptied before the app
        // starts and could add to it.
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start());
    }
    void TearDown() override
    {
        // A message box that a test did not expect is reported here by name, even when the test's
        // own checks passed.
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    // Both accessors hand out objects of the running app, so they are usable only after SetUp()
    // has started it.
    CKSX& Doc() { return *m_ui.App().GetDocument(); }
    CZWTINI& Ini() { return *m_ui.App().GetINI(); }
    // Two layout applications in the settings; the second has related programs listed out of
    // alphabetical order.
    void WriteTwoLayoutApplications()
    {
        CIniFile ini;
        // Loads the existing file first, so that application 1 and the other sections survive the
        // save.
        ASSERT_EQ(ini.Load(Ini().GetIniPath()), 0);
        const QString s = QStringLiteral("LAYOUT_SOFT");
        ini.SetString(s, "COUNT", "2");
        ini.SetString(s, "NAME_2", "Other");
        ini.SetString(s, "FNAME_2", "usr\\work\\other.ptk");
        ini.SetString(s, "EXE_FOLDER_2", "sys\\other");
        ini.SetString(s, "IMPORT_EXE_2", "other_import");
        ini.SetString(s, "OPTION_COUNT_2", "2");
        // The last number is the application and the one before it the program: OPTION_EXE_1_2 is
        // the first program of application 2. Zeta comes before Alpha so that a sorted list can be
        // told from the file's order.
        ini.SetString(s, "OPTION_EXE_1_2", "/opt/zeta");
        ini.SetString(s, "OPTION_NAME_1_2", "Zeta");
        ini.SetString(s, "OPTION_EXE_2_2", "/opt/alpha");
        ini.SetString(s, "OPTION_NAME_2_2", "Alpha");
        ASSERT_EQ(ini.Save(Ini().GetIniPath()), 0);
        // The app read its settings at the start, so they have to be read again before a dialog
        // can offer the second application.
        ASSERT_EQ(Ini().ReadINI(), 0);
    }
    CUiTestApp m_ui;
};

// Finds a widget by object name and type. A name that is missing, or belongs to a widget of
// another type, is reported with the name.
template <class T>
T* Child(QWidget& dlg, const char* name)
{
    T* w = dlg.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}
} // namespace

TEST_F(D722_Dialog, OpensOnTheStartPageWithTheStyleSheetsValues)
{
    for (int page = 0; page < 4; ++page) {
        CD722_Dialog dlg(nullptr, page, Doc(), Ini(), true);
        // The dialog is not opened here: the constructor alone has to select the page.
        EXPECT_EQ(Child<QTabWidget>(dlg, "c1029")->currentIndex(), page);
    }
    CD722_Dialog dlg(nullptr, 0, Doc(), Ini(), true);
    EXPECT_EQ(Child<QComboBox>(dlg, "c1289")->currentText(), "PT-K7");
    EXPECT_EQ(Child<QLineEdit>(dlg, "c1266")->text(), "~");
    EXPECT_EQ(Child<QLineEdit>(dlg, "c1267")->text(), "のコピー");
    EXPECT_EQ(Child<QLineEdit>(dlg, "c1275")->text(), "￥ｎ");
    EXPECT_TRUE(Child<QPushButton>(dlg, "c1")->isEnabled());
    EXPECT_FALSE(Child<QPushButton>(dlg, "c1349")->isEnabled()); // nothing selected
}

TEST_F(D722_Dialog, OkNeedsTheTextsAndKeepsALayoutApplicationNotChosen)
{
    CD722_Dialog dlg(nullptr, 1, Doc(), Ini(), true);
    dlg.open();
    auto* ok = Child<QPushButton>(dlg, "c1");
    // Empties one text at a time and puts it back, so each of the three is shown to block OK by
    // itself.
    for (const char* name : {"c1266", "c1267", "c1275"}) {
        auto* edit = Child<QLineEdit>(dlg, name);
        const QString old = edit->text();
        edit->clear();
        EXPECT_FALSE(ok->isEnabled()) << name;
        // click() does nothing on a disabled button, while the Return key goes to the dialog and
        // takes another path. Both have to be refused.
        ok->click(); // refused: the dialog stays
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible()) << name;
        edit->setText(old);
        EXPECT_TRUE(ok->isEnabled()) << name;
    }
    // The processed-column suffix takes one character.
    auto* suffix = Child<QLineEdit>(dlg, "c1266");
    suffix->clear();
    QTest::keyClicks(suffix, "ab");
    EXPECT_EQ(suffix->text(), "a");
    // Closes without OK, so the second dialog starts from a document that the edits above did not
    // touch.
    dlg.reject();

    // A layout application that zwt.ini does not list: nothing is chosen, the page says that OK
    // keeps it, and OK takes the other settings, into zwt.ini too without touching its NAME.
    Doc().m_pInitial->m_LayoutSoft.m_strName = "Unknown";
    // Built after the name was changed, because the dialog looks the document's application up in
    // the list of zwt.ini.
    CD722_Dialog other(nullptr, 0, Doc(), Ini(), true);
    other.open();
    EXPECT_EQ(Child<QComboBox>(other, "c1289")->currentIndex(), -1);
    // isHidden() asks whether the label itself was hidden, which does not depend on its page or
    // window being on screen.
    EXPECT_FALSE(Child<QLabel>(other, "c1350")->isHidden());
    EXPECT_TRUE(Child<QLabel>(other, "c1350")->text().startsWith("レイアウトソフトが選択されていません。"));
    Child<QLineEdit>(other, "c1267")->setText("の写し");
    Child<QCheckBox>(other, "c1263")->setChecked(true);
    Child<QPushButton>(other, "c1")->click();
    EXPECT_EQ(other.result(), QDialog::Accepted);
    EXPECT_EQ(Doc().m_pInitial->m_LayoutSoft.GetName(), "Unknown");
    EXPECT_EQ(Doc().m_pStyleDefinitions->m_pCopy->m_strSuffix, "の写し");
    CIniFile written;
    ASSERT_EQ(written.Load(Ini().GetIniPath()), 0);
    // The document says "Unknown" while the file keeps the name it had, so an application that is
    // not listed is not written out.
    EXPECT_EQ(written.GetString("LAYOUT_SOFT", "NAME"), "PT-K7");
    EXPECT_EQ(written.GetString("COPY", "SUFFIX"), "の写し");

    // Choosing one hides the note.
    emit Child<QComboBox>(other, "c1289")->activated(0);
    EXPECT_TRUE(Child<QLabel>(other, "c1350")->isHidden());
}

TEST_F(D722_Dialog, OkWritesTheStyleSheetAndOnlyWithTheCheckBoxTheIni)
{
    const QByteArray iniBefore = ReadAllBytes(Ini().GetIniPath());
    CIniFile original;
    ASSERT_EQ(original.Load(Ini().GetIniPath()), 0);
    const short paletteBefore = Ini().GetShowDialogFieldPalette();
    // The pass without the check box comes first: it must leave zwt.ini as it was, so the second
    // pass starts from the same file.
    for (bool system : {false, true}) {
        SCOPED_TRACE(system);
        // The first pass leaves the flag set, and the check after OK would then prove nothing in
        // the second.
        Doc().m_bOptionsModified = false;
        CD722_Dialog dlg(nullptr, 1, Doc(), Ini(), true);
        dlg.open();
        Child<QLineEdit>(dlg, "c1267")->setText(system ? "の写し" : "コピー2");
        Child<QRadioButton>(dlg, "c1343")->click(); // always: the style sheet's own choice
        Child<QCheckBox>(dlg, "c1345")->click();
        Child<QCheckBox>(dlg, "c1263")->setChecked(system);
        // Edited by hand while the dialog is open: the write keeps these.
        const QByteArray edited = ReadAllBytes(Ini().GetIniPath())
                                      .replace("LEVEL=1", "LEVEL=2")
                                      .append("[MY_SECTION]\r\nMY_KEY=mine\r\n");
        // The hand edit is written only in the pass that saves zwt.ini. In the other pass the file
        // must stay equal to iniBefore, byte for byte.
        if (system) {
            ASSERT_TRUE(WriteAllBytes(Ini().GetIniPath(), edited));
        }
        Child<QPushButton>(dlg, "c1")->click();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        // The flag belongs to the style sheet, so it is set with and without the check box.
        EXPECT_TRUE(Doc().m_bOptionsModified);
        EXPECT_EQ(Doc().m_pStyleDefinitions->m_pCopy->m_strSuffix, system ? "の写し" : "コピー2");
        EXPECT_EQ(Doc().m_pInitial->m_ShowDialog.GetFieldPalette(), 2);
        if (!system) {
            EXPECT_EQ(ReadAllBytes(Ini().GetIniPath()), iniBefore);
            continue;
        }
        CIniFile written;
        // Reads the file anew, since the settings in memory could hold the new value without it
        // having been written.
        ASSERT_EQ(written.Load(Ini().GetIniPath()), 0);
        EXPECT_EQ(written.GetString("COPY", "SUFFIX"), "の写し");
        EXPECT_EQ(written.GetString("LOG", "LEVEL"), "2");
        EXPECT_EQ(written.GetString("MY_SECTION", "MY_KEY"), "mine");
        // Only the line of the changed value differs from the file as it was on disk.
        EXPECT_EQ(ReadAllBytes(Ini().GetIniPath()),
                  QByteArray(edited).replace("SUFFIX=のコピー", "SUFFIX=の写し"));
        // The settings in memory follow the file, so the app need not read zwt.ini again.
        EXPECT_EQ(Ini().GetCopySuffix(), "の写し");
        // The palette and confirmation choices clicked above stay with the style sheet: even with
        // the check box set, neither their keys in zwt.ini nor the palette value in memory change.
        EXPECT_EQ(written.GetString("SHOW_DIALOG", "FIELD_PALETTE"), original.GetString("SHOW_DIALOG", "FIELD_PALETTE"));
        EXPECT_EQ(written.GetString("SHOW_DIALOG", "CONFIRMATION"), original.GetString("SHOW_DIALOG", "CONFIRMATION"));
        EXPECT_EQ(Ini().GetShowDialogFieldPalette(), paletteBefore);
    }
}

TEST_F(D722_Dialog, AFailedWriteIsNamedAndTheDialogStaysWithItsValues)
{
    const QString path = Ini().GetIniPath();
    const QByteArray before = ReadAllBytes(path);
    // One dialog serves both failures and the final success, so its entries have to outlast two
    // refused writes.
    CD722_Dialog dlg(nullptr, 1, Doc(), Ini(), true);
    dlg.open();
    Child<QLineEdit>(dlg, "c1267")->setText("の写し");
    Child<QCheckBox>(dlg, "c1263")->setChecked(true);
    // arrange sets the failure up, restore takes it away, and error is the errno value whose text
    // the user and the trace log must get.
    struct Case {
        const char* name;
        std::function<void()> arrange, restore;
        int error;
    };
    const Case cases[] = {
        {"full disk", [] { CFileWriter::InjectFailureAfter(0); }, [] { CFileWriter::InjectFailureAfter(-1); }, ENOSPC},
        {"a folder in its place",
         [&] {
             // The file has to go first, because mkpath() cannot create a folder where a file of
             // that name exists.
             QFile::remove(path);
             QDir().mkpath(path);
         },
         [&] {
             // The folder must be gone before the file can be written back in its place.
             QDir().rmdir(path);
             WriteAllBytes(path, before);
         },
         EISDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        QString shown;
        // Scripted before the click, because the box appears and is answered while click() is
        // still running. Its text lands in `shown`.
        Script::Answer(MessageAnswer::kOk, &shown);
        Child<QPushButton>(dlg, "c1")->click();
        // Undone at once, before any check, so that the file can be read below and the next case
        // starts from a good one.
        c.restore();
        const QString named = path + "\n" + CFileReason::Text(c.error);
        EXPECT_EQ(shown, named);
        EXPECT_TRUE(dlg.isVisible());
        EXPECT_EQ(Child<QLineEdit>(dlg, "c1267")->text(), "の写し");
        // A failed write must leave the document and the settings in memory at their old values,
        // so OK may not hand anything over before the file is written.
        EXPECT_EQ(Doc().m_pStyleDefinitions->m_pCopy->m_strSuffix, "のコピー");
        EXPECT_FALSE(Doc().m_bOptionsModified);
        EXPECT_EQ(Ini().GetCopySuffix(), "のコピー");
        EXPECT_EQ(ReadAllBytes(path), before);
        // The trace log is UTF-16 and has to be decoded before it can be searched. It names the
        // path and the same reason as the box.
        EXPECT_TRUE(ReadUtf16Text(CTraceLog::CurrentFile())
                        .contains("CZWTINI::WriteINI() [ERROR] " + path + ": " + CFileReason::Text(c.error)));
    }
    // Once the file can be written again, the same OK goes through.
    Child<QPushButton>(dlg, "c1")->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(Ini().GetCopySuffix(), "の写し");
    EXPECT_EQ(Doc().m_pStyleDefinitions->m_pCopy->m_strSuffix, "の写し");
}

// Does not use the fixture, whose SetUp() starts the app at once: here zwt.ini has to be replaced
// before the start.
TEST(D722_DialogWithoutLayoutApplication, StartsAndConfirmsTheOtherSettings)
{
    CDialogRunner::Reset();
    CUiTestApp ui;
    // No layout application listed, and a count that once kept the start busy for ever.
    const QString path = ui.Home().FilePath("zwt.ini");
    // Replaces the whole file, so each setting other than COUNT is missing when the app starts.
    ASSERT_TRUE(WriteAllBytes(path, "[LAYOUT_SOFT]\r\nCOUNT=2147483647\r\n"));
    ASSERT_TRUE(ui.Start());
    EXPECT_TRUE(ReadUtf16Text(CTraceLog::CurrentFile())
                    .contains("[LAYOUT_SOFT] COUNT=2147483647（2行目）の番号付きのキーは0件分です。"));
    CKSX& doc = *ui.App().GetDocument();
    CD722_Dialog dlg(nullptr, 0, doc, *ui.App().GetINI(), true);
    dlg.open();
    EXPECT_EQ(Child<QComboBox>(dlg, "c1289")->count(), 0);
    // With an empty list there is nothing to choose, so the box is disabled, yet OK must stay
    // available for the other pages.
    EXPECT_FALSE(Child<QComboBox>(dlg, "c1289")->isEnabled());
    EXPECT_TRUE(Child<QLabel>(dlg, "c1350")->isVisible());
    EXPECT_TRUE(Child<QLabel>(dlg, "c1350")->text().startsWith("zwt.ini にレイアウトソフトが登録されていないため"));
    auto* ok = Child<QPushButton>(dlg, "c1");
    EXPECT_TRUE(ok->isEnabled());
    Child<QTabWidget>(dlg, "c1029")->setCurrentIndex(2);
    Child<QCheckBox>(dlg, "c1268")->click(); // after row extraction: off
    Child<QCheckBox>(dlg, "c1263")->setChecked(true);
    ok->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(doc.m_pExecution->m_aIntermediate[0]->m_nOutput, 0);
    // The document still carries an application name although the list is empty. The checks below
    // show that OK does not write it to the file and leaves COUNT alone.
    EXPECT_EQ(doc.m_pInitial->m_LayoutSoft.GetName(), "PT-K7");
    CIniFile written;
    ASSERT_EQ(written.Load(path), 0);
    EXPECT_EQ(written.GetString("INTERMEDIATE_RECORD_SELECTION", "OUTPUT"), "no");
    EXPECT_FALSE(written.HasKey("LAYOUT_SOFT", "NAME"));
    EXPECT_EQ(written.GetString("LAYOUT_SOFT", "COUNT"), "2147483647");
    // Takes the place of the fixture's check in TearDown().
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty());
}

TEST_F(D722_Dialog, CancelChangesNothing)
{
    CD722_Dialog dlg(nullptr, 3, Doc(), Ini(), true);
    dlg.open();
    Child<QLineEdit>(dlg, "c1275")->setText("<br>");
    Child<QPushButton>(dlg, "c2")->click();
    // The edit was made in the dialog only. Until OK, neither the document's value nor its flag
    // may move.
    EXPECT_EQ(Doc().m_pFileProcess->m_pExcel->GetReturn(), "￥ｎ");
    EXPECT_FALSE(Doc().m_bOptionsModified);
}

TEST_F(D722_Dialog, AnotherApplicationBringsItsProgramsAndTheSameOneChangesNothing)
{
    WriteTwoLayoutApplications();
    {
        CD722_Dialog dlg(nullptr, 0, Doc(), Ini(), false);
        dlg.open();
        // Choosing the entry that is already current sends activated() too, so the dialog has to
        // compare the applications and not take the signal as a change.
        emit Child<QComboBox>(dlg, "c1289")->activated(0); // the same application again
        Child<QPushButton>(dlg, "c1")->click();
        EXPECT_FALSE(Doc().m_bOptionsModified);
    }
    CD722_Dialog dlg(nullptr, 0, Doc(), Ini(), false);
    dlg.open();
    auto* combo = Child<QComboBox>(dlg, "c1289");
    ASSERT_EQ(combo->count(), 2);
    // Both steps are needed: setCurrentIndex() moves the selection without activated(), and
    // sending activated() does not move the selection.
    combo->setCurrentIndex(1);
    emit combo->activated(1);
    // Sorted by name; each name keeps its own program.
    auto* list = Child<QListWidget>(dlg, "c1003");
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), "Alpha");
    QStringList started;
    // Replaces the real start by a record of the program's path and returns 0 for success, so
    // nothing is run and no box appears.
    dlg.Page0()->SetProgramStarter([&](const QString& program) {
        started << program;
        return 0;
    });
    list->setCurrentRow(0);
    EXPECT_TRUE(Child<QPushButton>(dlg, "c1349")->isEnabled());
    Child<QPushButton>(dlg, "c1349")->click();
    EXPECT_EQ(started, QStringList{"/opt/alpha"});

    // A program that is not there: 308 names it, the dialog stays.
    dlg.Page0()->SetProgramStarter({});
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    list->setCurrentRow(1);
    Child<QPushButton>(dlg, "c1349")->click();
    // The expected text has the program in place of XXXX and plain line feeds, since the box shows
    // the table's CR LF as LF.
    EXPECT_EQ(shown, CStringTable::Load(308).replace("XXXX", "/opt/zeta").replace("\r\n", "\n"));
    EXPECT_TRUE(dlg.isVisible());

    Child<QPushButton>(dlg, "c1")->click();
    const CM0909_LayoutSoft& soft = Doc().m_pInitial->m_LayoutSoft;
    EXPECT_TRUE(Doc().m_bOptionsModified);
    EXPECT_EQ(soft.GetName(), "Other");
    EXPECT_EQ(soft.m_strImportExe, "other_import");
    // Sorting affects only the list on the page: the document keeps the order of zwt.ini, Zeta
    // before Alpha.
    EXPECT_EQ(soft.m_aOptionName, QStringList({"Zeta", "Alpha"}));
    // The relative folder from zwt.ini is put behind the program folder, with its backslash kept
    // as written.
    EXPECT_EQ(soft.m_strExeFolder, Ini().GetProgramFolder() + "sys\\other");
}

TEST_F(D722_Dialog, IntermediateRowsAndTheExcelSubstitute)
{
    // The last argument is false here, and with it the substitute field c1275 is disabled. The
    // tests that edit this field pass true.
    CD722_Dialog dlg(nullptr, 2, Doc(), Ini(), false);
    dlg.open();
    const QString path = Doc().m_pExecution->m_aIntermediate[0]->m_strFName;
    ASSERT_TRUE(Child<QCheckBox>(dlg, "c1268")->isChecked());
    EXPECT_TRUE(Child<QPushButton>(dlg, "c1272")->isEnabled());
    Child<QCheckBox>(dlg, "c1268")->click();
    // A row's check box governs only its own browse button: c1272 goes off with it while c1273 of
    // the next row stays on.
    EXPECT_FALSE(Child<QPushButton>(dlg, "c1272")->isEnabled());
    EXPECT_TRUE(Child<QPushButton>(dlg, "c1273")->isEnabled());
    // Browse takes the chosen path.
    const QString sorted = m_ui.Home().FilePath("usr/work/sorted.tsv");
    // Scripted before the click, because the file dialog is answered while click() is running.
    Script::ChooseFile(sorted);
    Child<QPushButton>(dlg, "c1273")->click();
    // A saved or changed style sheet keeps its substitute.
    EXPECT_FALSE(Child<QLineEdit>(dlg, "c1275")->isEnabled());
    Child<QPushButton>(dlg, "c1")->click();
    EXPECT_EQ(Doc().m_pExecution->m_aIntermediate[0]->m_nOutput, 0);
    // Switching the output off keeps the file name, so the row can be switched on again without
    // choosing a file anew.
    EXPECT_EQ(Doc().m_pExecution->m_aIntermediate[0]->m_strFName, path);
    EXPECT_EQ(Doc().m_pExecution->m_aIntermediate[1]->m_strFName, sorted);
    EXPECT_TRUE(Doc().m_bOptionsModified);
}
