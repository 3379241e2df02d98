/*
 * Drives the dialog for a processed column over the example job: how its name is proposed and made
 * unique, what blocks OK or a change of page, the one-column test, the list of conversion tables
 * and the launch from a statement. Most tests show the dialog with open() and work its widgets by
 * object name, while those going through Run() or the launcher act from a script inside the
 * running dialog. Scripts are queued before the call that brings up a box or dialog and are used
 * in that order. TearDown fails a test in which a dialog found no script.
 */
#include "dialogs/D210_Dialog.h"

#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/ComboBoxExt.h"
#include "dialogs/ConvTableListEditor.h"
#include "dialogs/D211_Page.h"
#include "dialogs/D212_Page.h"
#include "dialogs/D213_Page.h"
#include "dialogs/D214_Page.h"
#include "dialogs/D411_Dialog.h"
#include "model/KSX.h"
#include "model/M030100_ConvTableFile.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M04020301_File.h"
#include "model/M040203_ConversionTable.h"
#include "model/M03_SortKeys.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "tests/support/UiTestSupport.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/StatementColumnLauncher.h"
#include "views/StyleEditCtrlEx.h"
#include "views/TreeProcessView.h"
#include "views/V52_FormView.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

// A message as its box shows it.
QString Box(int id) { return CStringTable::Load(id).replace("\r\n", "\n"); }

const QByteArray kTable("#見本\n#logic=\"std\"\nペン\tPEN\n"); // UTF-8 without a mark

// The example job.
class D210_Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        // The column widths of the table list outlive a dialog, so they are dropped here to keep
        // one test from affecting the next.
        CConvTableListEditor::ForgetColumnWidths();
        // A fatal failure here makes gtest skip the test body, so Doc() is not reached without an
        // application.
        ASSERT_TRUE(m_ui.Start({m_ui.WriteExampleJob()}));
    }
    void TearDown() override { EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(",").toStdString(); }
    CKSX& Doc() { return *m_ui.App().GetDocument(); }
    // The values own their tables through unique_ptr and so can only be moved in. callers holds
    // the names of the processed columns, with the edited column's own name among them. open()
    // does not block, so the caller goes on with a visible dialog.
    std::unique_ptr<CD210_Dialog> Open(const QStringList& callers, CNewFieldDialogValues values = {})
    {
        auto dlg = std::make_unique<CD210_Dialog>(Doc(), std::move(values), callers);
        dlg->open();
        return dlg;
    }
    template <class T> static T* Child(QWidget* w, const char* name) { return w->findChild<T*>(name); }
    // Adds one input column through the list and the button of the first page. The old selection
    // is cleared so that just this name is added. The name has to be in the list: value(0) is a
    // null pointer when nothing matches.
    static void AddInput(CD210_Dialog& dlg, const QString& name)
    {
        auto* offered = Child<QListWidget>(&dlg.Page211(), "c1130");
        offered->clearSelection();
        offered->findItems(name, Qt::MatchExactly).value(0)->setSelected(true);
        Child<QPushButton>(&dlg.Page211(), "c1220")->click();
    }
    // Presses OK; the texts of the boxes that came.
    static QString Ok(CD210_Dialog& dlg)
    {
        QString shown;
        Script::Answer(MessageAnswer::kOk, &shown);
        Child<QPushButton>(&dlg, "c1")->click();
        // When no box came, the answer is still waiting and would be given to a later dialog, so
        // it is dropped. The returned text is then empty, which is how the tests see that nothing
        // was reported.
        if (CDialogRunner::PendingScripts() > 0)
            CDialogRunner::Reset();
        return shown;
    }
    // Writes a table file into the user folder of the test and gives its path, or an empty string
    // when writing failed.
    QString Table(const QString& name, const QByteArray& bytes) const
    {
        const QString path = m_ui.Home().FilePath("usr/" + name);
        return WriteAllBytes(path, bytes) ? path : QString();
    }
    // Queues the handling of the next dialog, which has to be the file dialog: the script casts to
    // it without a check. Path and encoding are captured by value because the script runs after
    // this function has returned.
    static void Choose(const QString& path, const QString& encoding)
    {
        CDialogRunner::Push([path, encoding](QDialog& dlg) {
            auto* list = dlg.findChild<CComboBoxExt*>("c1020");
            list->setCurrentIndex(list->findText(encoding));
            static_cast<QFileDialog&>(dlg).selectFile(path);
            dlg.accept();
        });
    }
    CUiTestApp m_ui;
};

} // namespace

