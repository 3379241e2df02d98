// Scenes of the processed columns view.
#include "core/ZWT.h"
#include "model/KSX.h"
#include "tools/screens/Scene.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"
#include "views/V21_FormView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTableView>

namespace {

// A left click on a grid cell as the mouse makes it (fixed cells in the fixed view).
void ClickCell(CGridCtrl& grid, int row, int col, Qt::KeyboardModifiers modifiers)
{
    QAbstractItemView* view =
        col < grid.GetFixedCols() ? static_cast<QAbstractItemView*>(grid.FixedView()) : static_cast<QAbstractItemView*>(&grid);
    const QPointF at = view->visualRect(grid.model()->index(row - 1, col)).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, modifiers);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
}

// The example's columns with a whole row picked by its fixed cells and, with Ctrl, the table cell
// of another row: the view's own selection is painted beside the grid's last range.
CSceneRegistration cells({QStringLiteral("cells"), QStringLiteral("CV21_FormView"), [](CSceneContext& c) -> QWidget* {
    auto* view = new CV21_FormView(SFormViewContext{c.app->GetDocument(), c.app->GetINI(), nullptr, 0});
    view->resize(720, 420);
    view->show();
    QCoreApplication::processEvents();
    auto* grid = view->findChild<CGridCtrl*>(QStringLiteral("c1313"));
    ClickCell(*grid, 2, 0, Qt::NoModifier);
    ClickCell(*grid, 4, 4, Qt::ControlModifier);
    return view;
}});

} // namespace
