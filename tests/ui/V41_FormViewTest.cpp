/*
 * Checks the editing of sort keys, by buttons, mouse, keyboard and clipboard, and the sort test
 * started from the same view. The view edits a working list; only apply hands it to the document's
 * sort keys, so many tests compare the two sides. Key edits go through a replaceable dialog
 * function: a fake fed from m_next and logging to m_given, or the real dialog in the user path
 * test. The sort test writes an optional extract file and a sorted file, then starts a script that
 * records its arguments. Static settings outlive a test and are restored in TearDown.
 */
#include "views/V41_FormView.h"

#include "core/ProgressWindow.h"
#include "core/ShowFilesLauncher.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "dialogs/D411_Dialog.h"
#include "engine/E62_IntermediateColumns.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M02_RecordSelection.h"
#include "model/M03_CopySortKeys.h"
#include "model/M030101_ConversionTable.h"
#include "model/M03_SortKeys.h"
#include "model/M09_Initial.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/SortKeyDialogValues.h"
#include "model/SortViewValues.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QRadioButton>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

class V41_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        // The option is static and outlives views and tests, so each test starts from the state of
        // a fresh program.
        CV41_FormView::SetSortTestOption(true);
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
        // The dialog is faked: it records the key it was given and, when told, turns it into the
        // next scripted key.
        CV41_FormView::SetSortKeyDialog([this](CKSX&, CSortKeyDialogValues& values, QWidget*) {
            // Logged before anything is decided, so a dialog that ends refused still shows which
            // key was opened.
            m_given.append(values.name);
            // With no key queued the fake acts as a cancelled dialog. Tests can thus check which
            // key opens without changing it.
            if (m_next.isEmpty())
                return int(QDialog::Rejected);
            // Each entry serves one call. Only name and order are replaced; the tables in values
            // stay as the view passed them.
            const std::pair<QString, short> next = m_next.takeFirst();
            values.name = next.first;
            values.order = next.second;
            return int(QDialog::Accepted);
        });
        // The test files and the file-display script, which writes each argument on a line.
        CZWTINI& ini = *m_ui.App().GetINI();
        m_scriptFolder = m_ui.Home().FilePath("sys/ext exe");
        m_extractFile = m_ui.Home().FilePath("usr/work/抽出 テスト.tsv");
        m_sortFile = m_ui.Home().FilePath("usr/work/ソート テスト.tsv");
        m_argsFile = m_ui.Home().FilePath("usr/work/args.txt");
        QDir().mkpath(m_scriptFolder);
        ini.SetText(CZWTINI::kExeShowFilesExeFolder, m_scriptFolder);
        ini.SetText(CZWTINI::kExeShowFilesSortedRecFname1, m_extractFile);
        ini.SetText(CZWTINI::kExeShowFilesSortedRecFname2, m_sortFile);
        const QString script = m_scriptFolder + "/ShowFiles.vbs";
        // The list is written to a .part file and renamed at the end, so its final name appears
        // only with the whole content. Quoting "$@" keeps a path with blanks on one line.
        WriteAllBytes(script, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.part'\n"
                                             "mv '%1.part' '%1'\n")
                                  .arg(m_argsFile)
                                  .toUtf8());
        // The sh line at the top makes the file a program in spite of its .vbs ending, but only
        // with the execute permission.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    void TearDown() override
    {
        // The fake holds a pointer to this fixture, which is about to be destroyed, so it must not
        // stay installed.
        CV41_FormView::SetSortKeyDialog(nullptr);
        CV41_FormView::SetSortTestOption(true);
        // One test raises the trace level to 2; the level is static as well and goes back to 1
        // here.
        CTraceLog::Configure(CTraceLog::FilePattern(), 1);
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    QTreeWidgetItem* Item(const QString& label) const
    {
        const auto found = m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    CV41_FormView* Show()
    {
        m_ui.Click(Item(QStringLiteral("ソート")));
        auto* view = qobject_cast<CV41_FormView*>(m_ui.Frame()->GetFormView());
        // The grid belongs to the view, and a view can be built anew, so the pointer is fetched at
        // each Show. Tests must not use m_grid before the first one.
        if (view != nullptr)
            m_grid = view->findChild<CGridCtrl*>("c1316");
        return view;
    }
    void Leave() { m_ui.Click(Item(QStringLiteral("行抽出"))); }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    CM03_SortKeys& Keys() { return *Doc()->m_pSortKeys; }
    // Replaces the document's keys by ascending keys on these columns, without tables.
    void SetKeys(const QStringList& names)
    {
        CSortViewValues values;
        for (const QString& name : names) {
            values.keys.push_back(std::make_unique<CM0301_Field>(&Keys()));
            values.keys.back()->m_strName = name;
        }
        // Changes the document only. A view that is already open has to be left and shown again to
        // display these keys.
        Keys().SetFromView(values);
    }
    // Mouse clicks on a grid cell as the user makes them, through the window system; fixed cells
    // are clicked in the fixed view.
    void ClickCell(int row, int col, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const auto [viewport, at] = GridCell(*m_grid, row, col);
        ClickThroughWindow(viewport, at, modifiers);
    }
    void DoubleClickCell(int row, int col)
    {
        const auto [viewport, at] = GridCell(*m_grid, row, col);
        DoubleClickThroughWindow(viewport, at);
    }
    static void Press(CV41_FormView* view, const char* button) { view->findChild<QPushButton*>(button)->click(); }
    static bool Enabled(CV41_FormView* view, const char* button) { return view->findChild<QPushButton*>(button)->isEnabled(); }
    // The texts of one column from row 1 on, without the header. Column 0 holds the number, 1 the
    // name, 2 the order and 3 the tables.
    QStringList Column(int col) const
    {
        QStringList texts;
        for (int r = 1; r < m_grid->GetRows(); ++r)
            texts.append(m_grid->GetTextMatrix(r, col));
        return texts;
    }
    // Reads the view's working list, which may differ from the document's keys until apply.
    static QStringList Names(const CV41_FormView* view)
    {
        QStringList names;
        for (const auto& key : view->WorkingList().keys)
            names.append(key->GetName());
        return names;
    }
    // Runs the test button; cancels in the progress window at its first step when asked.
    void RunTest(CV41_FormView* view, bool cancel = false)
    {
        QObject guard; // the timer must die with this call
        // Fires while events are handled inside the blocking button press. Without an open
        // progress window it does nothing, for instance when the confirmation question is up
        // first.
        QTimer::singleShot(0, &guard, [&] {
            if (CProgressWindow* progress = m_ui.App().GetProgress(); progress && cancel)
                progress->Cancel();
        });
        Press(view, "c1044");
    }
    static QString LogText()
    {
        // No log file means an empty text, so a check for a missing line also holds when nothing
        // has been logged yet.
        QFile file(CTraceLog::CurrentFile());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        const QByteArray bytes = file.readAll();
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData()), bytes.size() / 2);
    }
    // The lines of a test file (UTF-16LE with FF FE and CR LF), without the mark.
    static QStringList FileLines(const QString& path)
    {
        const QByteArray bytes = ReadAllBytes(path);
        // A missing mark gives an empty list, which callers notice by its size.
        if (!bytes.startsWith("\xFF\xFE"))
            return {};
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
        // The last CR LF leaves an empty piece that is dropped, so n records give n + 1 lines with
        // the title.
        return text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }
    QStringList WaitForArguments() const
    {
        // Polls for up to 200 times 25 ms, 5 seconds in all, and lets Qt handle events in between.
        for (int i = 0; i < 200 && !QFile::exists(m_argsFile); ++i)
            QTest::qWait(25);
        return QString::fromUtf8(ReadAllBytes(m_argsFile)).split(u'\n', Qt::SkipEmptyParts);
    }

    CUiTestApp m_ui;
    QString m_job, m_scriptFolder, m_extractFile, m_sortFile, m_argsFile;
    CGridCtrl* m_grid = nullptr;
    // Keys the fake dialog hands out, first in first out, each with name and order.
    QList<std::pair<QString, short>> m_next;
    // Names of the keys the dialog was opened with, oldest first; its size also tells how often it
    // was opened.
    QStringList m_given;
};

} // namespace

