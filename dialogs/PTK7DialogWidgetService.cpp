#include "dialogs/PTK7DialogWidgetService.h"

#include "dialogs/PTK7_Dialog.h"

#include <QApplication>

// The dialog's texts are fixed; the log names the process.
int CPTK7DialogWidgetService::AskOpenDocuments(qint64, int)
{
    QWidget* parent = m_mainWindow ? m_mainWindow.data() : QApplication::activeWindow();
    CPTK7_Dialog dialog(parent);
    const int result = dialog.exec();
    return result == CPTK7_Dialog::kRetry || result == CPTK7_Dialog::kEndApplication ? result : CPTK7_Dialog::kCancel;
}