TEST_F(D210_Dialog, NamesAreProposedFromTheFirstColumnAndMadeUniqueAtOk)
{
    struct Case {
        QStringList callers;
        QString original; // empty: a new column
        QString typed;    // empty: the proposal after adding 商品名
        // An empty proposed means that the name field is not compared, not that it has to be
        // empty.
        QString proposed, final;
        bool reported;
    } cases[] = {
        {{}, "", "", "商品名~1", "商品名~1", false},
        {{"商品名~1"}, "", "", "商品名~2", "商品名~2", false},
        {{}, "", "商品名", "", "商品名~1", true},             // a column of the databases
        {{"商品名~5"}, "", "商品名~5", "", "商品名~1", true},   // the number counts up from 1
        {{"~x"}, "", "~x", "", "~x~1", true},             // a suffix at the start is no suffix
        {{"A", "A"}, "A", "", "", "A", false},            // unchanged: no check at all
        {{"A", "B"}, "A", "B", "", "B~1", true},          // renamed onto another column
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.final.toStdString());
        CNewFieldDialogValues values;
        values.name = c.original;
        if (!c.original.isEmpty())
            values.inFields = QStringList{QStringLiteral("商品名")};
        auto dlg = Open(c.callers, std::move(values));
        if (c.original.isEmpty())
            AddInput(*dlg, QStringLiteral("商品名"));
        if (!c.proposed.isEmpty()) {
            EXPECT_EQ(Child<QLineEdit>(dlg.get(), "c1217")->text(), c.proposed);
        }
        // The typed name goes in after the proposal and replaces it.
        if (!c.typed.isEmpty())
            Child<QLineEdit>(dlg.get(), "c1217")->setText(c.typed);
        const QString shown = Ok(*dlg);
        EXPECT_EQ(dlg->result(), QDialog::Accepted);
        EXPECT_EQ(dlg->GetNewFieldName(), c.final);
        EXPECT_EQ(dlg->Values().name, c.final);
        // Box 306 names the typed and the final name. With 商品名~5 taken, the suffix is cut off and
        // counting starts again at 1, so 商品名~1 is free and is used. A proposal is already unique
        // and is accepted without a box.
        EXPECT_EQ(shown, c.reported ? Box(306).replace("XXXX", c.typed).replace("YYYY", c.final) : QString());
    }
}

TEST_F(D210_Dialog, OkNeedsANameAColumnAndAValidExtraction)
{
    auto dlg = Open({});
    auto* ok = Child<QPushButton>(dlg.get(), "c1");
    EXPECT_FALSE(ok->isEnabled());
    Child<QLineEdit>(dlg.get(), "c1217")->setText(QStringLiteral("列"));
    // The button depends on the name alone. The missing input column is reported only when OK is
    // pressed, by box 172.
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(Ok(*dlg), Box(172));

    CNewFieldDialogValues loaded; // switched on and invalid, on a page never opened
    loaded.name = QStringLiteral("列");
    loaded.inFields = QStringList{QStringLiteral("商品名")};
    // The extraction is switched on, but the first of its two numbers is 0, which makes it
    // invalid.
    loaded.selection.xtract = {1, 0, 3};
    auto edited = Open({"列"}, std::move(loaded));
    // OK judges the loaded values even though their page was not shown, and the dialog stays open
    // after the box.
    EXPECT_EQ(Ok(*edited), Box(241));
    EXPECT_TRUE(edited->isVisible());
}