TEST_F(V41_FormView, ShowsEveryKeyAndOnlyAddAndTestWithoutASelection)
{
    CV41_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    const QStringList row1 = {"1", "分類", "昇順", "画数.txt"};
    const QStringList row2 = {"2", "よみ", "昇順", ""};
    // Covers number, name, order and table of both example keys; the second key has no table, so
    // its last cell is empty.
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m_grid->GetTextMatrix(1, c), row1[c]) << c;
        EXPECT_EQ(m_grid->GetTextMatrix(2, c), row2[c]) << c;
    }
    EXPECT_EQ(m_grid->GetTextMatrix(0, 3), "ソート用変換テーブル");
    for (const char* button : {"c1037", "c1038", "c1039", "c1041", "c1042", "c1043"})
        EXPECT_FALSE(Enabled(view, button)) << button;
    EXPECT_TRUE(Enabled(view, "c1040"));
    EXPECT_TRUE(Enabled(view, "c1044"));
    EXPECT_TRUE(view->findChild<QCheckBox*>("c1319")->isChecked()); // on at program start

    Leave();
    // Set while another view is showing, so the next Show meets an empty key list and the grid
    // keeps only its header.
    SetKeys({});
    view = Show();
    EXPECT_EQ(m_grid->GetRows(), 1);
    EXPECT_TRUE(Enabled(view, "c1040"));
    EXPECT_FALSE(Enabled(view, "c1042"));
}

