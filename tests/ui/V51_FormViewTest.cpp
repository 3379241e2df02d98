/*
 * Checks how the form view of a branch edits the branch's comment. ShowBranch clicks the branch in
 * the tree and takes the view the frame then shows; Type edits the comment box, and the tests
 * compare the view, the model node and the tree label. A dialog answer is scripted before the call
 * that asks for it.
 */
#include "views/V51_FormView.h"

#include "core/UiServices.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M0502_Branch.h"
#include "model/M05_ProcedureFlow.h"
#include "tests/support/UiTestSupport.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {

class V51_FormView : public ::testing::Test {
protected:
    void SetUp() override
    {
        CDialogRunner::Reset();
        ASSERT_TRUE(m_ui.Start({m_ui.WriteExampleJob()}));
    }
    void TearDown() override { EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()); }
    CV51_FormView* ShowBranch()
    {
        // Matches by prefix because a branch with a comment is labelled "分岐(A)", not plain "分岐";
        // value(0) gives null when nothing matches.
        const auto found = m_ui.Tree()->findItems("分岐", Qt::MatchStartsWith | Qt::MatchRecursive);
        m_ui.Click(found.value(0));
        return qobject_cast<CV51_FormView*>(m_ui.Frame()->GetFormView());
    }
    CM0502_Branch* Branch() { return m_ui.Tree()->GetCurrentBranch(); }
    static void Type(CV51_FormView* view, const QString& text)
    {
        auto* box = view->findChild<QLineEdit*>("c1012");
        box->setText(text);
        // QLineEdit::setText does not emit textEdited, so the signal that real typing causes is
        // sent by hand.
        emit box->textEdited(text);
    }
    CUiTestApp m_ui;
};

} // namespace

TEST_F(V51_FormView, TheCommentNamesTheBranchInTheTree)
{
    CV51_FormView* view = ShowBranch();
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->IsModified()); // filling the box is no edit
    EXPECT_FALSE(view->findChild<QPushButton*>("c1339")->isEnabled());
    for (const auto& [comment, label] : {std::pair<QString, QString>{"", "分岐"}, {"A", "分岐(A)"}}) {
        Type(view, comment);
        view->findChild<QPushButton*>("c1339")->click();
        EXPECT_EQ(Branch()->m_strComment, comment);
        EXPECT_EQ(m_ui.Tree()->currentItem()->text(0), label);
        EXPECT_FALSE(view->IsModified());
    }
}

TEST_F(V51_FormView, CommitAndRevertFollowTheAnswers)
{
    CV51_FormView* view = ShowBranch();
    const QString before = Branch()->m_strComment;
    Type(view, "新");
    Script::Click("c2"); // Cancel keeps the view
    // A result of 1 means stay and 0 means go on. The edit is still pending after Cancel, so the
    // next call asks again.
    EXPECT_EQ(view->ApplyIfModified(true), 1);
    Script::Click("c7"); // No lets the frame go on without copying
    EXPECT_EQ(view->ApplyIfModified(true), 0);
    EXPECT_EQ(Branch()->m_strComment, before);

    Script::Answer(MessageAnswer::kYes);
    view->findChild<QPushButton*>("c1340")->click();
    EXPECT_EQ(view->findChild<QLineEdit*>("c1012")->text(), before);
    EXPECT_FALSE(view->IsModified());

    Type(view, "直接");
    // With false the edit is committed without a scripted answer.
    EXPECT_EQ(view->ApplyIfModified(false), 0);
    EXPECT_EQ(Branch()->m_strComment, "直接");
}
