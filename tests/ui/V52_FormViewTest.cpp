/*
 * Drives the form view of a statement through the running frame: renaming, editing text with
 * references, applying, reverting, undoing and splitting the statement into conditions and
 * branches. The tests find a statement by its tree label through Show, change it in the view, then
 * compare the editor, the document model and the tree. Since labels are the lookup key, loops that
 * rename or split a statement restore it before the next round. Dialog answers are scripted before
 * the action that asks, and commands need the right active pane and an UpdateCommands call before
 * they are triggered.
 */
#include "views/V52_FormView.h"

#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M0501_StyleBun.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrlEx.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

// Builds the stored form of a reference: Tag("入数") gives <C xF="入数"/>, which the editor displays
// as "(入数)". The name goes in unescaped.
QString Tag(const QString& name) { return QStringLiteral("<C xF=\"%1\"/>").arg(name); }

class V52_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        m_job = m_ui.WriteExampleJob();
        ASSERT_TRUE(m_ui.Start({m_job}));
    }
    void TearDown() override
    {
        // The launcher is set on the class, not on one view, and a test's lambda may capture its
        // locals by reference. Clearing it here keeps it from outliving them.
        CV52_FormView::SetReferenceLauncher(nullptr);
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    }
    // A statement and its shortcut carry the same label, so nth picks among equal matches; the
    // result is null when there are too few.
    QTreeWidgetItem* Item(const QString& label, int nth = 0) const
    {
        const auto found = m_ui.Tree()->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
        return found.size() > nth ? found[nth] : nullptr;
    }
    CV52_FormView* Show(const QString& label, int nth = 0)
    {
        m_ui.Click(Item(label, nth));
        return qobject_cast<CV52_FormView*>(m_ui.Frame()->GetFormView());
    }
    CKSX* Doc() { return m_ui.App().GetDocument(); }
    static QLineEdit* Name(CV52_FormView* v) { return v->findChild<QLineEdit*>("c1147"); }
    static QPushButton* Button(CV52_FormView* v, const char* name) { return v->findChild<QPushButton*>(name); }
    // As setText does not emit textEdited, the signal is sent by hand so that the view sees the
    // change as a user's edit.
    static void Rename(CV52_FormView* v, const QString& name)
    {
        Name(v)->setText(name);
        emit Name(v)->textEdited(name);
    }

    CUiTestApp m_ui;
    // Kept because UserPath saves to this path and then starts a second application on it.
    QString m_job;
};

} // namespace

TEST_F(V52_FormView, OpensUnmodifiedWithReferencesShown)
{
    CV52_FormView* view = Show("商品名");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(Name(view)->text(), "商品名");
    EXPECT_FALSE(Button(view, "c1142")->isEnabled());
    EXPECT_FALSE(Button(view, "c1146")->isEnabled());
    EXPECT_FALSE(view->IsModified());
    EXPECT_TRUE(view->Editor()->GetDisplayText().contains("(商品名)"));
    EXPECT_FALSE(view->findChild<QCheckBox*>("c1140")->isChecked()); // return_right="no"
}