TEST_F(V41_FormView, ChangeOpensTheKeyOfOneCellOrOneRow)
{
    CV41_FormView* view = Show();
    // One picked cell is enough for change; its row decides which key is opened.
    ClickCell(2, 2);
    ASSERT_TRUE(Enabled(view, "c1041"));
    m_next.append({QStringLiteral("よみ"), short(CM0301_Field::kDescending)});
    Press(view, "c1041");
    EXPECT_EQ(m_given, QStringList{"よみ"});
    EXPECT_EQ(m_grid->GetTextMatrix(2, 2), "降順");
    // The number is the key's place in the list, so a change of order leaves it alone.
    EXPECT_EQ(m_grid->GetTextMatrix(2, 0), "2");
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(Keys().GetField(1)->GetOrder(), CM0301_Field::kAscending); // not applied yet

    ClickCell(1, 3, Qt::ControlModifier); // two cells of different rows
    EXPECT_FALSE(Enabled(view, "c1041"));
    // A plain click drops the earlier cells. The next Ctrl click adds a second cell in the same
    // row, and two cells disable change even then.
    ClickCell(1, 2);
    ClickCell(1, 3, Qt::ControlModifier); // two cells of one row
    EXPECT_FALSE(Enabled(view, "c1041"));

    // A double click on any cell of a row, the fixed No included, opens that row's key and leaves
    // the cell picked; a refusal changes nothing, an accepted change shows at once.
    const struct {
        int row, col;
        const char* key;
    } cases[] = {{1, 0, "分類"}, {1, 1, "分類"}, {2, 1, "よみ"}, {1, 2, "分類"}, {2, 3, "よみ"}};
    for (const auto& c : cases) {
        // Comparing with the earlier size catches a double click that opens nothing and one that
        // opens the dialog twice.
        const qsizetype before = m_given.size();
        DoubleClickCell(c.row, c.col);
        ASSERT_EQ(m_given.size(), before + 1) << c.row << c.col;
        EXPECT_EQ(m_given.last(), QString::fromUtf8(c.key)) << c.row << c.col;
        // A data cell is picked as a cell, while column 0 stands for its whole row; so the two
        // selections are checked separately.
        if (c.col > 0)
            EXPECT_EQ(view->SelectedCellCols(), QList<int>{c.col});
        else
            EXPECT_EQ(view->SelectedRows(), QList<int>{c.row});
    }
    EXPECT_EQ(m_grid->GetTextMatrix(1, 2), "昇順");
    // The earlier double clicks found the queue empty and were refused. This entry makes the next
    // one accepted.
    m_next.append({QStringLiteral("分類"), short(CM0301_Field::kDescending)});
    DoubleClickCell(1, 3);
    EXPECT_EQ(m_grid->GetTextMatrix(1, 2), "降順");
}

// A click on a row sets the frame's commands at once, with no menu opened between: Ctrl+C copies
// that key, Ctrl+V pastes it after the row clicked next and Del asks about the row clicked then.
TEST_F(V41_FormView, TheKeysActOnTheRowJustClicked)
{
    CV41_FormView* view = Show();
    CMainFrame* frame = m_ui.Frame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    auto enabled = [frame](int id) { return frame->GetCommandRouter()->Action(id)->isEnabled(); };
    EXPECT_FALSE(enabled(57634));
    ClickCell(2, 0);
    EXPECT_TRUE(enabled(57634));
    EXPECT_TRUE(enabled(32836));
    QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
    // The paste position comes from the row selected at the time of pasting, not from the row that
    // was copied.
    ClickCell(1, 0);
    QTest::keyClick(m_grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Names(view), (QStringList{"分類", "よみ", "よみ"}));
    // After the paste the list is 分類, よみ, よみ, and row 3 is the key that was copied.
    ClickCell(3, 0);
    QString shown;
    Script::Answer(MessageAnswer::kNo, &shown);
    QTest::keyClick(m_grid, Qt::Key_Delete);
    EXPECT_EQ(shown, "ソートキー「よみ」をリストから削除しますか？");
}

