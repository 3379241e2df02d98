#include "core/ZWT.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "tests/support/UiTestSupport.h"
#include "views/CommandRouter.h"
#include "views/FormViewStandIn.h"
#include "views/MainFrm.h"
#include "views/QtServices.h"
#include "views/TreeProcessView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSplitter>
#include <QWindow>
#include <gtest/gtest.h>

namespace {
QTreeWidgetItem* FindItem(QTreeWidget* tree, const QString& label)
{
    const QList<QTreeWidgetItem*> found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

QString ShownClass(CMainFrame* frame)
{
    return frame->GetFormView() ? frame->GetFormView()->ClassName() : QString();
}

// A view whose edits fail their check: the frame must stay on it.
class CRefusingView : public CFormViewBase {
public:
    CRefusingView(EFormView kind, const SFormViewContext& context) : CFormViewBase(kind, context)
    {
        SetModified(true);
    }

protected:
    int CheckBeforeApply() override { return 1; }
};

// A view that handles copy, as a form view with its own edit commands does.
class CCopyView : public CFormViewStandIn {
public:
    using CFormViewStandIn::CFormViewStandIn;
    int copies = 0;
    bool HandlesCommand(int id) const override { return id == 57634; }
    void OnCommand(int id) override { copies += id == 57634; }
};

class MainFrm : public ::testing::Test {
protected:
    void SetUp() override { CDialogRunner::Reset(); }
    void TearDown() override { EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString(); }
};
} // namespace

TEST_F(MainFrm, EveryTreeItemShowsItsViewClass)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    ASSERT_TRUE(ui.Start({job}));
    CMainFrame* frame = ui.Frame();
    EXPECT_EQ(frame->windowTitle(), "ZWT - " + job);
    EXPECT_EQ(ShownClass(frame), "CV00_FormView");
    const struct {
        const char16_t* item;
        const char* view;
    } table[] = {
        {u"ファイル", "CV10_FormView"},     {u"入力ファイル", "CV13_FormView"}, {u"サンプル作成", "CV11_FormView"},
        {u"スタイル文自動生成", "CV12_FormView"}, {u"レコード", "CV30_FormView"}, {u"行抽出", "CV31_FormView"},
        {u"ソート", "CV41_FormView"},       {u"列データ加工", "CV20_FormView"}, {u"処理内容一覧", "CV21_FormView"},
        {u"全列テスト", "CV22_FormView"},   {u"スタイル処理", "CV50_FormView"}, {u"実行", "CV60_FormView"},
        {u"テスト実行", "CV61_FormView"},   {u"一括実行", "CV62_FormView"},
        {u"商品名", "CV52_FormView"},       {u"分岐(価格帯で分ける)", "CV51_FormView"},
        {u"高額商品", "CV53_FormView"},     {u"KSX(ケルバラン形式スタイルシート)", "CV00_FormView"},
    };
    for (const auto& row : table) {
        QTreeWidgetItem* item = FindItem(ui.Tree(), QString::fromUtf16(row.item));
        ASSERT_NE(item, nullptr) << QString::fromUtf16(row.item).toStdString();
        ui.Click(item);
        EXPECT_EQ(ShownClass(frame), row.view) << QString::fromUtf16(row.item).toStdString();
        EXPECT_EQ(frame->GetLiveView(frame->GetFormView()->Kind()), frame->GetFormView());
        // One view at a time: the old one is gone once deferred deletes ran.
        EXPECT_EQ(frame->GetFormViewPane()->findChildren<CFormViewBase*>().size(), 1);
        EXPECT_EQ(frame->findChildren<CFormViewBase*>().size(), 1);
    }
    // The statement view is told which node it shows.
    ui.Click(FindItem(ui.Tree(), QStringLiteral("説明")));
    EXPECT_EQ(ui.Tree()->GetCurrentStyleBun()->m_strName, QStringLiteral("説明"));
}