TEST_F(D210_Dialog, APageWithAMissingColumnOrAnInvalidExtractionCannotBeLeft)
{
    auto dlg = Open({});
    auto* tabs = Child<QTabWidget>(dlg.get(), "c1031");
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    // The change of page is refused within this call: box 172 comes up, is answered, and the tabs
    // are back on page 0 when it returns.
    tabs->setCurrentIndex(1);
    EXPECT_EQ(shown, Box(172));
    EXPECT_EQ(tabs->currentIndex(), 0);

    AddInput(*dlg, QStringLiteral("商品名"));
    tabs->setCurrentIndex(1);
    ASSERT_EQ(tabs->currentIndex(), 1);
    Child<QCheckBox>(dlg.get(), "c1225")->click();
    // The start mark is switched on and has a text but no number yet, so page 1 cannot be left
    // either.
    Child<QLineEdit>(dlg.get(), "c1228")->setText(QStringLiteral("【"));
    // Cleared so that the text of the first box cannot be taken for that of the second.
    shown.clear();
    Script::Answer(MessageAnswer::kOk, &shown);
    tabs->setCurrentIndex(3);
    EXPECT_EQ(shown, Box(241));
    EXPECT_EQ(tabs->currentIndex(), 1);
    Child<QLineEdit>(dlg.get(), "c1227")->setText(QStringLiteral("２")); // full-width digits count
    // No answer is queued for this change. Should a box come up after all, TearDown reports it.
    tabs->setCurrentIndex(3);
    EXPECT_EQ(tabs->currentIndex(), 3);
    EXPECT_EQ(dlg->Page212().GetValues().from.num, 2);
}

TEST_F(D210_Dialog, TheExtractionIsJudgedOnlyWhereItIsSwitchedOn)
{
    struct Case {
        // Start mark, end mark and extraction, in this order. A mark consists of its switch, a
        // number and the mark text; the extraction of its switch and two numbers. With the switch
        // on, a mark needs a number and a text, and the extraction needs both numbers to be other
        // than 0.
        CStringSelectionValues values;
        bool invalid;
    } cases[] = {
        {{{1, 0, "【"}, {}, {}}, true},         // start mark without its number
        {{{1, 2, ""}, {}, {}}, true},           // number without a mark
        {{{}, {1, 1, "】】"}, {}}, false},      // a mark of several characters
        {{{}, {}, {1, 1, 0}}, true},
        {{{}, {}, {1, 0, 3}}, true},
        {{{0, 0, ""}, {0, -1, ""}, {0, 0, 0}}, false}, // all off: whatever the fields hold
    };
    for (const Case& c : cases)
        EXPECT_EQ(CD212_Page::IsInvalid(c.values), c.invalid);
    // Digits are read from the start up to the first other character: "7x" gives 7, "x7" gives 0.
    // Zero therefore also stands for a text without a leading number, and full-width digits count
    // like the plain ones.
    for (auto [text, number] : {std::pair{"12", 12}, std::pair{"３４", 34}, std::pair{"7x", 7}, std::pair{"x7", 0}, std::pair{"", 0}})
        EXPECT_EQ(CD212_Page::LeadingNumber(QString::fromUtf8(text)), number) << text;
}

TEST_F(D210_Dialog, TheCompoundPageOffersUsedColumnsThenTheIntermediateNames)
{
    auto dlg = Open({});
    const QStringList offered = dlg->Page211().GetOfferedNames();
    // Six is the least that leaves one real column ahead of the five intermediate names.
    ASSERT_GE(offered.size(), 6);
    EXPECT_EQ(offered.first(), "商品コード");
    // The first two pseudo names are not offered on this page, hence mid(2).
    EXPECT_EQ(offered.mid(offered.size() - 5), CM04_TextProcess::PseudoFieldNames().mid(2));
    AddInput(*dlg, QStringLiteral("商品名"));
    EXPECT_FALSE(Child<CStyleEditCtrlEx>(dlg.get(), "c1221")->isEnabled()); // one column: nothing to join
    AddInput(*dlg, QStringLiteral("商品名"));                               // a column may come twice
    EXPECT_EQ(dlg->Page211().GetInFields(), (QStringList{"商品名", "商品名"}));
    // With two input columns there is something to join, so this box is enabled now.
    EXPECT_TRUE(Child<QCheckBox>(dlg.get(), "c1222")->isEnabled());
}

