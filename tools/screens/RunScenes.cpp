// Scenes of the run views: the output column dialog and the batch run's progress window.
#include "core/ZWT.h"
#include "dialogs/FieldModDlg.h"
#include "engine/E60_Execution.h"
#include "model/KSX.h"
#include "model/M08_Execution.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"
#include "views/ProgressDlg.h"

namespace {
CSceneRegistration columns({QStringLiteral("CFieldModDlg"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    CM0808_OutputTable& table = *c.app->GetDocument()->m_pExecution->m_pOutputTable;
    table.UpdateFieldList();
    return new CFieldModDlg(table, c.frame);
}});

// The example's batch run as its window stands in the middle of column processing.
CSceneRegistration progress({QStringLiteral("progress"), QStringLiteral("run"), [](CSceneContext& c) -> QWidget* {
    const int steps = CE60_Execution::GetProgressStepCount(0, *c.app->GetDocument()->m_pExecution);
    auto* dlg = new CProgressDlg(c.frame, QStringLiteral("一括実行"), QStringLiteral("一括処理を実行しています..."), 0,
                                 steps, 1);
    for (int i = 0; i < 4; ++i)
        dlg->StepMain();
    dlg->SetSub(QStringLiteral("列加工を実行しています..."), 0, 200, 1);
    for (int i = 0; i < 120; ++i)
        dlg->StepSub();
    return dlg;
}});
} // namespace
