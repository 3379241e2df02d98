/*
 * Checks the dialog that pairs the columns in use with the titles of a new layout. Each test adds
 * old orders to m_defs, wraps them with the new titles in a request, works the choice boxes of the
 * grid rows and reads the outcome from Answer(). Message boxes are answered by scripts queued
 * before the click that raises them, and TearDown fails a test in which a dialog found no script.
 */
#include "dialogs/D133_Dialog.h"

#include "core/UiServices.h"
#include "tests/support/UiTestSupport.h"
#include "views/GridCtrl.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
class D133_Dialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start());
    }
    void TearDown() override
    {
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    void Add(const QString& name, int ksx, QList<int> layout = {})
    {
        // The number is the position counted from 1, read after the push: the first order gets 1.
        // A ksx of 0 marks a column that is not used.
        m_defs.push_back(std::make_unique<CM010201_Order>(nullptr, name, ksx));
        m_defs.back()->m_nNum = int(m_defs.size());
        m_defs.back()->m_aLayout = layout;
    }
    // The request carries the address of m_defs, not a copy, so the orders have to stay in place
    // while a dialog works with it.
    SFieldRemapRequest Request(const QStringList& titles) { return {nullptr, &m_defs, titles}; }
    static QComboBox* Choice(CD133_Dialog& dlg, int row) { return dlg.findChild<QComboBox*>(QStringLiteral("choice%1").arg(row)); }
    static QStringList Items(QComboBox* combo)
    {
        QStringList out;
        for (int i = 0; i < combo->count(); ++i)
            out.append(combo->itemText(i));
        return out;
    }
    // Picks an entry as a user would. A missing entry ends only this helper, since a fatal
    // assertion returns from the function it stands in; the test itself runs on.
    static void Choose(QComboBox* combo, const QString& text)
    {
        const int i = combo->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        combo->setCurrentIndex(i);
        // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so it is sent
        // by hand.
        emit combo->activated(i);
    }
    static QString Count(CD133_Dialog& dlg) { return dlg.findChild<QLineEdit*>("c1210")->text(); }

    CUiTestApp m_ui;
    // Declared after m_ui, so the orders are destroyed before the application is.
    CM0102_FldFormat::OrderList m_defs;
};
} // namespace

TEST_F(D133_Dialog, UnpairedUsedColumnsComeFirstAndEachNewColumnGoesToOneRow)
{
    Add(QStringLiteral("品名"), 1, {1});
    Add(QStringLiteral("価格"), 2, {2});
    Add(QStringLiteral("備考"), 0);
    const SFieldRemapRequest request = Request({QStringLiteral("価格"), QStringLiteral("名称|略称")});
    CD133_Dialog dlg(nullptr, request);
    dlg.open();
    CGridCtrl& grid = *dlg.findChild<CGridCtrl*>("c1310");
    // Three rows are the heading and the two used columns. 価格 finds a new column of the same name
    // and is paired at once; 品名 finds none, which gives the count of 1.
    ASSERT_EQ(grid.GetRows(), 3); // 備考 is not used: no row
    EXPECT_EQ(grid.GetTextMatrix(1, 0), "列001：品名");
    EXPECT_EQ(grid.GetTextMatrix(2, 0), "列002：価格");
    EXPECT_EQ(Choice(dlg, 1)->currentText(), "(不明)");
    EXPECT_EQ(Count(dlg), "1");
    // No row is offered a column another row has; a "|" in a name stays inside one choice.
    EXPECT_EQ(Items(Choice(dlg, 1)), (QStringList{"(不明)", "列002：名称|略称"}));
    EXPECT_EQ(Items(Choice(dlg, 2)), (QStringList{"列001：価格", "(不明)", "列002：名称|略称"}));

    // Letting go of 価格 makes two rows unpaired. Row 1 then takes new column 2, which brings the
    // count back to 1 and removes that column from the list of row 2.
    Choose(Choice(dlg, 2), QStringLiteral("(不明)"));
    EXPECT_EQ(Count(dlg), "2");
    Choose(Choice(dlg, 1), QStringLiteral("列002：名称|略称"));
    EXPECT_EQ(Count(dlg), "1");
    EXPECT_EQ(Items(Choice(dlg, 2)), (QStringList{"(不明)", "列001：価格"}));

    // OK with an unpaired row asks; No keeps the dialog, Yes ends it.
    QString shown;
    // The answer is queued before the click, because the box comes up and is answered while
    // click() is still running.
    Script::Answer(MessageAnswer::kNo, &shown);
    dlg.findChild<QPushButton*>("c1")->click();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("不明件数がまだ1件有りますが")));
    EXPECT_TRUE(dlg.isVisible());
    Script::Answer(MessageAnswer::kYes);
    dlg.findChild<QPushButton*>("c1")->click();
    EXPECT_EQ(dlg.result(), 1);

    const SFieldRemapAnswer answer = dlg.Answer();
    EXPECT_EQ(answer.oldNames, (QStringList{"品名", "価格"}));
    // Names follow the grid rows. A row left unpaired keeps its old name with "●" in front.
    EXPECT_EQ(answer.newNames, (QStringList{"名称|略称", "●価格"}));
    // Definitions follow the new titles instead. New column 1 lost its pairing and so starts
    // unused with 0, while new column 2 takes over the order 1 and the layout {1} of 品名.
    ASSERT_EQ(answer.definitions.size(), 2u);
    EXPECT_EQ(answer.definitions[0]->m_strName, "価格");
    EXPECT_EQ(answer.definitions[0]->m_nKSX, 0);
    EXPECT_EQ(answer.definitions[1]->m_nKSX, 1);
    EXPECT_EQ(answer.definitions[1]->m_aLayout, QList<int>{1});
}