TEST_F(V52_FormView, NamesAreCheckedAndARefusedNameComesBack)
{
    struct Case {
        QString name;
        int message; // 0: accepted
    };
    // The two long names mark the limit: 50 characters pass and 51 are refused. "分類見出し" is refused
    // because another statement in the flow already has it. The loop only looks at whether message
    // is 0.
    const Case cases[] = {
        {"", 156}, {QString(50, u'名'), 0}, {QString(51, u'名'), 157}, {"分類見出し", 158},
        {"無題", 266}, {"無条件", 266}, {"区切り線", 0}, // its own shortcut's name
    };
    for (const Case& c : cases) {
        CV52_FormView* view = Show("区切り線");
        ASSERT_NE(view, nullptr);
        const QString before = Name(view)->text();
        Rename(view, c.name);
        QString shown;
        if (c.message != 0)
            Script::Answer(MessageAnswer::kOk, &shown);
        Button(view, "c1142")->click();
        if (c.message != 0) {
            // A refusal puts the old name back in the box, yet the view still counts as modified.
            EXPECT_EQ(Name(view)->text(), before) << c.name.toStdString();
            EXPECT_TRUE(view->IsModified());
            EXPECT_FALSE(shown.isEmpty());
            // leave the view without applying
            view->findChild<CStyleEditCtrlEx*>("c1197")->document()->setModified(false);
            Rename(view, before);
            Button(view, "c1142")->click();
        } else {
            EXPECT_FALSE(view->IsModified()) << c.name.toStdString();
            // The accepted name is in the tree now, so the old one is applied again; otherwise
            // Show("区切り線") would find nothing in the next round.
            Rename(view, "区切り線");
            Button(view, "c1142")->click();
        }
    }
}

TEST_F(V52_FormView, ApplyNamesTheNodeAndItsShortcutsAndClearsTheFlowUndo)
{
    CV52_FormView* view = Show("区切り線");
    // Gives the flow an undo step and confirms it, so that CanUndo turning false below can only
    // come from the later steps of this test.
    Doc()->m_pUndoProcedureFlow->CreateSnapshot();
    Doc()->m_pUndoProcedureFlow->Commit();
    ASSERT_TRUE(Doc()->m_pUndoProcedureFlow->CanUndo());
    Rename(view, "罫線");
    // Puts the caret at the very start, which is why the stored text must begin with "x" after the
    // apply.
    view->Editor()->SelectRange(0, 0);
    QTest::keyClicks(view->Editor(), "x");
    Button(view, "c1142")->click();
    EXPECT_FALSE(view->IsModified());
    EXPECT_EQ(Item("罫線", 0) != nullptr && Item("罫線", 1) != nullptr, true); // owner and shortcut relabelled
    EXPECT_EQ(Item("区切り線"), nullptr);
    EXPECT_TRUE(Doc()->m_bModified);
    EXPECT_FALSE(Doc()->m_pUndoProcedureFlow->CanUndo());
    EXPECT_TRUE(Doc()->m_pStyleDefinitions->FindStyleBun(1)->GetText().startsWith("x"));
}

TEST_F(V52_FormView, CommitAsksAndNoOrCancelKeepTheModelAsItWas)
{
    // A result of 0 lets the caller go on and 1 keeps the view. Button 7 (No) gives 0 or 1
    // depending on stayOnNo, but the model keeps the old name either way; only button 6 stores the
    // new one.
    const struct {
        int button;
        bool stayOnNo;
        int result;
        bool applied;
    } table[] = {{6, false, 0, true}, {7, false, 0, false}, {7, true, 1, false}, {2, false, 1, false}};
    for (const auto& row : table) {
        CV52_FormView* view = Show("説明");
        Rename(view, "説明2");
        Script::Click(QStringLiteral("c%1").arg(row.button));
        EXPECT_EQ(view->ApplyIfModified(true, row.stayOnNo), row.result) << row.button;
        const QString stored = Doc()->m_pProcedureFlow->FindItem(view->ShownNodeId())->AsStyleBun()->m_strName;
        EXPECT_EQ(stored, row.applied ? "説明2" : "説明") << row.button;
        // Commits the old name without asking, whether or not the row applied the new one, so the
        // next row can find "説明" again and starts with no pending edit.
        Rename(view, "説明");
        EXPECT_EQ(view->ApplyIfModified(false), 0);
    }
}

