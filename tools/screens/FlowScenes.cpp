// Scenes of the flow editing in the tree: the context menu over a statement and a drag.
#include "tools/screens/Scene.h"
#include "views/CommandRouter.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QThread>
#include <QTreeWidgetItem>

namespace {

QTreeWidgetItem* FindItem(CTreeProcessView* tree, const QString& label)
{
    const auto found = tree->findItems(label, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.front();
}

void SendMouse(QWidget* viewport, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
    QApplication::processEvents();
}

// Menu 203 as it opens over a selected statement, with the commands the tree enables for it.
CSceneRegistration menu203({QStringLiteral("203"), QStringLiteral("menu"), [](CSceneContext& c) -> QWidget* {
    CTreeProcessView* tree = c.frame->GetTreeView();
    QTreeWidgetItem* item = FindItem(tree, QStringLiteral("商品名"));
    if (!item)
        return nullptr;
    tree->setCurrentItem(item);
    tree->setFocus();
    c.frame->GetCommandRouter()->SetActivePane(1);
    c.frame->UpdateCommands();
    QMenu* menu = c.frame->GetCommandRouter()->BuildContextMenu(nullptr);
    menu->move(tree->viewport()->mapToGlobal(tree->visualItemRect(item).center()));
    return menu;
}});

// A statement dragged over a condition: the label at the cursor, the highlight and the line.
CSceneRegistration dragFlow({QStringLiteral("flow"), QStringLiteral("drag"), [](CSceneContext& c) -> QWidget* {
    CTreeProcessView* tree = c.frame->GetTreeView();
    QTreeWidgetItem* dragged = FindItem(tree, QStringLiteral("説明"));
    QTreeWidgetItem* over = FindItem(tree, QStringLiteral("入数あり"));
    if (!dragged || !over)
        return nullptr;
    QWidget* viewport = tree->viewport();
    const QPoint from = tree->visualItemRect(dragged).center();
    const QPoint to = tree->visualItemRect(over).center() + QPoint(30, 0);
    SendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, from + QPoint(0, -10), Qt::LeftButton);
    SendMouse(viewport, QEvent::MouseMove, to, Qt::LeftButton);
    for (int i = 0; i < 10; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
    // The frame with the drag label where the screen shows it (it is a window of its own).
    QPixmap picture = c.frame->grab();
    if (QWidget* image = tree->DragImage()) {
        QPainter painter(&picture);
        painter.drawPixmap(c.frame->mapFromGlobal(image->mapToGlobal(QPoint(0, 0))), image->grab());
    }
    // Dropped where it started: nothing moves.
    SendMouse(viewport, QEvent::MouseButtonRelease, from, Qt::NoButton);
    auto* label = new QLabel;
    label->setPixmap(picture);
    label->resize(picture.size());
    return label;
}});

} // namespace