TEST_F(MainFrm, ARefusingViewKeepsItemSelectionAndView)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start({ui.WriteExampleJob()}));
    CMainFrame* frame = ui.Frame();
    frame->SetViewFactory([](EFormView kind, const SFormViewContext& context) -> CFormViewBase* {
        if (kind == EFormView::V31)
            return new CRefusingView(kind, context);
        return new CFormViewStandIn(kind, context);
    });
    QTreeWidgetItem* extract = FindItem(ui.Tree(), QStringLiteral("行抽出"));
    ui.Click(extract);
    CFormViewBase* refusing = frame->GetFormView();
    ASSERT_NE(dynamic_cast<CRefusingView*>(refusing), nullptr);
    Script::Cancel(); // the confirmation question: stay
    ui.Click(FindItem(ui.Tree(), QStringLiteral("ソート")));
    EXPECT_EQ(frame->GetFormView(), refusing);
    EXPECT_EQ(ui.Tree()->currentItem(), extract);
    EXPECT_EQ(ui.Tree()->GetRememberedItem(), extract);
    EXPECT_EQ(ui.Tree()->selectedItems(), QList<QTreeWidgetItem*>{extract});

    // Yes runs the check, which fails: the same.
    Script::Click(QStringLiteral("c6"));
    ui.Click(FindItem(ui.Tree(), QStringLiteral("商品名")));
    EXPECT_EQ(frame->GetFormView(), refusing);
    EXPECT_EQ(ui.Tree()->currentItem(), extract);
    EXPECT_EQ(ui.Tree()->GetCurrentStyleBun(), nullptr);

    // No leaves the view and drops its edits.
    Script::Click(QStringLiteral("c7"));
    ui.Click(FindItem(ui.Tree(), QStringLiteral("ソート")));
    EXPECT_EQ(ShownClass(frame), "CV41_FormView");
    EXPECT_EQ(CDialogRunner::Ran().size(), 3);
}

TEST_F(MainFrm, ClosePaths)
{
    const struct {
        bool modified;
        bool named;
        int answer;      // to 231; 0: no question expected
        int fileDialog;  // 0 none, 1 choose a path, 2 cancel
        bool closes;
        bool saved;
    } cases[] = {
        {false, true, 0, 0, true, false},
        {true, true, MessageAnswer::kCancel, 0, false, false},
        {true, true, MessageAnswer::kNo, 0, true, false},
        {true, true, MessageAnswer::kYes, 0, true, true},
        {true, false, MessageAnswer::kYes, 2, false, false},
        {true, false, MessageAnswer::kYes, 1, true, true},
    };
    for (const auto& c : cases) {
        CDialogRunner::Reset();
        CUiTestApp ui;
        const QString job = ui.WriteExampleJob();
        ASSERT_TRUE(ui.Start(c.named ? QStringList{job} : QStringList{}));
        CMainFrame* frame = ui.Frame();
        ui.App().GetDocument()->m_bModified = c.modified;
        const QString target = c.named ? job : ui.Home().FilePath("usr/work/新しい ジョブ[*].ksx");
        const QByteArray before = ReadAllBytes(target);
        QString shown;
        if (c.answer)
            Script::Answer(c.answer, &shown);
        if (c.fileDialog == 1)
            Script::ChooseFile(target);
        else if (c.fileDialog == 2)
            Script::Cancel();
        frame->close();
        ProcessQueued();
        EXPECT_EQ(frame->isVisible(), !c.closes) << c.answer;
        EXPECT_EQ(shown, c.answer ? QStringLiteral("閉じる前に現在のKSX の変更を保存しますか。") : QString());
        EXPECT_EQ(ReadAllBytes(target) != before, c.saved) << c.answer;
        EXPECT_EQ(CDialogRunner::PendingScripts(), 0);
        if (c.saved) {
            EXPECT_FALSE(ui.App().GetDocument()->m_bModified);
        }
    }
}

// An input moved away and re-set in the missing-file dialog (はい) is a change like any other: the
// title shows the mark, closing asks, and the file gets the new path only when the user says so.
TEST_F(MainFrm, AnInputReSetAtOpeningMarksTheTitleAndClosingAsks)
{
    for (const int answer : {MessageAnswer::kNo, MessageAnswer::kYes}) {
        SCOPED_TRACE(answer);
        CDialogRunner::Reset();
        CUiTestApp ui;
        const QString job = ui.WriteExampleJob();
        const QString name = QFileInfo(ExampleInputPath()).fileName();
        const QString moved = ui.Home().FilePath("moved/" + name);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
        ASSERT_TRUE(QFile::copy(ExampleInputPath(), moved));
        ASSERT_TRUE(RedirectExampleInput(job, ui.Home().FilePath("gone/" + name)));
        const QByteArray before = ReadAllBytes(job);
        CDialogRunner::Push([](QDialog& missing) {
            missing.findChild<QPushButton*>("c1242")->click(); // 参照
            missing.findChild<QPushButton*>("c6")->click();    // はい
        });
        Script::ChooseFile(moved);
        ASSERT_TRUE(ui.Start({job}));
        CMainFrame* frame = ui.Frame();
        EXPECT_EQ(ui.App().GetDocument()->m_pFileProcess->m_pOrgDB->m_aOrder[0]->GetFName(), moved);
        ASSERT_NE(frame->windowHandle(), nullptr);
        EXPECT_EQ(frame->windowHandle()->title(), "ZWT - " + job + "*"); // as the desktop shows it
        EXPECT_EQ(frame->FrameTitle(), "ZWT - " + job);                   // what other instances look for
        EXPECT_EQ(ReadAllBytes(job), before);                             // nothing saved yet

        QString shown;
        Script::Answer(answer, &shown);
        frame->close();
        ProcessQueued();
        EXPECT_EQ(shown, QStringLiteral("閉じる前に現在のKSX の変更を保存しますか。"));
        EXPECT_FALSE(frame->isVisible());
        const QByteArray after = ReadAllBytes(job);
        EXPECT_EQ(after == before, answer == MessageAnswer::kNo);
        if (answer == MessageAnswer::kYes) {
            const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(after.constData() + 2), (after.size() - 2) / 2);
            EXPECT_TRUE(text.contains(moved)) << text.toStdString();
        }
        EXPECT_EQ(CDialogRunner::PendingScripts(), 0);
    }
}

