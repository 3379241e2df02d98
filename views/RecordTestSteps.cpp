/*
 * Writes the log lines around a record test and collects the stores of all input files, one
 * progress step per file.
 */
#include "views/RecordTestSteps.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/M0101_OrgDB.h"

void CRecordTestSteps::LogStart(const QString& test)
{
    ZWT_LOG(1, QStringLiteral("★★★ %1開始 ★★★").arg(test));
}

void CRecordTestSteps::LogEnd(const QString& test, int result, bool cancelled)
{
    if (cancelled)
        return;
    ZWT_LOG(1, QStringLiteral("★★★ %1%2 ★★★").arg(test, result == 0 ? QStringLiteral("正常終了") : QStringLiteral("異常終了")));
}

bool CRecordTestSteps::GatherRecords(const CM0101_OrgDB& orgDB, RecordList& records)
{
    CZWTApp* app = CZWTApp::Instance();
    // Without an application object the records are gathered with no progress display and no way
    // to cancel.
    if (app != nullptr)
        app->SetProgress(QStringLiteral("オリジナルDBレコードを設定しています..."), 0, int(orgDB.m_aOrder.size()), 1);
    records.clear();
    for (const auto& order : orgDB.m_aOrder) {
        records.AppendStore(&order->GetStore());
        // The step follows the append, so the file at which a cancel is noticed is already in the
        // list.
        if (app != nullptr && app->StepSubProgress())
            return true;
    }
    return false;
}
