// Every form at its default size, on the example job, shows its texts whole and fills its grids
// (WholeTexts): the form view of every tree item in the main window as it opens and at the size
// of a whole screen, then every scene that the screens tool photographs (each dialog on the
// example's data). A new form view or a new scene is walked without a new test.
#include "core/ZWT.h"
#include "model/KSX.h"
#include "tests/core/PtkTestHome.h"
#include "tests/support/UiTestSupport.h"
#include "tests/ui/WholeTexts.h"
#include "tools/screens/Scene.h"
#include "views/FormViewBase.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QTreeWidgetItem>
#include <gtest/gtest.h>

namespace {
void Collect(QTreeWidgetItem* item, QList<QTreeWidgetItem*>& out)
{
    out.append(item);
    for (int i = 0; i < item->childCount(); ++i)
        Collect(item->child(i), out);
}
} // namespace

TEST(WholeTexts, EveryFormViewAndDialogShowsItsTextsWholeAtItsDefaultSize)
{
    CDialogRunner::Reset();
    CPtkTestHome ptk; // the layout stand-in the section dialog and the sample scenes start
    qputenv("ZWT_PTK7", ZWT_BUILD_DIR "/ptk7");
    CUiTestApp ui;
    const QString job = ui.WriteExampleJob();
    ASSERT_TRUE(ui.Start({job}));
    CMainFrame* frame = ui.Frame();
    ProcessQueued();

    CTreeProcessView* tree = ui.Tree();
    QList<QTreeWidgetItem*> items;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        Collect(tree->topLevelItem(i), items);
    // The main window as it opens, and as large as a whole screen; each as a new start, with no
    // grid widths kept from before. In the window as it opens, every form fits its pane's width.
    const QSize first = frame->size();
    auto* pane = frame->findChild<QScrollArea*>("formViewPane");
    ASSERT_NE(pane, nullptr);
    for (const QSize& size : {first, QSize(1280, 1024)}) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(size.width()).arg(size.height()).toStdString());
        frame->resize(size);
        ProcessQueued();
        for (int k = 0; k < int(EFormView::Count); ++k)
            CFormViewBase::ColumnWidths(EFormView(k)).clear();
        QSet<EFormView> walked;
        for (QTreeWidgetItem* item : items) {
            ui.Click(item);
            CFormViewBase* view = frame->GetFormView();
            ASSERT_NE(view, nullptr) << item->text(0).toStdString();
            walked.insert(view->Kind());
            EXPECT_EQ(WholeTexts::Problems(*view), QStringList())
                << view->ClassName().toStdString() << " of " << item->text(0).toStdString();
            if (size == first) {
                EXPECT_EQ(pane->horizontalScrollBar()->maximum(), 0)
                    << view->ClassName().toStdString() << " of " << item->text(0).toStdString() << " needs "
                    << view->minimumSizeHint().width() << ", has " << pane->viewport()->width();
            }
        }
        EXPECT_EQ(walked.size(), int(EFormView::Count)); // the example reaches every view the factory makes
    }

    CSceneContext context{&ui.App(), frame, job};
    for (const CScene& scene : CSceneRegistration::All()) {
        QWidget* widget = scene.make(context);
        ASSERT_NE(widget, nullptr) << scene.name.toStdString();
        widget->show();
        ProcessQueued();
        EXPECT_EQ(WholeTexts::Problems(*widget), QStringList()) << scene.name.toStdString();
        if (auto* dlg = qobject_cast<QDialog*>(widget))
            dlg->done(QDialog::Rejected);
        widget->hide();
        widget->deleteLater();
        ProcessQueued();
    }
    EXPECT_TRUE(CDialogRunner::Unhandled().isEmpty()) << CDialogRunner::Unhandled().join(", ").toStdString();
    if (CKSX* doc = ui.App().GetDocument())
        doc->m_bModified = false; // the scenes changed it; close without the question
    qunsetenv("ZWT_PTK7");
}
