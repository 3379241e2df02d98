// Every control a form names ("c" and its control id) carries its label as accessible name, and
// no two controls of one window share one: a screen reader, a person and a test find each by
// what it says. The walk covers every form view (through the frame, on the example job) and the
// dialogs in the table below; a new dialog adds its line.
#include "core/ZWT.h"
#include "dialogs/ConfirmationDlg.h"
#include "dialogs/D2131_Dialog.h"
#include "dialogs/D521_Dialog.h"
#include "dialogs/D411_Dialog.h"
#include "dialogs/D621_Dialog.h"
#include "dialogs/D7131_Dialog.h"
#include "dialogs/D722_Dialog.h"
#include "dialogs/FileDialogEx.h"
#include "dialogs/ReplaceStyleBunDlg.h"
#include "model/KSX.h"
#include "tests/support/UiTestSupport.h"
#include "views/FormViewBase.h"
#include "views/FormViewFactory.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <memory>

namespace {
bool IsControl(const QWidget* w)
{
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w);
}

// Failures as text, empty when every named control has a unique accessible name.
QStringList CheckWindow(const QWidget& window)
{
    static const QRegularExpression controlId(QStringLiteral("^c[0-9]+$"));
    QStringList problems;
    QMap<QString, QString> seen; // accessible name -> object name
    for (const QWidget* w : window.findChildren<QWidget*>()) {
        const bool named = controlId.match(w->objectName()).hasMatch();
        // Unnamed controls (the tree, grids, the file dialog's own) count when they have a name
        // and can be seen: the file dialog keeps a hidden second view of the same name.
        if (!IsControl(w) || (!named && (w->accessibleName().isEmpty() || !w->isVisibleTo(&window))))
            continue;
        const QString name = w->accessibleName();
        if (name.isEmpty()) {
            problems.append(QStringLiteral("%1: no accessible name").arg(w->objectName()));
            continue;
        }
        if (name.contains(u'&') || name.endsWith(u'：') || name.endsWith(u':'))
            problems.append(QStringLiteral("%1: \"%2\" keeps mnemonic or colon").arg(w->objectName(), name));
        if (seen.contains(name))
            problems.append(QStringLiteral("%1 and %2 share \"%3\"").arg(seen[name], w->objectName(), name));
        seen.insert(name, w->objectName());
    }
    return problems;
}
} // namespace

TEST(AccessibleNames, EveryViewAndDialogNamesItsControlsUniquely)
{
    CUiTestApp ui;
    ASSERT_TRUE(ui.Start({ui.WriteExampleJob()}));
    ProcessQueued(); // the view of the document before the open goes
    CMainFrame* frame = ui.Frame();
    EXPECT_EQ(CheckWindow(*frame), QStringList());
    SFormViewContext context{ui.App().GetDocument(), ui.App().GetINI(), frame, 0};
    for (int k = 0; k < int(EFormView::Count); ++k) {
        std::unique_ptr<CFormViewBase> view(CreateFormView(EFormView(k), context, nullptr));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(CheckWindow(*view), QStringList()) << view->ClassName().toStdString();
    }

    CKSX* doc = ui.App().GetDocument();
    const QList<std::function<QDialog*()>> dialogs{
        [&] { return new CConfirmationDlg(nullptr, &doc->m_pInitial->m_ShowDialog); },
        [&] { return new CFileDialogEx(3, true, "txt", QString(), "テキスト (*.txt)|*.txt||"); },
        [&] { return new CD621_Dialog(nullptr, 1, 2, 3, ui.App().GetINI(), doc); },
        [&] { return new CD7131_Dialog(nullptr, ui.App().GetINI()); },
        [&] { return new CD2131_Dialog(nullptr, nullptr); },
        [&] { return new CReplaceStyleBunDlg(frame); },
        [&] { return new CD521_Dialog(frame); },
        [&] { return new CD722_Dialog(nullptr, 0, *doc, *ui.App().GetINI(), true); },
        [&] { return new CD411_Dialog(*doc, CSortKeyDialogValues{}); },
    };
    for (const auto& make : dialogs) {
        std::unique_ptr<QDialog> dlg(make());
        EXPECT_EQ(CheckWindow(*dlg), QStringList()) << dlg->metaObject()->className();
    }
}