// The row the keyboard reaches is the selected row. After a click, Down moves the selection and
// Del asks about the row reached. Reached by keys alone (F6 from the tree, Tab to the grid), Down
// selects a row and the buttons follow; Ctrl+C copies the key (Ctrl+V inserts it whole), and
// Shift+Down spans rows for Del.
TEST_F(V41_FormView, TheKeysActOnTheRowTheKeyboardReached)
{
    // Four keys with different names, so each question and each list below identifies the rows
    // concerned.
    SetKeys({"商品コード", "商品名", "よみ", "分類"});
    CV41_FormView* view = Show();
    CMainFrame* frame = m_ui.Frame();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    ClickCell(1, 0);
    QTest::keyClick(m_grid, Qt::Key_Down);
    EXPECT_EQ(view->SelectedRows(), QList<int>{2});
    QString shown;
    // Answering No leaves all four keys for the second half of the test.
    Script::Answer(MessageAnswer::kNo, &shown);
    QTest::keyClick(m_grid, Qt::Key_Delete);
    EXPECT_EQ(shown, "ソートキー「商品名」をリストから削除しますか？");

    // Entering the view again clears the selection made by the mouse, so the second half relies on
    // keys alone.
    Leave();
    view = Show();
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));
    m_ui.Tree()->setFocus();
    QTest::keyClick(m_ui.Tree(), Qt::Key_F6);
    // Tabs on until the grid has the focus. The limit of 20 and the null check end the loop when
    // the focus never gets there, and the assertion then reports it.
    for (int i = 0; i < 20 && QApplication::focusWidget() && QApplication::focusWidget() != m_grid; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), m_grid);
    QTest::keyClick(m_grid, Qt::Key_Home, Qt::ControlModifier); // the first row, whatever Tab left current
    // The current cell moves from row 1 to row 2, and the row selection has to follow it.
    QTest::keyClick(m_grid, Qt::Key_Down);
    EXPECT_EQ(view->SelectedRows(), QList<int>{2});
    EXPECT_TRUE(Enabled(view, "c1037") && Enabled(view, "c1038") && Enabled(view, "c1039") && Enabled(view, "c1041"));
    QTest::keyClick(m_grid, Qt::Key_C, Qt::ControlModifier);
    // The flags stand for name, order and table. A selected row copies all three, which makes it a
    // whole key.
    EXPECT_EQ(view->PartFlags(), (std::array<short, 3>{1, 1, 1}));
    // Moves up to row 1, so the copied 商品名 goes in as row 2, ahead of the original, now in row 3.
    QTest::keyClick(m_grid, Qt::Key_Up);
    QTest::keyClick(m_grid, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Names(view), (QStringList{"商品コード", "商品名", "商品名", "よみ", "分類"}));
    // From the pasted row 2, Down selects row 3. Two Shift+Down stretch the range to rows 3 to 5
    // and Shift+Up takes it back to 3 and 4.
    QTest::keyClick(m_grid, Qt::Key_Down);
    QTest::keyClick(m_grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(m_grid, Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(m_grid, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(view->SelectedRows(), (QList<int>{3, 4}));
    shown.clear();
    Script::Answer(MessageAnswer::kYes, &shown);
    QTest::keyClick(m_grid, Qt::Key_Delete);
    // With several rows selected the question gives their number instead of a name. The stored
    // text has CR LF, the box shows LF.
    EXPECT_EQ(shown, CStringTable::Load(191).replace("XXXX", "2").replace("\r\n", "\n"));
    EXPECT_EQ(Names(view), (QStringList{"商品コード", "商品名", "分類"}));
}

TEST_F(V41_FormView, ClicksPickCellsAndOpenNothing)
{
    CV41_FormView* view = Show();
    ClickCell(2, 2);
    EXPECT_EQ(view->SelectedCellRows(), QList<int>{2});
    EXPECT_EQ(view->SelectedCellCols(), QList<int>{2});
    ClickCell(1, 3, Qt::ControlModifier); // Ctrl adds to the view's cells
    // Cells are listed in the order they were picked, rows and columns in step: (2,2) and then
    // (1,3).
    EXPECT_EQ(view->SelectedCellRows(), (QList<int>{2, 1}));
    EXPECT_EQ(view->SelectedCellCols(), (QList<int>{2, 3}));
    ClickCell(1, 1); // a plain click starts again
    EXPECT_EQ(view->SelectedCellRows(), QList<int>{1});
    // Picking a data cell does not select its row; paste and delete depend on that difference.
    EXPECT_TRUE(view->SelectedRows().isEmpty());
    ClickCell(2, 0); // the fixed cell picks the row
    EXPECT_EQ(view->SelectedRows(), QList<int>{2});
    ClickCell(1, 0, Qt::ControlModifier); // and Ctrl adds the next row
    // Rows, unlike cells, come back in ascending order, although row 2 was picked first.
    EXPECT_EQ(view->SelectedRows(), (QList<int>{1, 2}));
    EXPECT_TRUE(m_given.isEmpty());
}

TEST_F(V41_FormView, PartsOfOneKeyPasteOntoSelectedRowsAndKeepTheirNames)
{
    // Key 1 is the example's first key (with its table), descending.
    CSortViewValues values;
    // A copy is needed because SetFromView below replaces the keys of the document, including the
    // one copied here.
    values.keys.push_back(std::make_unique<CM0301_Field>(*Keys().GetField(0), true));
    values.keys.back()->m_nOrder = CM0301_Field::kDescending;
    for (const char* name : {"商品名", "よみ"}) {
        values.keys.push_back(std::make_unique<CM0301_Field>(&Keys()));
        values.keys.back()->m_strName = QString::fromUtf8(name);
    }
    Keys().SetFromView(values);
    CV41_FormView* view = Show();
    // Columns 2 and 3 of row 1 are picked, so order and table are copied but not the name.
    ClickCell(1, 2);
    ClickCell(1, 3, Qt::ControlModifier);
    EXPECT_TRUE(view->SelectedRows().isEmpty());
    view->OnCommand(57634);
    EXPECT_EQ(view->PartFlags(), (std::array<short, 3>{0, 1, 1}));

    // Without a selected row nothing happens.
    ClickCell(2, 2);
    // One picked cell is no selected row, so this paste has no target and must leave the view
    // unmodified.
    view->OnCommand(57637);
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(Enabled(view, "c1042"));
    EXPECT_EQ(Column(2), (QStringList{"降順", "昇順", "昇順"}));

    ClickCell(2, 0);
    ClickCell(3, 0, Qt::ControlModifier);
    ASSERT_EQ(view->SelectedRows(), (QList<int>{2, 3}));
    // Both selected rows receive the order and the table of key 1. Their number stays the same, as
    // no key is inserted.
    view->OnCommand(57637);
    EXPECT_EQ(Column(1), (QStringList{"分類", "商品名", "よみ"}));
    EXPECT_EQ(Column(2), (QStringList{"降順", "降順", "降順"}));
    EXPECT_EQ(Column(3), (QStringList{"画数.txt", "画数.txt", "画数.txt"}));
    ASSERT_EQ(view->WorkingList().keys[2]->GetTableCount(), 1);
    // The cell text shows only the file name; this checks that the pasted table also has its
    // content.
    EXPECT_NE(view->WorkingList().keys[2]->GetTable(0)->GetTable(), nullptr); // its table is attached
    EXPECT_TRUE(view->IsModified());
}

TEST_F(V41_FormView, WholeKeysLandAfterTheLastSelectedRowAndUnknownNamesAreEmptiedOnce)
{
    Doc()->m_pFileProcess->m_pFldFormat->FindOrder(QStringLiteral("説明"))->m_nKSX = 0; // defined, not used
    SetKeys({"商品コード", "商品名", "よみ", "分類", "価格"});
    CV41_FormView* view = Show();
    // Two whole keys on the clipboard, the first on the unused column.
    CM03_CopySortKeys copy;
    // All three parts are marked, which makes the paste insert new keys instead of writing onto
    // selected rows.
    copy.m_nName = copy.m_nOrder = copy.m_nConversionTable = 1;
    CM03_CopySortKeys::KeyList copied;
    for (const char* name : {"説明", "在庫"}) {
        copied.push_back(std::make_unique<CM0301_Field>(&Keys()));
        copied.back()->m_strName = QString::fromUtf8(name);
        copied.back()->m_nOrder = CM0301_Field::kDescending;
    }
    // Copies rows 1 and 2 of the list, with no single cells given.
    ASSERT_EQ(copy.Copy(copied, {1, 2}, {}), 0);

    // Selects rows 2 and 5 with a gap between them; the last one counts, so the two keys become
    // rows 6 and 7.
    ClickCell(2, 0);
    ClickCell(5, 0, Qt::ControlModifier);
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown); // one box only: a second would be unhandled
    view->OnCommand(57637);
    EXPECT_TRUE(shown.startsWith("該当する列名がありません"));
    // The unused column's key is kept with an empty name, so its order survives and the user can
    // give it another column.
    EXPECT_EQ(Names(view), (QStringList{"商品コード", "商品名", "よみ", "分類", "価格", "", "在庫"}));
    EXPECT_EQ(Column(2).mid(5), (QStringList{"降順", "降順"}));
    EXPECT_EQ(Column(0).last(), "7");
    EXPECT_EQ(view->SelectedRows(), QList<int>{7});

    // Apply refuses the empty name and keeps everything.
    shown.clear();
    Script::Answer(MessageAnswer::kOk, &shown);
    Press(view, "c1042");
    EXPECT_TRUE(shown.startsWith("該当する列名がありません"));
    EXPECT_TRUE(view->IsModified());
    // A refused apply copies nothing: the document still has its five keys while the view has
    // seven.
    EXPECT_EQ(Keys().GetCount(), 5);
    // Deleting it lets the rest through, numbered 1..n.
    ClickCell(6, 0);
    Script::Answer(MessageAnswer::kYes);
    Press(view, "c1039");
    Doc()->m_bModified = false;
    Press(view, "c1042");
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(Doc()->m_bModified);
    // Five keys plus two pasted, less the one deleted, make six.
    ASSERT_EQ(Keys().GetCount(), 6);
    EXPECT_EQ(Keys().GetField(5)->GetName(), "在庫");
    // 在庫 was number 7 in the list and moves up to 6 when the key before it is deleted.
    EXPECT_EQ(Keys().GetField(5)->GetNum(), 6);
}

TEST_F(V41_FormView, DeletingTheLastTwoOfFiveSelectsTheNewLastRow)
{
    SetKeys({"商品コード", "商品名", "よみ", "分類", "価格"});
    CV41_FormView* view = Show();
    ClickCell(4, 0);
    ClickCell(5, 0, Qt::ControlModifier);
    QString asked;
    // The question gives the count, and No leaves all five rows in place for the second try.
    Script::Answer(MessageAnswer::kNo, &asked);
    Press(view, "c1039");
    EXPECT_EQ(asked, "これら2個の項目をリストから削除しますか？");
    EXPECT_EQ(m_grid->GetRows() - 1, 5);
    Script::Answer(MessageAnswer::kYes);
    Press(view, "c1039");
    EXPECT_EQ(Names(view), (QStringList{"商品コード", "商品名", "よみ"}));
    // Rows 4 and 5 are gone, so the selection falls back to row 3, now the last.
    EXPECT_EQ(view->SelectedRows(), QList<int>{3});
    EXPECT_EQ(Column(0), (QStringList{"1", "2", "3"}));
    EXPECT_FALSE(Enabled(view, "c1038")); // the last row cannot go down

    asked.clear();
    Script::Answer(MessageAnswer::kYes, &asked);
    // Deleting the first row leaves 商品名 and よみ, and the selection stays on row 1, where the next
    // key has moved in.
    ClickCell(1, 0);
    Press(view, "c1039");
    EXPECT_EQ(asked, "ソートキー「商品コード」をリストから削除しますか？");
    EXPECT_EQ(view->SelectedRows(), QList<int>{1}); // the row that followed
    EXPECT_FALSE(Enabled(view, "c1037"));            // the first row cannot go up
    Press(view, "c1038");
    EXPECT_EQ(Names(view), (QStringList{"よみ", "商品名"}));
    EXPECT_EQ(Column(0), (QStringList{"1", "2"}));
    // Moving down exchanges the two keys and renumbers them; the selection goes with the moved key
    // to row 2.
    EXPECT_EQ(view->SelectedRows(), QList<int>{2});
}

TEST_F(V41_FormView, RevertRestoresTheKeysAndTheOptionAndWidthsOutliveTheView)
{
    CV41_FormView* view = Show();
    auto* option = view->findChild<QCheckBox*>("c1319");
    option->click();
    EXPECT_FALSE(CV41_FormView::SortTestOption());
    EXPECT_FALSE(view->IsModified()); // not an edit of the style sheet
    // An unusual width, so that finding it again after the view was left cannot be a default.
    m_grid->SetColWidth(1, 123);
    Leave();
    view = Show();
    EXPECT_FALSE(view->findChild<QCheckBox*>("c1319")->isChecked());
    EXPECT_EQ(m_grid->GetColWidth(1), 123);

    m_next.append({QStringLiteral("価格"), short(CM0301_Field::kAscending)});
    Press(view, "c1040");
    ASSERT_EQ(Names(view), (QStringList{"分類", "よみ", "価格"}));
    // No keeps the added key; the Yes further down drops it.
    Script::Answer(MessageAnswer::kNo);
    Press(view, "c1043");
    EXPECT_EQ(Names(view).size(), 3);
    m_grid->SetColWidth(2, 77);
    QString asked;
    Script::Answer(MessageAnswer::kYes, &asked);
    Press(view, "c1043");
    EXPECT_EQ(asked, "変更内容は破棄され、最後に適用された内容に戻します。よろしいですか？");
    EXPECT_EQ(Names(view), (QStringList{"分類", "よみ"}));
    // The first key's table is back as well, not only the names and orders.
    EXPECT_EQ(Column(3), (QStringList{"画数.txt", ""}));
    EXPECT_FALSE(view->IsModified());
    EXPECT_FALSE(Enabled(view, "c1043"));
    EXPECT_FALSE(view->findChild<QCheckBox*>("c1319")->isChecked());
    // A revert rebuilds the key list but leaves the column widths as the user set them.
    EXPECT_EQ(m_grid->GetColWidth(2), 77);
}

TEST_F(V41_FormView, WithoutTheOptionEveryRecordIsSortedAndTheScriptGetsAnEmptyFirstFile)
{
    // The first field of each input record identifies it. The expected orders are taken from the
    // input and not from the files the test writes.
    const CM0101_OrgDB& orgDB = *Doc()->m_pFileProcess->m_pOrgDB;
    QStringList inputOrder;
    for (const CM010101_OrgDBRecord r : orgDB.GetAllRecords())
        inputOrder.append(r.GetValue(0));
    ASSERT_GT(inputOrder.size(), 2);
    // Set before the view is shown, so that its check box starts in this state and every record
    // takes part.
    CV41_FormView::SetSortTestOption(false);
    CTraceLog::Configure(CTraceLog::FilePattern(), 2); // the test's start line is a trace line

    // No keys: input order.
    SetKeys({});
    CV41_FormView* view = Show();
    RunTest(view);
    QStringList lines = FileLines(m_sortFile);
    ASSERT_EQ(lines.size(), inputOrder.size() + 1) << "not UTF-16LE with FF FE and CR LF";
    EXPECT_TRUE(lines.first().startsWith("商品コード\t商品名"));
    QStringList codes;
    for (int i = 1; i < lines.size(); ++i)
        codes.append(lines[i].section(u'\t', 0, 0));
    EXPECT_EQ(codes, inputOrder);
    // Without the option there is no extraction step, so its file must not appear.
    EXPECT_FALSE(QFile::exists(m_extractFile));
    const QString log = CShowFilesLauncher::MonthLogPath(*m_ui.App().GetINI());
    // The script still receives three arguments. The first is a bare /i: because there is no
    // extract file, and this keeps the sorted file in second place.
    EXPECT_EQ(WaitForArguments(), (QStringList{"/i:", "/i:" + m_sortFile, "/l:" + log}));
    EXPECT_TRUE(LogText().contains("CV41_FormView::ExecUnitTest() [START]"));
    EXPECT_FALSE(LogText().contains("CV41_FormView::ExecUnitTest() [END]"));
    EXPECT_EQ(LogText().count("★★★ ソートテスト正常終了 ★★★"), 1);
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);

    // One descending key: every record, in that order.
    Leave();
    SetKeys({"商品コード"});
    Keys().GetField(0)->m_nOrder = CM0301_Field::kDescending;
    view = Show();
    // The list of the first run must be gone, or the next wait would return at once with old
    // arguments.
    ASSERT_TRUE(QFile::remove(m_argsFile));
    RunTest(view);
    // The script ends before the test does, so it never reports into the next test.
    EXPECT_EQ(WaitForArguments(), (QStringList{"/i:", "/i:" + m_sortFile, "/l:" + log}));
    lines = FileLines(m_sortFile);
    ASSERT_EQ(lines.size(), inputOrder.size() + 1);
    QStringList sorted = inputOrder;
    // Compares UTF-16 code units from high to low, and the sorted file has to give exactly this
    // order.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a > b; });
    codes.clear();
    for (int i = 1; i < lines.size(); ++i)
        codes.append(lines[i].section(u'\t', 0, 0));
    EXPECT_EQ(codes, sorted);
}

