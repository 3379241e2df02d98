/*
 * Asks through a CD110_Dialog run by CDialogRunner and turns its result into an
 * SMissingFileAnswer.
 */
#include "dialogs/MissingFileWidgetService.h"

#include "dialogs/D110_Dialog.h"
#include "dialogs/DialogRunner.h"

#include <QApplication>

SMissingFileAnswer CMissingFileWidgetService::AskMissingFile(const SMissingFileRequest& request)
{
    CD110_Dialog dialog(QApplication::activeWindow(), request.ksxPath, request.missingPath, request.kind,
                        request.number);
    SMissingFileAnswer answer;
    answer.result = CDialogRunner::Exec(dialog);
    // The new path is read only for kYes. A result that is neither kYes nor kNo becomes kCancel,
    // so callers meet just these three.
    if (answer.result == kYes)
        answer.newPath = dialog.GetNewFName();
    else if (answer.result != kNo)
        answer.result = kCancel;
    return answer;
}
