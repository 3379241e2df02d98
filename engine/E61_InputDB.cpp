#include "engine/E61_InputDB.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"

int CE61_InputDB::ExecProc()
{
    ZWT_TRACE("CE61_InputDB::ExecProc");
    if (CZWTApp* app = CZWTApp::Instance()) {
        app->SetProgress(QStringLiteral("DB入力を実行しています..."), 0, 1, 1);
        app->StepSubProgress(); // a cancel is seen by the driver's next step
    }
    return 0;
}
