/*
 * Connects view classes to dialogs through static setters, so one Install call serves the whole
 * class, and main runs it before InitInstance and undoes it after ExitInstance.
 */
#include "views/ViewDialogLinks.h"

#include "core/ZWT.h"
#include "dialogs/D113_Dialog.h"
#include "dialogs/D210_Dialog.h"
#include "dialogs/D411_Dialog.h"
#include "views/StatementColumnLauncher.h"
#include "views/V11_FormView.h"
#include "views/V21_FormView.h"
#include "views/V41_FormView.h"
#include "views/V52_FormView.h"

void CViewDialogLinks::Install(CZWTApp& app)
{
    // The link keeps a reference to the application, so Uninstall must run before that object is
    // destroyed. The document is fetched at each call, and without one the launch returns false.
    CV52_FormView::SetReferenceLauncher([&app](CV52_FormView& view, const QString& name) {
        CKSX* document = app.GetDocument();
        return document != nullptr && CStatementColumnLauncher::Launch(*document, view, name);
    });
    CV21_FormView::SetColumnDialog([](CKSX& ksx, CNewFieldDialogValues& values, const QStringList& columnNames,
                                      int page, bool nameFixed, QWidget* parent) {
        // Run takes the parent ahead of the page, unlike the seam.
        return CD210_Dialog::Run(ksx, values, columnNames, parent, page, nameFixed, QString());
    });
    CV11_FormView::SetColumnUseDialog([](const QList<CM010201_Order*>& used, QList<CM010201_Order*>& layout,
                                         QWidget* parent) { return CD113_Dialog::Choose(parent, used, layout); });
    // Passed without an adapter, so Edit's signature must keep fitting the seam.
    CV41_FormView::SetSortKeyDialog(&CD411_Dialog::Edit);
}

void CViewDialogLinks::Uninstall()
{
    CV52_FormView::SetReferenceLauncher(nullptr);
    CV21_FormView::SetColumnDialog(nullptr);
    CV11_FormView::SetColumnUseDialog(nullptr);
    CV41_FormView::SetSortKeyDialog(nullptr);
}