TEST_F(V41_FormView, WithTheOptionOnlyTheKeptRecordsAreSortedAndBothFilesWritten)
{
    CV41_FormView* view = Show();
    RunTest(view);
    const QStringList extracted = FileLines(m_extractFile);
    const QStringList sorted = FileLines(m_sortFile);
    ASSERT_GT(extracted.size(), 1);
    // Strictly fewer lines than input records, which shows that the extraction conditions really
    // left some out.
    EXPECT_LT(size_t(extracted.size() - 1), Doc()->m_pFileProcess->m_pOrgDB->GetAllRecords().size());
    EXPECT_EQ(sorted.size(), extracted.size());
    QStringList kept, out;
    for (int i = 1; i < extracted.size(); ++i)
        kept.append(extracted[i].section(u'\t', 0, 0));
    for (int i = 1; i < sorted.size(); ++i)
        out.append(sorted[i].section(u'\t', 0, 0));
    // Both lists are sorted before comparing, so this proves that the files hold the same records
    // and says nothing about their order.
    std::sort(kept.begin(), kept.end());
    std::sort(out.begin(), out.end());
    EXPECT_EQ(out, kept);
    const QStringList args = WaitForArguments();
    // Only the two input arguments are compared; the log path after them is left out.
    EXPECT_EQ(args.mid(0, 2), (QStringList{"/i:" + m_extractFile, "/i:" + m_sortFile}));
}

