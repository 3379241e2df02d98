#include "prepare/E13_CheckFileExisting.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"

CE13_CheckFileExisting::CE13_CheckFileExisting() = default;
CE13_CheckFileExisting::~CE13_CheckFileExisting() = default;

int CE13_CheckFileExisting::ExecProc()
{
    ZWT_TRACE("CE13_CheckFileExisting::ExecProc");
    CZWTApp* app = CZWTApp::Instance();
    if (app)
        app->SetProgress(QStringLiteral("ファイルの有無をチェックしています..."), 0, 0, 1);
    // The document's references (input files, documents, tables) are collected once the model holds them.
    return 0;
}
