// Scenes of the sort key dialog, on the example's sort keys.
#include "core/ZWT.h"
#include "dialogs/D411_Dialog.h"
#include "model/KSX.h"
#include "model/M03_SortKeys.h"
#include "tools/screens/Scene.h"
#include "views/MainFrm.h"

namespace {

// 変更 on the first key: its column, direction and stroke-count table.
CSceneRegistration firstKey({QStringLiteral("CD411_Dialog"), QStringLiteral("dialog"), [](CSceneContext& c) -> QWidget* {
    CKSX& document = *c.app->GetDocument();
    if (document.m_pSortKeys->GetCount() == 0)
        return nullptr;
    return new CD411_Dialog(document, document.m_pSortKeys->GetField(0)->GetDialogValues(), c.frame);
}});

} // namespace