TEST_F(D210_Dialog, AKeyboardTestGivesOneLinePerInputColumn)
{
    CNewFieldDialogValues values;
    values.name = QStringLiteral("合成");
    values.inFields = QStringList{QStringLiteral("商品名"), QStringLiteral("よみ")};
    values.delimiter2join = QStringLiteral("/");
    values.wDelimiter = 1;
    values.words.prefix.word = QStringLiteral("【");
    values.words.suffix.word = QStringLiteral("】");
    auto dlg = Open({"合成"}, std::move(values));
    // This button shows or hides the test area; its caption then offers the opposite.
    Child<QPushButton>(dlg.get(), "c1216")->click();
    EXPECT_EQ(Child<QPushButton>(dlg.get(), "c1216")->text(), "テスト非表示(&V)");
    // Switches the test to keyboard input, which makes the input box writable.
    Child<QRadioButton>(dlg.get(), "c1030")->click();
    auto* input = Child<QPlainTextEdit>(dlg.get(), "c1213");
    auto* output = Child<QPlainTextEdit>(dlg.get(), "c1215");
    EXPECT_FALSE(input->isReadOnly());
    // Line n of the typed text feeds input column n. "A\nB\nC" gives A to 商品名 and B to よみ, and C
    // has no column and is dropped. With "A" alone the second column is empty, but the delimiter
    // is still written: 【A/】.
    const std::pair<const char*, const char*> cases[] = {{"A\nB\nC", "【A/B】"}, {"A", "【A/】"}};
    for (auto [typed, result] : cases) {
        input->setPlainText(QString::fromUtf8(typed));
        // 0 means that the test ran through; the next test shows 1 for one that could not.
        EXPECT_EQ(dlg->ExecTestOneField(), 0);
        EXPECT_EQ(output->toPlainText(), QString::fromUtf8(result));
        EXPECT_EQ(input->toPlainText(), QString::fromUtf8(typed)); // the typed text stays
    }
}

TEST_F(D210_Dialog, AnOriginalRecordTestShowsTheColumnsAndStopsPastTheRecords)
{
    CNewFieldDialogValues values;
    values.name = QStringLiteral("見出し");
    values.inFields = QStringList{QStringLiteral("商品名")};
    values.words.prefix.word = QStringLiteral("【");
    auto dlg = Open({"見出し"}, std::move(values));
    Child<QPushButton>(dlg.get(), "c1216")->click();
    // Without sample records the choice falls on the original records, so the test reads from the
    // example's own data.
    ASSERT_TRUE(Child<QRadioButton>(dlg.get(), "c1037")->isChecked()); // the example has no sample records
    EXPECT_EQ(dlg->ExecTestOneField(), 0);
    const QString shown = Child<QPlainTextEdit>(dlg.get(), "c1213")->toPlainText();
    // The input box shows the column name, a full-width colon and then the value.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("商品名："))) << shown.toStdString();
    EXPECT_TRUE(Child<QPlainTextEdit>(dlg.get(), "c1215")->toPlainText().startsWith(QStringLiteral("【")));

    auto* number = dlg->findChild<QLineEdit*>("c1304");
    number->clear();
    // Typed as key presses because setText() does not emit textEdited(), the signal Qt sends for a
    // user's input.
    QTest::keyClicks(number, "100000"); // beyond the records the reload left
    EXPECT_EQ(dlg->ExecTestOneField(), 1);
    EXPECT_EQ(Child<QPlainTextEdit>(dlg.get(), "c1213")->toPlainText(), shown); // nothing read
}