// The mark follows the changes: on with an edit, off again once saved; a new title keeps it, and
// the title other instances see never has it.
TEST_F(MainFrm, TheTitleMarkFollowsUnsavedChanges)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob(QStringLiteral("usr/work/a[*].ksx"));
    ASSERT_TRUE(ui.Start({job}));
    CMainFrame* frame = ui.Frame();
    ASSERT_NE(frame->windowHandle(), nullptr);
    const QString title = "ZWT - " + job;
    EXPECT_EQ(frame->windowHandle()->title(), title);
    ui.App().GetDocument()->m_bModified = true;
    frame->UpdateModifiedMark();
    EXPECT_EQ(frame->windowHandle()->title(), title + "*");
    EXPECT_EQ(frame->ShownTitle(), title + "*");
    EXPECT_EQ(frame->FrameTitle(), title);
    EXPECT_EQ(frame->windowTitle(), "ZWT - " + QString(job).replace("[*]", "[*][*]"));
    frame->SetFrameTitle(QString()); // an untitled document, still changed
    EXPECT_TRUE(frame->windowHandle()->title().endsWith("*")) << frame->windowHandle()->title().toStdString();
    frame->SetFrameTitle(job);
    ASSERT_EQ(ui.App().GetDocument()->Save(job, true), 0);
    frame->UpdateModifiedMark();
    EXPECT_EQ(frame->windowHandle()->title(), title);
}

TEST_F(MainFrm, CommandsGoToTheActivePaneThenTheFrame)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    CCopyView* copyView = nullptr;
    frame->SetViewFactory([&copyView](EFormView kind, const SFormViewContext& context) -> CFormViewBase* {
        copyView = new CCopyView(kind, context);
        return copyView;
    });
    ui.Click(FindItem(ui.Tree(), QStringLiteral("行抽出")));
    CCommandRouter* router = frame->GetCommandRouter();
    QAction* copy = frame->findChild<QAction*>("command57634");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->data().toInt(), 57634);

    router->SetActivePane(2); // the form view last had the focus
    EXPECT_TRUE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(copyView->copies, 1);

    router->SetActivePane(1); // the tree: it has no copy handler yet
    EXPECT_FALSE(copy->isEnabled());
    copy->trigger();
    EXPECT_EQ(copyView->copies, 1);

    // The frame's and the application's commands work from either pane.
    QAction* toolbar = frame->findChild<QAction*>("command59392");
    EXPECT_TRUE(toolbar->isEnabled());
    EXPECT_TRUE(toolbar->isChecked());
    toolbar->trigger();
    EXPECT_FALSE(toolbar->isChecked());
    EXPECT_TRUE(frame->findChild<QAction*>("command57664")->isEnabled());
    // A command nobody takes is disabled.
    EXPECT_FALSE(frame->findChild<QAction*>("command32835")->isEnabled());

    // Menu 203 and toolbar 128 are made of the same actions.
    const QList<QAction*> menu = frame->GetContextMenu()->actions();
    ASSERT_EQ(menu.size(), 15);
    EXPECT_EQ(menu[2], copy);
    EXPECT_EQ(copy->shortcuts(), (QList<QKeySequence>{QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}));
    EXPECT_EQ(copy->statusTip(), QStringLiteral("選択範囲をコピーしてクリップボードに保存"));
    EXPECT_EQ(copy->toolTip(), QStringLiteral("コピー"));
    QAction* exit = frame->findChild<QAction*>("command57665");
    EXPECT_EQ(exit->statusTip(), QStringLiteral("アプリケーションを終了し、ファイルの保存を指示"));
    EXPECT_EQ(exit->toolTip(), QStringLiteral("終了"));
}

