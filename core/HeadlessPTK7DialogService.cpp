/*
 * Reports the open documents through CMessageAlert and returns at once with kNoAnswer. A process
 * id of 0 or less is shown as 不明 (unknown).
 */
#include "core/HeadlessPTK7DialogService.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"

int CHeadlessPTK7DialogService::AskOpenDocuments(qint64 process, int documents)
{
    ZWT_TRACE("CHeadlessPTK7DialogService::AskOpenDocuments");
    ZWT_TRACE_ERROR();
    CMessageAlert(nullptr, 9701, 9700, MessageType::kError,
                  process > 0 ? QString::number(process) : QStringLiteral("不明"), QString::number(documents));
    return kNoAnswer;
}