TEST_F(V52_FormView, UndoSwitchesAFindAndReplaceRunBackAndForthUntilTheNextEdit)
{
    // The states a replace-all run leaves (the replace dialog keeps them alive during the run).
    CV52_FormView* view = Show("価格");
    CM0602_StyleBun* definition = Doc()->m_pStyleDefinitions->FindStyleBun(5);
    const CM0602_UndoStyleBun::ViewState before = view->GetUndoState();
    // QString::replace changes its own object, so it works on a copy and the definition's text is
    // left alone.
    const QString replaced = QString(definition->GetText()).replace(Tag("価格表示"), Tag("税込"));
    // Positions 0 to 4 select the new reference: "(税込)" is four characters long in the display
    // text. That selection is part of the state taken below and is expected back after the second
    // undo.
    view->SetStyleBunText(replaced, 0, 4);
    // The flag tells the two states apart: true stores the one from before the replacement, false
    // the one after it. The second is read from the view, so the replaced text must already be
    // set.
    definition->CreateUndoStyleBun(before, true);
    definition->CreateUndoStyleBun(view->GetUndoState(), false);
    ASSERT_TRUE(view->IsModified());

    view->Editor()->setFocus();
    view->OnCommand(57643); // back
    EXPECT_TRUE(view->Editor()->GetDisplayText().contains("(価格表示)"));
    EXPECT_FALSE(view->IsModified());
    view->OnCommand(57643); // and forward
    EXPECT_TRUE(view->Editor()->GetDisplayText().contains("(税込)"));
    EXPECT_TRUE(view->IsModified());
    EXPECT_EQ(view->Editor()->GetSelDisplayText(), "(税込)"); // the replacement is selected again

    QTest::keyClicks(view->Editor(), "z"); // a user edit drops the states: Ctrl+Z is the editor's again
    EXPECT_EQ(Doc()->m_pStyleDefinitions->FindStyleBun(5)->GetUndo(true), nullptr);
    // With the stored states gone, the same command now takes back the typed "z" instead of
    // switching texts.
    view->OnCommand(57643);
    EXPECT_FALSE(view->Editor()->GetDisplayText().contains("z"));
}

TEST_F(V52_FormView, AClickOnAReferenceGoesToTheLauncher)
{
    QString clicked;
    CV52_FormView::SetReferenceLauncher([&clicked](CV52_FormView&, const QString& name) {
        clicked = name;
        return true;
    });
    CV52_FormView* view = Show("説明");
    CStyleEditCtrlEx* editor = view->Editor();
    // Two characters past the start of "(説明文)" is between 説 and 明, so the click lands inside the
    // reference and not on its edge.
    const int at = int(editor->GetDisplayText().indexOf("(説明文)")) + 2;
    QTextCursor c(editor->document());
    c.setPosition(at);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton, {}, editor->cursorRect(c).center());
    // Lets queued events run before the result is read.
    ProcessQueued();
    EXPECT_EQ(clicked, "説明文");
    EXPECT_TRUE(Doc()->m_bModified);
}

namespace {
// The flow as "name=text" statements, "?name[...]" conditions and "{...}" branches.
QString PrintFlow(const CM0500_StyleItem& node)
{
    QStringList parts;
    // Prints the children and not the node itself. Text is added after "=" only if a linked
    // definition has some, so an empty statement shows as its bare name. A child that is neither a
    // statement nor a condition is printed as a branch in braces.
    for (const CM0500_StyleItem* child : node.GetChildren()) {
        if (const CM0501_StyleBun* s = child->AsStyleBun())
            parts << s->m_strName + (s->GetLink() && !s->GetLink()->GetText().isEmpty() ? "=" + s->GetLink()->GetText() : "");
        else if (const CM0503_If* c = child->AsIf())
            parts << "?" + c->m_strName + "[" + PrintFlow(*child) + "]";
        else
            parts << "{" + PrintFlow(*child) + "}";
    }
    return parts.join(u' ');
}
} // namespace

