/*
 * Wraps a column test in log lines and a disabled button, and re-reads the input data under a
 * progress window, both reporting through the same three results.
 */
#include "dialogs/ColumnTestStep.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"

#include <QPointer>
#include <QWidget>

int CColumnTestStep::Run(const QString& test, const QString& source, QWidget* button, const std::function<int()>& run)
{
    const QString line = QStringLiteral("★★★ %1（%2）%3 ★★★").arg(test, source);
    ZWT_LOG(1, line.arg(QStringLiteral("開始")));
    // QPointer turns null if the button is destroyed during run(), so the second check avoids
    // touching a deleted widget.
    QPointer<QWidget> pressed = button;
    if (pressed)
        pressed->setEnabled(false);
    const int result = run();
    if (pressed)
        pressed->setEnabled(true);
    if (result == kSucceeded)
        ZWT_LOG(1, line.arg(QStringLiteral("正常終了")));
    else if (result == kCancelled)
        ZWT_LOG(1, QStringLiteral("CColumnTestStep::Run() %1（%2）は取り消されました").arg(test, source));
    else
        ZWT_LOG(1, line.arg(QStringLiteral("異常終了")));
    return result;
}

int CColumnTestStep::ReloadOrgDB(CKSX& document)
{
    ZWT_TRACE("CColumnTestStep::ReloadOrgDB");
    CZWTApp* app = CZWTApp::Instance();
    app->ShowProgress(QStringLiteral("サンプル作成"), QStringLiteral("再読み込み処理を実行しています..."), 0, 1, 1);
    // Its destructor closes the progress window on both the failed and the normal return.
    struct CloseAtEnd {
        CZWTApp* app;
        ~CloseAtEnd() { app->CloseProgress(); }
    } closeAtEnd{app};
    if (document.m_pFileProcess->m_pOrgDB->ReloadOrgDB() != 0) {
        ZWT_TRACE_ERROR();
        return kFailed;
    }
    // A cancel is noticed only after the reload, so the data has already been re-read by then.
    return app->StepProgress() ? kCancelled : kSucceeded;
}
