// Scenes of the column tests.
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"
#include "views/V222_Dialog.h"
#include "views/V22_FormView.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace {

// The all-column test view after the test of the first record of the example's input files, as the window
// shows it (the frame stays open, so the picture is taken here and shown as a label).
CSceneRegistration allColumns({QStringLiteral("CV22_FormView"), QStringLiteral("view"), [](CSceneContext& c) -> QWidget* {
    CTreeProcessView* tree = c.frame->GetTreeView();
    const auto found = tree->findItems(QStringLiteral("全列テスト"), Qt::MatchExactly | Qt::MatchRecursive);
    if (found.isEmpty())
        return nullptr;
    tree->setCurrentItem(found.first());
    QApplication::processEvents();
    auto* view = qobject_cast<CV22_FormView*>(c.frame->GetFormView());
    if (!view)
        return nullptr;
    if (auto* original = view->findChild<QRadioButton*>(QStringLiteral("c1120")); original && original->isEnabled())
        original->click();
    auto* pane = view->findChild<CV222_Dialog*>();
    auto* test = pane ? pane->findChild<QPushButton*>(QStringLiteral("c1039")) : nullptr;
    if (!test)
        return nullptr;
    test->click();
    QApplication::processEvents();
    auto* picture = new QLabel;
    picture->setPixmap(c.frame->grab());
    picture->resize(picture->pixmap().size());
    return picture;
}});

} // namespace