TEST_F(V52_FormView, InsertingABranchOrConditionSplitsTheStatementAtTheCaret)
{
    CV52_FormView* view = Show("商品名");
    view->Editor()->SetStyleBunText("xyz");
    // The text has to be applied first, because the insert commands are disabled while the view
    // holds edits.
    Button(view, "c1142")->click();
    ASSERT_EQ(Doc()->m_pStyleDefinitions->GetStyleBun(2)->GetText(), "xyz");
    const QString original = PrintFlow(*Doc()->m_pProcedureFlow);
    // A selection cuts the text: 1 to 2 of "xyz" gives x before, y in the condition and z after,
    // and empty outer pieces make no statement. A bare caret keeps whole copies outside: at 1 the
    // branch's conditions take x and yz between two full "xyz" statements. New names number the
    // old one in order, and a condition shares its number with the statement in it.
    const struct {
        int start, end, command;
        QString items;
    } cases[] = {
        {0, 0, 32843, "?商品名1[商品名1=xyz] 商品名2=xyz"},
        {1, 1, 32841, "商品名1=xyz {?商品名2[商品名2=x] ?商品名3[商品名3=yz]} 商品名4=xyz"},
        {3, 3, 32843, "商品名1=xyz ?商品名2[商品名2=xyz]"},
        {3, 3, 32841, "商品名1=xyz {?商品名2[商品名2=xyz] ?[]}"},
        {0, 1, 32843, "?商品名1[商品名1=x] 商品名2=yz"},
        {1, 2, 32843, "商品名1=x ?商品名2[商品名2=y] 商品名3=z"},
        {1, 3, 32841, "商品名1=x {?商品名2[商品名2=yz] ?商品名3[商品名3=yz]}"},
        {0, 3, 32843, "?商品名1[商品名1=xyz]"},
    };
    CCommandRouter* router = m_ui.Frame()->GetCommandRouter();
    for (const auto& c : cases) {
        SCOPED_TRACE(QString("%1-%2 %3").arg(c.start).arg(c.end).arg(c.command).toStdString());
        // Fetched again each round, since the split removes the statement and the frame then shows
        // another view.
        view = Show("商品名");
        ASSERT_NE(view, nullptr);
        view->Editor()->SelectRange(c.start, c.end);
        // Pane 2 sends the command to the form view, pane 1 to the tree. The commands are updated
        // after the pane and selection are set, because the action's enabled state depends on
        // them.
        router->SetActivePane(2);
        m_ui.Frame()->UpdateCommands();
        QAction* action = m_ui.Frame()->findChild<QAction*>(QStringLiteral("command%1").arg(c.command));
        ASSERT_TRUE(action->isEnabled());
        action->trigger();
        ProcessQueued();
        const QString flow = PrintFlow(*Doc()->m_pProcedureFlow);
        // The neighbours on both sides are part of the match, so a surplus statement before or
        // after the new items fails the test too.
        EXPECT_TRUE(flow.contains("分類見出し=") && flow.contains("] " + c.items + " {?高額商品")) << flow.toStdString();
        EXPECT_EQ(Item("商品名"), nullptr);
        EXPECT_NE(qobject_cast<CV52_FormView*>(m_ui.Frame()->GetFormView()), view) << "the view went with its statement";
        // The tree's undo brings the statement back.
        router->SetActivePane(1);
        m_ui.Frame()->UpdateCommands();
        m_ui.Frame()->findChild<QAction*>("command57643")->trigger();
        ProcessQueued();
        // An assert, since each later row counts on starting from this same flow.
        ASSERT_EQ(PrintFlow(*Doc()->m_pProcedureFlow), original);
    }
}