TEST_F(D133_Dialog, OrdersAreCarriedOverAndClosedUp)
{
    Add(QStringLiteral("X"), 1, {1});
    Add(QStringLiteral("Y"), 3, {2, 5});
    Add(QStringLiteral("Z"), 2, {3});
    const SFieldRemapRequest request = Request({QStringLiteral("X"), QStringLiteral("Y2"), QStringLiteral("Z"), QStringLiteral("W")});
    CD133_Dialog dlg(nullptr, request);
    dlg.open();
    // Y is the only old name without a match, so it stands in row 1 although it was added second;
    // X and Z follow.
    Choose(Choice(dlg, 1), QStringLiteral("列002：Y2"));
    dlg.findChild<QPushButton*>("c1")->click();
    // OK ends without a question: all old columns are paired, and the new column W without an old
    // one does not count as unpaired.
    ASSERT_EQ(dlg.result(), 1);
    const SFieldRemapAnswer answer = dlg.Answer();
    ASSERT_EQ(answer.definitions.size(), 4u);
    const struct {
        int ksx;
        // The layout positions in use are 1, 2, 3 and 5; closing the gap turns 5 into 4, so Y2
        // gets {2, 4}. The orders 1, 3, 2 have no gap and stay. W has nothing to take over and
        // gets 0 and an empty layout.
        QList<int> layout;
    } expected[] = {{1, {1}}, {3, {2, 4}}, {2, {3}}, {0, {}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(answer.definitions[i]->m_nKSX, expected[i].ksx) << i;
        EXPECT_EQ(answer.definitions[i]->m_aLayout, expected[i].layout) << i;
        EXPECT_EQ(answer.definitions[i]->m_nNum, i + 1);
    }
    EXPECT_EQ(answer.newNames, (QStringList{"Y2", "X", "Z"}));
}

TEST_F(D133_Dialog, ColumnWidthsAreKeptForTheSessionWhateverTheEnd)
{
    Add(QStringLiteral("A"), 1);
    const SFieldRemapRequest request = Request({QStringLiteral("B")});
    {
        // The inner scope destroys the first dialog before the second is built, so the width has
        // to be kept outside the dialog object.
        CD133_Dialog dlg(nullptr, request);
        dlg.open();
        dlg.findChild<CGridCtrl*>("c1310")->SetColWidth(0, 123);
        dlg.findChild<QPushButton*>("c2")->click();
        EXPECT_EQ(dlg.result(), 2);
    }
    CD133_Dialog again(nullptr, request);
    // The second dialog is not opened: the kept width is in place as soon as it is constructed.
    EXPECT_EQ(again.findChild<CGridCtrl*>("c1310")->GetColWidth(0), 123);
}
