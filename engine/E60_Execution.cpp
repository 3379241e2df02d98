#include "engine/E60_Execution.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"

CE60_Execution::CE60_Execution(int testFlag, CE11_UseRecord* useRecord)
    : m_cTestFlag(static_cast<unsigned char>(testFlag)), m_pUseRecord(useRecord)
{
}

CE60_Execution::~CE60_Execution() = default;

int CE60_Execution::ExecProc()
{
    ZWT_TRACE("CE60_Execution::ExecProc");
    // The generation engine is not part of this build yet: a run that cannot produce anything
    // must not be reported as a success.
    ZWT_LOG(1, QStringLiteral("CE60_Execution::ExecProc() 一括処理エンジンが組み込まれていません"));
    CMessageAlert alert(nullptr, 1006, 277, MessageType::kError);
    ZWT_TRACE_ERROR();
    return 1;
}