TEST_F(D210_Dialog, AddingATableTakesAutoOrAsksWhenTheFileSaysOtherwise)
{
    const QString text = QString::fromUtf8(kTable);
    // Two mark bytes, then the UTF-16 units as they lie in memory, two bytes each. The mark FF FE
    // announces little-endian units, so this fits a little-endian machine.
    const QString utf16 = Table("utf16.rep", QByteArray("\xff\xfe", 2) + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2));
    const QString utf8 = Table("商品名.rep", kTable); // in the user folder, with the name a working copy would take
    auto dlg = Open({});
    CD213_Page& page = dlg->Page213();
    auto* grid = Child<CGridCtrl>(dlg.get(), "c1311");

    // With automatic selection the entry stores 0 and no question is asked, although the file is
    // UTF-16.
    Choose(utf16, QStringLiteral("自動選択"));
    Child<QPushButton>(&dlg->Page213(), "c1220")->click();
    ASSERT_EQ(page.GetEntries().size(), 1u);
    EXPECT_EQ(page.GetEntries()[0]->m_nEncoding, 0);
    EXPECT_EQ(grid->GetTextMatrix(1, 1), "utf16.rep");
    // Rows count from 1 below the heading, entries from 0. The row just added is selected.
    EXPECT_EQ(grid->GetSelectedRows(), QList<int>{1});

    Choose(utf8, QStringLiteral("UTF-8"));
    // Two scripts are waiting now: the first serves the file dialog, the second the question that
    // follows it. Cancel adds nothing, so the list keeps its one entry.
    Script::Answer(MessageAnswer::kCancel);
    Child<QPushButton>(&dlg->Page213(), "c1220")->click();
    EXPECT_EQ(page.GetEntries().size(), 1u);

    Choose(utf8, QStringLiteral("UTF-8"));
    QString shown;
    Script::Answer(MessageAnswer::kYes, &shown);
    Child<QPushButton>(&dlg->Page213(), "c1220")->click();
    // The box names the path, the encoding found in the file and the one chosen. The file has no
    // mark and is found to be UTF-8N, which differs from UTF-8, so the question comes.
    EXPECT_EQ(shown, Box(190).replace("XXXX", utf8).replace("YYYY", "UTF-8N").replace("ZZZZ", "UTF-8"));
    ASSERT_EQ(page.GetEntries().size(), 2u);
    EXPECT_EQ(page.GetEntries()[1]->m_nEncoding, 6);
    EXPECT_EQ(grid->GetTextMatrix(2, 0), "2");
    EXPECT_EQ(ReadAllBytes(utf8), kTable); // the chosen file is never written or removed
}

// 追加 of a processed column and of a sort key open the file dialog with the same filters, and its
// first one lists the text tables the guide picks from examples/tables.
TEST_F(D210_Dialog, BothTableDialogsListTheTextTablesAlike)
{
    struct Seen {
        QStringList filters, listed;
    };
    // Queues a script that notes what the next file dialog offers and then cancels it. seen is
    // captured by reference and has to live until the dialog has run.
    auto cancelAndRead = [](Seen& seen) {
        CDialogRunner::Push([&seen](QDialog& dlg) {
            auto& files = static_cast<QFileDialog&>(dlg);
            seen.filters = files.nameFilters();
            const QString first = files.selectedNameFilter();
            // Takes the patterns from the last pair of brackets of the filter: "Text (*.txt
            // *.rep)" becomes "*.txt" and "*.rep". Using the last bracket allows for others in the
            // description.
            const QStringList patterns = first.section(u'(', -1).chopped(1).split(u' ', Qt::SkipEmptyParts);
            seen.listed = QDir(ZWT_SOURCE_DIR "/examples/tables").entryList(patterns, QDir::Files);
            dlg.reject();
        });
    };
    Seen column, sortKey;
    auto dlg = Open({});
    cancelAndRead(column);
    Child<QPushButton>(&dlg->Page213(), "c1220")->click();
    // Opened from the first sort key of the example job, which therefore needs at least one.
    CD411_Dialog sort(Doc(), Doc().m_pSortKeys->GetField(0)->GetDialogValues());
    sort.open();
    cancelAndRead(sortKey);
    Child<QPushButton>(&sort, "c1220")->click();
    sort.reject();

    // entryList() sorts by name unless told otherwise, and the expected names stand in that order.
    EXPECT_EQ(column.listed, QStringList({"価格.txt", "数値順.txt", "画数.txt", "縦組み.txt"})) << column.filters.join(" | ").toStdString();
    EXPECT_EQ(column.filters, sortKey.filters);
    EXPECT_EQ(column.listed, sortKey.listed);
    // Cancelling the file dialog has added no table.
    EXPECT_TRUE(dlg->Page213().GetEntries().empty());
}

