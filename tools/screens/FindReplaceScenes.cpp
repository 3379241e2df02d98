// Scenes of the find-and-replace dialog and the column-name palette, the main window's own
// windows: the palette is photographed beside the statement view it inserts into.
#include "dialogs/D521_Dialog.h"
#include "dialogs/ReplaceStyleBunDlg.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"
#include "views/StyleEditCtrl.h"
#include "views/TreeProcessView.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QTreeWidgetItem>

namespace {

void ShowStatement(CMainFrame* frame, const QString& label)
{
    CTreeProcessView* tree = frame->GetTreeView();
    const QList<QTreeWidgetItem*> found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    if (!found.isEmpty())
        tree->setCurrentItem(found.first());
}

// One picture of the windows side by side, each as it draws itself, top-aligned with a gap.
QWidget* Photograph(const QList<QWidget*>& windows)
{
    SettleEvents(500);
    QList<QPixmap> shots;
    QSize size(0, 0);
    for (QWidget* w : windows) {
        shots.append(w->grab());
        size = QSize(size.width() + shots.last().width() + 12, std::max(size.height(), shots.last().height()));
    }
    QPixmap picture(size);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    int x = 0;
    for (const QPixmap& shot : shots) {
        painter.drawPixmap(x, 0, shot);
        x += shot.width() + 12;
    }
    painter.end();
    auto* label = new QLabel;
    label->setPixmap(picture);
    label->setFixedSize(picture.size()); // a top-level window would start at most 2/3 of the screen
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
    c.frame->resize(900, 640);
    QWidget* picture = Photograph({c.frame, palette});
    palette->hide();
    return picture;
}});

} // namespace