TEST_F(MainFrm, UntitledStartAndTheStatusBar)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start());
    CMainFrame* frame = ui.Frame();
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("ZWT - 新規1"));
    EXPECT_EQ(ShownClass(frame), "CV00_FormView");
    EXPECT_FALSE(frame->GetFormView()->IsStandIn());
    EXPECT_EQ(frame->GetSplitter()->widget(0), frame->GetTreeView());
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(frame->GetIndicator(i), nullptr);
    // The empty flow: the fixed items only.
    EXPECT_EQ(frame->GetTreeView()->GetFixedItem(CTreeProcessView::kStyle)->childCount(), 0);
    EXPECT_FALSE(frame->IsModified());
}

// The user's path through the frame: open the example, visit every step, collapse a branch,
// save, start again on the file, change something and try to close.
TEST_F(MainFrm, UserPath)
{
    const QString name = QStringLiteral("usr/work/カタログ [*] 1.ksx");
    QByteArray saved;
    {
        CUiTestApp ui;
        const QString job = ui.WriteExampleJob(name);
        ASSERT_TRUE(ui.Start({job}));
        CMainFrame* frame = ui.Frame();
        EXPECT_EQ(frame->FrameTitle(), "ZWT - " + job);
        EXPECT_EQ(frame->windowTitle(), "ZWT - " + QString(job).replace("[*]", "[*][*]")); // shown as it is
        QList<QTreeWidgetItem*> items;
        std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
            items.append(item);
            for (int i = 0; i < item->childCount(); ++i)
                collect(item->child(i));
        };
        collect(ui.Tree()->topLevelItem(0));
        ASSERT_EQ(items.size(), 30);
        for (QTreeWidgetItem* item : items) {
            ui.Click(item);
            ASSERT_NE(frame->GetFormView(), nullptr);
            EXPECT_EQ(frame->GetFormView()->ClassName(), CFormViewBase::ClassName(frame->ChooseFormView()));
        }
        QTreeWidgetItem* branch = FindItem(ui.Tree(), QStringLiteral("分岐(価格帯で分ける)"));
        ui.Tree()->collapseItem(branch);
        ASSERT_EQ(ui.App().GetDocument()->Save(job, true), 0);
        saved = ReadAllBytes(job);
        frame->close();
        EXPECT_FALSE(frame->isVisible()); // nothing changed: no question
    }
    CUiTestApp again; // another installation: the same file at the same place in it
    const QString job = again.Home().FilePath(name);
    ASSERT_TRUE(WriteAllBytes(job, saved));
    ASSERT_TRUE(again.Start({job}));
    CMainFrame* frame = again.Frame();
    QTreeWidgetItem* branch = FindItem(again.Tree(), QStringLiteral("分岐(価格帯で分ける)"));
    ASSERT_NE(branch, nullptr);
    EXPECT_FALSE(branch->isExpanded());
    EXPECT_TRUE(FindItem(again.Tree(), QStringLiteral("最終行"))->isExpanded());

    // A change, then close: the question; Cancel keeps the window and the change.
    again.App().GetDocument()->m_bModified = true;
    QString shown;
    Script::Answer(MessageAnswer::kCancel, &shown);
    frame->close();
    EXPECT_EQ(shown, QStringLiteral("閉じる前に現在のKSX の変更を保存しますか。"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_TRUE(frame->IsModified());
}

// After an open that failed or was cancelled the document is new and empty, or (a cancel before
// it was made) not there at all: the steps stay, the flow is empty and the title is unchanged.
TEST_F(MainFrm, ResetAfterAFailedOrCancelledOpen)
{
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    ASSERT_TRUE(ui.Start({job}));
    CMainFrame* frame = ui.Frame();
    ui.Click(FindItem(ui.Tree(), QStringLiteral("商品名")));
    for (bool withDocument : {true, false}) {
        if (withDocument)
            ui.App().CloseKSX();
        else {
            Script::Answer(MessageAnswer::kOk); // the failed open says why
            EXPECT_NE(ui.App().OpenKSX(ui.Home().FilePath("usr/work/missing.ksx")), 0);
            EXPECT_EQ(CDialogRunner::PendingScripts(), 0);
        }
        ui.Services().ResetViews();
        ProcessQueued();
        EXPECT_EQ(frame->windowTitle(), "ZWT - " + job);
        EXPECT_EQ(ui.Tree()->topLevelItemCount(), 1);
        EXPECT_EQ(ui.Tree()->GetFixedItem(CTreeProcessView::kStyle)->childCount(), 0);
        EXPECT_EQ(ui.Tree()->currentItem(), ui.Tree()->GetFixedItem(CTreeProcessView::kRoot));
        EXPECT_EQ(ShownClass(frame), "CV00_FormView");
        ui.Click(ui.Tree()->GetFixedItem(CTreeProcessView::kSort));
        EXPECT_EQ(ShownClass(frame), "CV41_FormView");
        EXPECT_FALSE(frame->IsModified());
    }
}
