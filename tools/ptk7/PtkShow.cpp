#include "tools/ptk7/PtkShow.h"

#include "platform/PtkAutomationClient.h"
#include "platform/RuntimeFolder.h"
#include "tools/ptk7/PtkLog.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QVariant>

namespace {
using Kind = CPtkAutomationClient::Kind;
constexpr int kApp = CPtkAutomationClient::kApplication;
enum : int { kPropShown = 1, kDocuments = 6, kDocOpen = 4 };
constexpr int kWaitMs = 15000;   // for an instance without a window to go, or a started one to answer
constexpr int kWindowStarts = 3; // a window instance that ends at once (no display) is not started for ever
constexpr int kPauseMs = 50;

// A process that has ended, whether reaped or not, is gone.
bool Alive(qint64 pid)
{
    if (pid <= 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

// 1 when the instance `app` is attached to shows a window, 0 when it shows none.
bool ShowsWindow(CPtkAutomationClient& app)
{
    QVariant shown;
    return app.Invoke(kApp, kPropShown, Kind::Get, {}, shown) && shown.toBool();
}
} // namespace

int CPtkShow::Show(const QString& path, const CPtkLog& log, QString& why)
{
    QElapsedTimer timer;
    timer.start();
    qint64 window = 0;
    int starts = 0;
    for (;;) {
        CPtkAutomationClient app;
        // An instance that owns the name is waited for, however long it takes to answer: a
        // window started beside it could never take its name.
        if (app.Connect(kPauseMs, [] { return CPtkAutomationClient::InstanceLives(); })) {
            if (ShowsWindow(app)) {
                const int documents = app.GetObject(kApp, kDocuments);
                if (documents != 0 && app.GetObject(documents, kDocOpen, {path}, Kind::Call) != 0)
                    return 0;
                why = QStringLiteral("PT-K7（プロセス %1）がこの文書を開けませんでした。（%2）")
                          .arg(app.ServerProcessId())
                          .arg(app.ErrorString());
                return 1;
            }
            app.Disconnect();
        } else if (CPtkAutomationClient::ServerName().isEmpty()) {
            why = QStringLiteral("PT-K7 の動作に使える、このユーザー専用のフォルダがありません。（%1）")
                      .arg(CRuntimeFolder::Find().refused.join(QStringLiteral("、")));
            return 1;
        } else if (CPtkAutomationClient::InstanceLives()) {
            timer.restart(); // starting, or on its way out
        } else if (!Alive(window)) {
            if (starts == kWindowStarts) {
                why = QStringLiteral("PT-K7 の画面を開けませんでした。（DISPLAY=%1）").arg(qEnvironmentVariable("DISPLAY"));
                return 1;
            }
            ++starts;
            window = StartWindow(log, why);
            if (window == 0)
                return 1;
        }
        if (timer.elapsed() > kWaitMs) {
            why = QStringLiteral("画面のある PT-K7 が応答しません。");
            return 1;
        }
        QThread::msleep(kPauseMs);
    }
}

qint64 CPtkShow::StartWindow(const CPtkLog& log, QString& why)
{
    QProcess p;
    p.setProgram(QCoreApplication::applicationFilePath());
    QStringList args{QStringLiteral("/open")};
    if (!log.Path().isEmpty())
        args.append(QStringLiteral("/l:") + log.Path());
    p.setArguments(args);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    qint64 pid = 0;
    if (!p.startDetached(&pid)) {
        why = QStringLiteral("PT-K7 を起動できませんでした。（%1）").arg(p.errorString());
        return 0;
    }
    log.Info(QStringLiteral("started PT-K7 (process %1) to show the document").arg(pid));
    return pid;
}