TEST_F(V41_FormView, TheTestRunsOnlyOnAppliedKeysAndACancelEndsWithoutEndLineOrScript)
{
    // Turns on the question that comes when a test is started over unapplied keys.
    Doc()->m_pInitial->m_ShowDialog.SetConfirmation(1);
    CV41_FormView* view = Show();
    m_next.append({QStringLiteral("価格"), short(CM0301_Field::kAscending)});
    // The third key exists only in the view, so the document must still count two after each
    // refusal.
    Press(view, "c1040");
    for (const char* answer : {"c7", "c2"}) { // No and Cancel: nothing copied, no test
        Script::Click(answer);
        RunTest(view);
        EXPECT_EQ(Keys().GetCount(), 2) << answer;
        EXPECT_TRUE(view->IsModified()) << answer;
    }
    EXPECT_FALSE(LogText().contains("ソートテスト"));
    EXPECT_FALSE(QFile::exists(m_sortFile));
    EXPECT_TRUE(Enabled(view, "c1044"));

    Script::Click("c6"); // Yes: applied, then cancelled in the progress window
    RunTest(view, true);
    // The cancel stops the sort test but does not undo the apply before it.
    EXPECT_EQ(Keys().GetCount(), 3);
    EXPECT_FALSE(LogText().contains("ソートテスト正常終了"));
    EXPECT_FALSE(LogText().contains("ソートテスト異常終了"));
    EXPECT_FALSE(QFile::exists(m_sortFile));
    // The script runs as a process of its own, so it is given a moment before the check that it
    // left nothing.
    QTest::qWait(100);
    EXPECT_FALSE(QFile::exists(m_argsFile));
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
}

