#include "dialogs/ColumnTestStep.h"

#include "core/TraceLog.h"

#include <QPointer>
#include <QWidget>

int CColumnTestStep::Run(const QString& test, const QString& source, QWidget* button, const std::function<int()>& run)
{
    const QString line = QStringLiteral("★★★ %1（%2）%3 ★★★").arg(test, source);
    ZWT_LOG(1, line.arg(QStringLiteral("開始")));
    QPointer<QWidget> pressed = button;
    if (pressed)
        pressed->setEnabled(false);
    const int result = run();
    if (pressed)
        pressed->setEnabled(true);
    if (result == kSucceeded)
        ZWT_LOG(1, line.arg(QStringLiteral("正常終了")));
    else if (result != kCancelled)
        ZWT_LOG(1, line.arg(QStringLiteral("異常終了")));
    return result;
}