TEST_F(D210_Dialog, TableButtonsFollowTheSelection)
{
    // The three entries share one file; only their names tell them apart in the grid.
    const QString path = Table("a.rep", kTable);
    std::vector<std::unique_ptr<CM04020301_File>> files;
    for (const char* name : {"A", "B", "C"}) {
        auto file = std::make_unique<CM04020301_File>(nullptr, path, 0);
        file->m_strName = QString::fromUtf8(name);
        files.push_back(std::move(file));
    }
    // Makes C an RDB table, which the double click further down depends on.
    files[2]->m_nRdb = 1;
    auto dlg = Open({});
    dlg->Page213().SetFromElement(std::move(files));
    auto* grid = Child<CGridCtrl>(dlg.get(), "c1311");
    // One character per button in the order of the names, 1 for enabled. The first three move up,
    // move down and remove the selection, the fourth adds a table and the last opens one.
    const auto enabled = [&dlg] {
        QString states;
        for (const char* name : {"c1135", "c1136", "c1133", "c1220", "c1033", "c1236"})
            states += Child<QPushButton>(&dlg->Page213(), name)->isEnabled() ? u'1' : u'0';
        return states;
    };
    // With nothing selected, only adding and c1033 are possible.
    EXPECT_EQ(enabled(), "000110");
    grid->SetIsSelected(2, true);
    // Selecting a row from code does not refresh the buttons, so the editor is told to. Row 2 lies
    // in the middle of three and can move both ways.
    dlg->Page213().Editor().UpdateButtons();
    EXPECT_EQ(enabled(), "111111");
    // The list A, B, C becomes A, C, B. The numbers in column 0 stay with the positions, and the
    // selection moves along with B.
    Child<QPushButton>(&dlg->Page213(), "c1136")->click(); // B moves down
    EXPECT_EQ(grid->GetTextMatrix(3, 1), "B");
    EXPECT_EQ(grid->GetTextMatrix(3, 0), "3");
    EXPECT_EQ(grid->GetSelectedRows(), QList<int>{3});
    EXPECT_EQ(dlg->Page213().GetEntries()[2]->m_strName, "B");

    dlg->Page213().Editor().OnDblClick(1); // a plain table: nothing opens
    // Queued only after the first double click, so it cannot hide a dialog opened for the plain
    // table.
    Script::Cancel();
    dlg->Page213().Editor().OnDblClick(2); // the RDB table C: its settings open
    EXPECT_EQ(CDialogRunner::Ran().value(0), "ZWT:RDB 形式ファイル");

    // Replaces the opener with one that returns 1, a failure, so nothing is started outside the
    // test and box 229 comes up.
    dlg->Page213().Editor().SetOpener([](const QString&) { return 1; });
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    Child<QPushButton>(dlg.get(), "c1236")->click();
    EXPECT_EQ(shown, Box(229));

    // Row 3 is still selected, so two rows are now. Moving, adding and opening are off, and only
    // removing is left.
    grid->SetIsSelected(1, true);
    dlg->Page213().Editor().UpdateButtons();
    EXPECT_EQ(enabled(), "001000");
    // Removes A and B together; C remains and is numbered 1 again.
    Child<QPushButton>(&dlg->Page213(), "c1133")->click();
    ASSERT_EQ(dlg->Page213().GetEntries().size(), 1u);
    EXPECT_EQ(grid->GetTextMatrix(1, 1), "C");
    EXPECT_EQ(grid->GetTextMatrix(1, 0), "1");
}