TEST_F(V41_FormView, ATableGoneBeforeTheTestEndsItWithTheFailureLine)
{
    // Refers to a table inside the current keys. It is used for the last time before SetFromView
    // replaces them.
    const CM030101_ConversionTable& example = *Keys().GetField(0)->GetTable(0);
    const QString table = m_ui.Home().FilePath("usr/work/画数.txt");
    // The test deletes this file, so it works on a copy and leaves the example's own table alone.
    ASSERT_TRUE(QFile::copy(example.GetFilePath(), table));
    CSortViewValues values;
    values.keys.push_back(std::make_unique<CM0301_Field>(&Keys()));
    CM0301_Field& key = *values.keys.back();
    key.m_strName = QStringLiteral("分類");
    key.m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(&key, table, example.m_nEncoding));
    Keys().SetFromView(values);
    // Loading succeeds while the file is there. The removal afterwards makes the failure come from
    // the test's own reading of the table.
    ASSERT_EQ(Keys().GetField(0)->LoadTables(), 0);
    ASSERT_TRUE(QFile::remove(table));

    CV41_FormView* view = Show();
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    RunTest(view);
    EXPECT_TRUE(shown.contains("画数.txt")) << shown.toStdString();
    EXPECT_TRUE(LogText().contains("CV41_FormView::ExecUnitTest() [ERROR]"));
    EXPECT_EQ(LogText().count("★★★ ソートテスト異常終了 ★★★"), 1);
    EXPECT_FALSE(QFile::exists(m_sortFile));
    EXPECT_EQ(m_ui.App().GetProgress(), nullptr);
}

