/*
 * Handles a missing file without asking for a new path: AskMissingFile shows an error message
 * naming the file, logs that no dialog exists and returns kUnanswered with an empty second field.
 * Current and Install go through a CServiceSlot, which holds the service in use.
 */
#include "core/MissingFileService.h"

#include "core/MessageAlert.h"
#include "core/ServiceSlot.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"

namespace {
constexpr int kCaptionMissingFile = 1120;
constexpr int kMsgMissingFile = 1121;
} // namespace

SMissingFileAnswer CMissingFileService::AskMissingFile(const SMissingFileRequest& request)
{
    ZWT_TRACE("CMissingFileService::AskMissingFile");
    ReportMissing(request);
    ZWT_LOG(1, QStringLiteral("CMissingFileService::AskMissingFile() no dialog to re-set the file [ERROR]"));
    return {kUnanswered, {}};
}

QString CMissingFileService::KindLabel(int kind)
{
    static const char16_t* const kLabels[] = {
        u"オリジナルDB",
        u"サンプル文書",
        u"スタイル文自動生成用サンプル文書",
        u"ソート用変換テーブル",
        u"加工用変換テーブル",
        u"テスト実行用テンプレート",
        u"テンプレート",
    };
    // Kinds count from 1: kind 1 reads kLabels[0] and kind 7 reads kLabels[6], while 0 or 8 gives
    // an empty label. A label added to the table needs the 7 raised too.
    return kind >= 1 && kind <= 7 ? QString::fromUtf16(kLabels[kind - 1]) : QString();
}

void CMissingFileService::ReportMissing(const SMissingFileRequest& request)
{
    // The paths go in as placeholder values, filled in one pass, so a path is shown as it is.
    CMessageAlert(nullptr, kMsgMissingFile, kCaptionMissingFile, MessageType::kError, request.ksxPath,
                  KindLabel(request.kind), request.missingPath);
}

CMissingFileService& CMissingFileService::Current() { return CServiceSlot<CMissingFileService>::Current(); }

std::unique_ptr<CMissingFileService> CMissingFileService::Install(std::unique_ptr<CMissingFileService> service)
{
    return CServiceSlot<CMissingFileService>::Install(std::move(service));
}
