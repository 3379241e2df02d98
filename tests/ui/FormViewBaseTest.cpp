#include "core/ZWT.h"
#include "dialogs/ConfirmationDlg.h"
#include "model/KSX.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/UiTestSupport.h"
#include "views/FormViewBase.h"
#include "views/GridCtrl.h"

#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {
// An editing view whose check and apply are recorded.
class CTestView : public CFormViewBase {
public:
    CTestView(const SFormViewContext& context, bool asks = true) : CFormViewBase(EFormView::V31, context), m_asks(asks) {}
    int checkResult = 0;
    int applied = 0;
    int refreshed = 0;

protected:
    bool AsksBeforeApply() const override { return m_asks; }
    int CheckBeforeApply() override { return checkResult; }
    void ApplyToModel() override { ++applied; }
    void RefreshFromModel() override { ++refreshed; }

private:
    bool m_asks;
};
} // namespace

// The commit entry over its inputs: modified flag, ask, the confirmation option, the answer to
// the confirmation question (0: none expected) and the check.
TEST(FormViewBase, CommitEntryFollowsFlagAskOptionAndAnswer)
{
    const struct {
        bool modified, ask, asksAtAll;
        short option;
        const char* button; // the confirmation dialog's button, or null when it must not appear
        int check;
        int result, applied;
        bool stillModified;
    } cases[] = {
        {false, true, true, 1, nullptr, 0, 0, 0, false},  // nothing to apply
        {true, true, true, 1, "c6", 0, 0, 1, false},      // はい: applied
        {true, true, true, 1, "c6", 1, 1, 0, true},       // はい, check fails: stays
        {true, true, true, 1, "c7", 0, 0, 0, true},       // いいえ: left unapplied
        {true, true, true, 1, "c2", 0, 1, 0, true},       // キャンセル: stays
        {true, true, true, 0, nullptr, 0, 0, 1, false},   // option off: silent apply
        {true, true, true, 0, nullptr, 1, 1, 0, true},    // option off, check fails: stays
        {true, false, true, 1, nullptr, 0, 0, 1, false},  // save or close: never asks
        {true, false, true, 1, nullptr, 1, 1, 0, true},
        {true, true, false, 1, nullptr, 0, 0, 1, false},  // a view that never asks
    };
    for (const auto& c : cases) {
        CModelTestApp app;
        CKSX doc;
        doc.Init();
        doc.m_pInitial->m_ShowDialog.SetConfirmation(c.option);
        CTestView view({&doc, app.GetINI(), nullptr, 0}, c.asksAtAll);
        view.checkResult = c.check;
        view.SetModified(c.modified);
        CDialogRunner::Reset();
        if (c.button)
            Script::Click(QString::fromLatin1(c.button));
        EXPECT_EQ(view.ApplyIfModified(c.ask), c.result) << c.button;
        EXPECT_EQ(view.applied, c.applied);
        EXPECT_EQ(view.IsModified(), c.stillModified);
        EXPECT_EQ(doc.m_bModified, c.applied == 1);
        EXPECT_EQ(view.refreshed, c.applied);
        EXPECT_EQ(CDialogRunner::Ran().size(), c.button ? 1 : 0);
        EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty());
    }
}

TEST(FormViewBase, ConfirmationCheckBoxWritesOnlyOnYesOrNo)
{
    const struct {
        bool tick, untick;
        const char* button;
        short expected;
    } cases[] = {
        {true, false, "c2", 1},  // ticked, then Cancel: unchanged
        {true, true, "c6", 1},   // ticked and cleared, Yes: still asks
        {false, false, "c7", 1}, // untouched, No: as read
        {true, false, "c6", 0},  // ticked, Yes: no more questions
        {true, false, "c7", 0},
    };
    for (const auto& c : cases) {
        CModelTestApp app;
        CKSX doc;
        doc.Init();
        doc.m_pInitial->m_ShowDialog.SetConfirmation(1);
        CConfirmationDlg dlg(nullptr, &doc.m_pInitial->m_ShowDialog);
        dlg.open();
        auto* box = dlg.findChild<QCheckBox*>("c1347");
        if (c.tick)
            box->click();
        if (c.untick)
            box->click();
        dlg.findChild<QPushButton*>(c.button)->click();
        EXPECT_EQ(doc.m_pInitial->m_ShowDialog.GetConfirmation(), c.expected) << c.button;
        EXPECT_FALSE(doc.m_bModified);
        EXPECT_FALSE(doc.m_bOptionsModified);
    }
    CConfirmationDlg dlg(nullptr, nullptr);
    dlg.open();
    dlg.reject(); // Escape and the close box
    EXPECT_EQ(dlg.result(), CConfirmationDlg::kCancel);
}

TEST(FormViewBase, RevertAsksTheViewsQuestion)
{
    CModelTestApp app;
    CKSX doc;
    doc.Init();
    app.Boxes().ScriptAnswers({MessageAnswer::kNo});
    struct Probe : CTestView {
        using CTestView::AskRevert;
        using CTestView::CTestView;
    };
    Probe probe({&doc, app.GetINI(), nullptr, 0});
    EXPECT_FALSE(probe.AskRevert(188, 187));
    ASSERT_EQ(app.Boxes().ShownTexts().size(), 1);
    EXPECT_EQ(app.Boxes().ShownTexts().first(), QStringLiteral("変更内容は破棄され、最後に適用された内容に戻します。よろしいですか？"));
}
