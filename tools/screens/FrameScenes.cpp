// Scenes of the frame's own dialogs.
#include "core/ZWT.h"
#include "dialogs/ConfirmationDlg.h"
#include "dialogs/D621_Dialog.h"
#include "dialogs/D7131_Dialog.h"
#include "dialogs/FileDialogEx.h"
#include "dialogs/PTK7_Dialog.h"
#include "model/KSX.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"

#include <QFileInfo>

namespace {
CSceneRegistration confirmation({QStringLiteral("CConfirmationDlg"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    // The dialog gets the address of a field inside the live document, not a copy, so the document
    // must outlast the dialog.
    return new CConfirmationDlg(c.frame, &c.app->GetDocument()->m_pInitial->m_ShowDialog);
}});

CSceneRegistration fileDialog({QStringLiteral("CFileDialogEx"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    auto* dlg = new CFileDialogEx(13, true, QStringLiteral("ksx"), QString(),
                                  QStringLiteral("ケルバランスタイルシート (*.ksx)|*.ksx||"), c.frame);
    // The chooser starts in the folder of the job file, so what it lists depends on where the job
    // lies.
    dlg->SetInitialFolder(QFileInfo(c.job).path());
    return dlg;
}});

CSceneRegistration batchDone({QStringLiteral("CD621_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    // The three figures are literals, so the scene needs no run beforehand and shows the same
    // numbers each time; 1200 and 1187 differ on purpose of display, not through any count made
    // here.
    return new CD621_Dialog(c.frame, 1234567, 1200, 1187, c.app->GetINI(), c.app->GetDocument());
}});

CSceneRegistration collected({QStringLiteral("CD7131_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return new CD7131_Dialog(c.frame, c.app->GetINI());
}});

CSceneRegistration layoutRunning({QStringLiteral("CPTK7_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    return new CPTK7_Dialog(c.frame);
}});
} // namespace