TEST_F(V52_FormView, SplitIsRefusedInsideAReferenceAndDisabledWithEdits)
{
    CV52_FormView* view = Show("説明");
    CStyleEditCtrlEx* editor = view->Editor();
    CCommandRouter* router = m_ui.Frame()->GetCommandRouter();
    router->SetActivePane(2);
    QAction* insertIf = m_ui.Frame()->findChild<QAction*>("command32843");
    const QString original = PrintFlow(*Doc()->m_pProcedureFlow);
    const int inside = int(editor->GetDisplayText().indexOf("(索引)")) + 2;
    // The ranges are a caret inside "(索引)", a selection ending inside it and one starting inside
    // it. The action stays enabled for all three; the refusal comes when it is triggered and
    // leaves both flow and view unchanged.
    for (const auto& [start, end] : {std::pair{inside, inside}, std::pair{0, inside}, std::pair{inside, inside + 8}}) {
        editor->SelectRange(start, end);
        m_ui.Frame()->UpdateCommands();
        ASSERT_TRUE(insertIf->isEnabled());
        insertIf->trigger();
        ProcessQueued();
        EXPECT_EQ(PrintFlow(*Doc()->m_pProcedureFlow), original);
        EXPECT_EQ(m_ui.Frame()->GetFormView(), view);
    }
    editor->insertPlainText("x");
    m_ui.Frame()->UpdateCommands();
    EXPECT_FALSE(insertIf->isEnabled()) << "unapplied edits";
    // The revert asks while the click is running, so the answer must be ready beforehand.
    Script::Answer(MessageAnswer::kYes);
    Button(view, "c1146")->click(); // revert
}

TEST_F(V52_FormView, SplittingAnEmptyStatementMakesAnEmptyConditionAndStatement)
{
    CV52_FormView* view = Show("商品名");
    view->Editor()->SetStyleBunText(QString());
    Button(view, "c1142")->click();
    // In an empty text position 0 is both start and end; the result has the shape of the
    // caret-at-start case, with the condition first and the statement after it.
    view->Editor()->SelectRange(0, 0);
    m_ui.Frame()->GetCommandRouter()->SetActivePane(2);
    m_ui.Frame()->UpdateCommands();
    m_ui.Frame()->findChild<QAction*>("command32843")->trigger();
    ProcessQueued();
    EXPECT_TRUE(PrintFlow(*Doc()->m_pProcedureFlow).contains("] ?商品名1[商品名1] 商品名2 {?高額商品"));
}

TEST_F(V52_FormView, UserPath)
{
    CV52_FormView* view = Show("入数");
    CStyleEditCtrlEx* editor = view->Editor();
    const QString shown = editor->GetDisplayText();
    // "(入数)" is four characters long, so adding 4 puts the caret just behind its closing bracket;
    // the same sum is used for "(よみ)" below.
    const int after = int(shown.indexOf("(入数)")) + 4;
    editor->SelectRange(after, after);
    QTest::keyClicks(editor, "pcs");
    view->InsertFieldName("よみ");
    const int end = int(editor->GetDisplayText().indexOf("(よみ)")) + 4;
    editor->SelectRange(end, end);
    QTest::keyClick(editor, Qt::Key_Backspace); // the reference goes whole
    QTest::keyClick(editor, Qt::Key_Backspace); // then the "s" typed before it
    Rename(view, "入数の注記");
    // One apply stores both the new name and the edited text.
    Button(view, "c1142")->click();
    EXPECT_NE(Item("入数の注記"), nullptr);
    ASSERT_EQ(Doc()->Save(m_job), 0);
    // The window that shows the file closes first: a start on a file that a shown window holds
    // brings that window forward instead.
    m_ui.Frame()->close();

    CUiTestApp again;
    ASSERT_TRUE(again.Start({m_job}));
    CKSX* reopened = again.App().GetDocument();
    // "pcs" lost its "s" to the second Backspace, and the よみ reference left nothing behind in the
    // saved text.
    EXPECT_EQ(reopened->m_pStyleDefinitions->FindStyleBun(6)->GetText(),
              QStringLiteral("<P s=\"注記\">") + Tag("入数") + "pc</P>\r");
    const auto found = again.Tree()->findItems("入数の注記", Qt::MatchExactly | Qt::MatchRecursive);
    EXPECT_EQ(found.size(), 1);
}
