// Scenes of the find-and-replace dialog and the column-name palette, in the main window's own
// windows: each picture is taken of the screen, so the palette shows beside the statement view.
#include "dialogs/D521_Dialog.h"
#include "dialogs/ReplaceStyleBunDlg.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrl.h"
#include "views/TreeProcessView.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QTreeWidgetItem>

namespace {

void Settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void ShowStatement(CMainFrame* frame, const QString& label)
{
    CTreeProcessView* tree = frame->GetTreeView();
    const QList<QTreeWidgetItem*> found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
        tree->setCurrentItem(found.first());
}

// A picture of the screen area that holds the given windows; the windows are hidden afterwards.
QWidget* Photograph(const QList<QWidget*>& windows)
{
    Settle(500);
    QRect area;
    for (QWidget* w : windows)
        area = area.united(w->frameGeometry());
    auto* label = new QLabel;
    label->setPixmap(QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()));
    return label;
}

CSceneRegistration replace({QStringLiteral("CReplaceStyleBunDlg"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    ShowStatement(c.frame, QStringLiteral("商品名"));
    c.frame->OnReplace();
    CReplaceStyleBunDlg* dlg = c.frame->GetReplaceDlg();
    if (!dlg)
        return nullptr;
    const QString pairs[][2] = {{QStringLiteral("細線"), QStringLiteral("太線")},
                                {QStringLiteral("<C xF=\"価格表示\"/>"), QStringLiteral("<C xF=\"税込価格\"/>")}};
    for (int i = 0; i < 2; ++i) {
        dlg->findChild<QCheckBox*>(QStringLiteral("c%1").arg(1364 + i))->click();
        dlg->FindBox(i)->SetStyleBunText(pairs[i][0]);
        dlg->ReplaceBox(i)->SetStyleBunText(pairs[i][1]);
    }
    dlg->move(c.frame->geometry().topLeft() + QPoint(80, 80));
    QWidget* picture = Photograph({dlg});
    dlg->hide();
    return picture;
}});

CSceneRegistration palette({QStringLiteral("CD521_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    ShowStatement(c.frame, QStringLiteral("説明"));
    c.frame->ShowPalette();
    CD521_Dialog* palette = c.frame->GetPalette();
    if (!palette)
        return nullptr;
    c.frame->move(0, 0);
    c.frame->resize(940, 700);
    Settle(200);
    palette->move(c.frame->frameGeometry().topRight() + QPoint(8, 0));
    QWidget* picture = Photograph({c.frame, palette});
    palette->hide();
    return picture;
}});

} // namespace