TEST_F(V41_FormView, ASortKeyOnAColumnNoInputHasEndsTheTestBeforeItWrites)
{
    // As a remap leaves a key whose column was not assigned.
    SetKeys({QStringLiteral("読み")});
    CV41_FormView* view = Show();
    QString shown;
    Script::Answer(MessageAnswer::kOk, &shown);
    RunTest(view);
    // The expected box names the missing column and, as its place of use, the sort key.
    EXPECT_EQ(shown, CStringTable::Load(1010).replace("XXXX", "読み").replace("YYYY", "ソートキー").replace("\r\n", "\n"));
    EXPECT_EQ(LogText().count("★★★ ソートテスト異常終了 ★★★"), 1);
    EXPECT_FALSE(QFile::exists(m_sortFile));
}

TEST_F(V41_FormView, UserPath)
{
    // Puts the real dialog in place of the fake for this test; TearDown removes it again.
    CV41_FormView::SetSortKeyDialog(&CD411_Dialog::Edit);
    CV41_FormView* view = Show();
    ASSERT_NE(view, nullptr);
    // The path is copied out now, because the file dialog needs it while the keys are being
    // edited.
    const QString table = Keys().GetField(0)->GetTable(0)->GetFilePath();
    // Two dialogs are queued in the order they open. Pressing c1220 in this one opens the file
    // dialog, which is answered by the second entry before the OK here is reached.
    CDialogRunner::Push([](QDialog& dlg) {
        auto* list = dlg.findChild<QComboBox*>("c1253");
        const int i = list->findText("商品名");
        list->setCurrentIndex(i);
        emit list->activated(i);
        dlg.findChild<QRadioButton*>("c1252")->click();
        dlg.findChild<QPushButton*>("c1220")->click();
        dlg.findChild<QPushButton*>("c1")->click();
    });
    CDialogRunner::Push([table](QDialog& files) {
        static_cast<QFileDialog&>(files).selectFile(table);
        files.accept();
    });
    Press(view, "c1040");
    ASSERT_EQ(Column(1), (QStringList{"分類", "よみ", "商品名"}));
    EXPECT_EQ(m_grid->GetTextMatrix(3, 2), "降順");
    EXPECT_EQ(m_grid->GetTextMatrix(3, 3), "画数.txt");
    // Moves the new key, selected since it was added, from row 3 to row 2. Apply then stores 分類,
    // 商品名, よみ.
    Press(view, "c1037");
    Press(view, "c1042");
    ASSERT_EQ(Keys().GetCount(), 3);
    RunTest(view);

    // The kept records, ordered by the compared texts: key 1 and 3 ascending, key 2 descending.
    const QStringList lines = FileLines(m_sortFile);
    ASSERT_GT(lines.size(), 2);
    ASSERT_EQ(lines.size(), FileLines(m_extractFile).size());
    const QStringList header = lines.first().split(u'\t');
    // Column positions of the three compared texts. Their names are numbered from 1, so k = 0
    // looks for key 1.
    int at[3];
    for (int k = 0; k < 3; ++k) {
        at[k] = int(header.indexOf(CE62_IntermediateColumns::SortKeyName(k + 1)));
        ASSERT_GE(at[k], 0) << k;
    }
    const auto before = [&](const QStringList& a, const QStringList& b) {
        // The first key that differs decides, and later keys count only on a tie. Index 1 is 商品名,
        // the descending one, so its comparison is turned round.
        for (int k = 0; k < 3; ++k) {
            const QString x = a[at[k]], y = b[at[k]];
            if (x != y)
                return k == 1 ? x > y : x < y;
        }
        return true; // equal keys keep input order
    };
    for (int i = 2; i < lines.size(); ++i)
        EXPECT_TRUE(before(lines[i - 1].split(u'\t'), lines[i].split(u'\t'))) << i;
    EXPECT_EQ(WaitForArguments().mid(0, 2), (QStringList{"/i:" + m_extractFile, "/i:" + m_sortFile}));

    Leave();
    ASSERT_EQ(Doc()->Save(m_job, true), 0);
    ASSERT_EQ(m_ui.App().OpenKSX(m_job), 0);
    // Views built before the reopening are dropped, so the columns below come from the saved file.
    m_ui.Services().ResetViews();
    view = Show();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Column(1), (QStringList{"分類", "商品名", "よみ"}));
    EXPECT_EQ(Column(2), (QStringList{"昇順", "降順", "昇順"}));
    EXPECT_EQ(Column(3), (QStringList{"画数.txt", "画数.txt", ""}));
}