TEST_F(D210_Dialog, AnEmptiedPrefixKeepsItsFlagAndRunHandsBackTheValues)
{
    CNewFieldDialogValues values;
    values.name = QStringLiteral("見出し");
    values.inFields = QStringList{QStringLiteral("商品名")};
    values.words.prefix = {QStringLiteral("【\r\n"), 1};
    values.tables.push_back(std::make_unique<CM04020301_File>(nullptr, Table("a.rep", kTable), 0));
    // Run() does not return until the dialog has closed, so the checks inside the dialog are made
    // by this script.
    CDialogRunner::Push([](QDialog& d) {
        auto* prefix = d.findChild<CStyleEditCtrlEx*>("c1246");
        EXPECT_EQ(prefix->toPlainText(), "【\n"); // several lines keep their breaks
        prefix->setPlainText(QString());
        // Without a prefix its flag has no effect and cannot be changed, but it keeps its state
        // for when a text is entered again.
        EXPECT_FALSE(d.findChild<QCheckBox*>("c1248")->isEnabled());
        EXPECT_TRUE(d.findChild<QCheckBox*>("c1248")->isChecked());
        d.reject();
    });
    // kept serves both as input and as output of Run(), and it is used for both runs.
    CNewFieldDialogValues kept = std::move(values);
    EXPECT_EQ(CD210_Dialog::Run(Doc(), kept, {"見出し"}, nullptr), QDialog::Rejected);
    EXPECT_EQ(kept.words.prefix.word, "【\r\n"); // Cancel hands back the values as they came
    EXPECT_EQ(kept.tables.size(), 1u);

    const QString added = Table("b.rep", kTable);
    CDialogRunner::Push([&added](QDialog& d) {
        d.findChild<CStyleEditCtrlEx*>("c1246")->setPlainText(QString());
        // Queued from within the running script, for the file dialog that the next click opens on
        // top of this one.
        Choose(added, QStringLiteral("自動選択"));
        static_cast<CD210_Dialog&>(d).Page213().findChild<QPushButton*>("c1220")->click(); // 追加
        d.findChild<QPushButton*>("c1")->click();
    });
    EXPECT_EQ(CD210_Dialog::Run(Doc(), kept, {"見出し"}, nullptr), QDialog::Accepted);
    EXPECT_EQ(kept.words.prefix.word, "");
    // The flag survives the emptied prefix, here through OK.
    EXPECT_EQ(kept.words.prefix.ifEmpty, 1);
    ASSERT_EQ(kept.tables.size(), 2u);
    EXPECT_EQ(kept.inFields, QStringList{"商品名"});
    // The dialog and its list of tables are gone: the files belong to no list until a column takes
    // them over, the one added in the dialog too.
    CM0402_NewField column(Doc().m_pTextProcess.get());
    for (const auto& table : kept.tables)
        EXPECT_EQ(table->m_pParent, nullptr);
    // Taking over the values gives the files their place in the column, after which each one leads
    // to the document again.
    column.SetFromDialog(kept);
    for (const auto& file : column.m_pConversionTable->m_aFile)
        EXPECT_EQ(file->GetDocument(), &Doc());
}

TEST_F(D210_Dialog, AStatementReferenceToAnInputColumnBecomesANewProcessedColumn)
{
    m_ui.Click(m_ui.Tree()->findItems(QStringLiteral("説明"), Qt::MatchExactly | Qt::MatchRecursive).value(0));
    auto* view = qobject_cast<CV52_FormView*>(m_ui.Frame()->GetFormView());
    ASSERT_NE(view, nullptr);
    CStyleEditCtrlEx* editor = view->Editor();
    // No text is selected, and the reference goes in at the end of the statement, where the check
    // below expects its replacement.
    editor->SelectRange(-1, -1);
    view->InsertFieldName(QStringLiteral("商品名"));
    const int at = int(editor->GetDisplayText().lastIndexOf(QStringLiteral("(商品名)")));
    // at is the position of the opening bracket and the name has three characters: with the
    // bracket at 10, the selection runs from 11 to 14.
    editor->SelectRange(at + 1, at + 4); // the name, as a click selects it
    const int before = Doc().m_pTextProcess->GetCount();
    CDialogRunner::Push([](QDialog& d) {
        EXPECT_EQ(static_cast<CD210_Dialog&>(d).Page211().GetInFields(), QStringList{"商品名"}); // preset
        d.findChild<QPushButton*>("c1")->click();
    });
    // Launch() returns true after OK. The new column is appended, so it has the index that was the
    // count before, and its proposed name replaces the selected reference in the statement.
    EXPECT_TRUE(CStatementColumnLauncher::Launch(Doc(), *view, QStringLiteral("商品名")));
    ASSERT_EQ(Doc().m_pTextProcess->GetCount(), before + 1);
    EXPECT_EQ(Doc().m_pTextProcess->GetNewField(before)->GetName(), "商品名~1");
    EXPECT_TRUE(editor->GetDisplayText().endsWith(QStringLiteral("(商品名~1)")));

    CDialogRunner::Push([](QDialog& d) { // a processed column opens with its name fixed
        // isVisibleTo() asks whether the field would show together with the dialog, so the answer
        // does not depend on the dialog being on screen.
        EXPECT_FALSE(d.findChild<QLineEdit*>("c1217")->isVisibleTo(&d));
        d.reject();
    });
    // A cancelled dialog makes Launch() return false.
    EXPECT_FALSE(CStatementColumnLauncher::Launch(Doc(), *view, QStringLiteral("商品名~1")));
}
