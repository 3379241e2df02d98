/*
 * Runs a CD133_Dialog through CDialogRunner and returns its Answer() for kOk, a
 * default-constructed answer for any other result.
 */
#include "dialogs/FieldRemapWidgetService.h"

#include "dialogs/D133_Dialog.h"
#include "dialogs/DialogRunner.h"

#include <QApplication>

SFieldRemapAnswer CFieldRemapWidgetService::AskFieldRemap(const SFieldRemapRequest& request)
{
    CD133_Dialog dialog(QApplication::activeWindow(), request);
    if (CDialogRunner::Exec(dialog) != kOk)
        return {};
    return dialog.Answer();
}
