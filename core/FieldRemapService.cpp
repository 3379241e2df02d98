/*
 * Gives the pairing question its built-in answer, while Current and Install pass straight through
 * to CServiceSlot.
 */
#include "core/FieldRemapService.h"

#include "core/ServiceSlot.h"
#include "core/TraceLog.h"

SFieldRemapAnswer CFieldRemapService::AskFieldRemap(const SFieldRemapRequest& request)
{
    (void)request;
    ZWT_TRACE("CFieldRemapService::AskFieldRemap");
    ZWT_LOG(1, QStringLiteral("CFieldRemapService::AskFieldRemap() no dialog to pair the columns [ERROR]"));
    // Empty braces take the defaults of SFieldRemapAnswer: result 2, which is kCancel, and no
    // definitions or names.
    return {};
}

CFieldRemapService& CFieldRemapService::Current() { return CServiceSlot<CFieldRemapService>::Current(); }

std::unique_ptr<CFieldRemapService> CFieldRemapService::Install(std::unique_ptr<CFieldRemapService> service)
{
    return CServiceSlot<CFieldRemapService>::Install(std::move(service));
}
