#include "engine/E63_ConvTableProc.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "engine/E63_ConvTableProc_Level1.h"
#include "engine/E63_ConvTableProc_Level2.h"
#include "engine/E63_ConvTableProc_Level3.h"
#include "model/M030100_ConvTable.h"
#include "model/M030100_ConvTableFile.h"
#include "platform/PerlCommand.h"

#include <QCoreApplication>
#include <QThread>

namespace {
int g_scriptTimeLimitMs = CPerlCommand::kDefaultTimeLimitMs;
thread_local CE63_ConvTableProc::Failure* t_failureSink = nullptr;

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}
}

CE63_ConvTableProc::CE63_ConvTableProc(const QString& input, CM030100_ConvTableFile* table)
    : m_strInput(input), m_pTable(table)
{
}

CE63_ConvTableProc::~CE63_ConvTableProc() = default;

int CE63_ConvTableProc::GetLevel(const CM030100_ConvTableFile& table)
{
    // The RDB flag first: such a table always takes the lookup, whatever its form text says.
    if (table.m_nRdb == 1)
        return 2;
    if (table.GetForm() == CM030100_ConvTableFile::kFormH1)
        return 2;
    if (table.GetForm() == CM030100_ConvTableFile::kFormPl)
        return 3;
    return 1;
}

int CE63_ConvTableProc::ExecProc()
{
    ZWT_TRACE("CE63_ConvTableProc::ExecProc()");
    m_strOutput = m_strInput;
    if (m_pTable == nullptr || m_pTable->GetTable() == nullptr) {
        // A table that failed to load converts nothing, whichever way it would convert.
        ReportFailure(m_pTable, QStringLiteral("変換テーブルが読み込まれていません。"));
        ZWT_TRACE_ERROR();
        return 1;
    }
    int result = 0;
    QString converted;
    switch (GetLevel(*m_pTable)) {
    case 2: {
        CE63_ConvTableProc_Level2 level(m_strInput, m_pTable);
        result = level.ExecProc();
        converted = level.GetValue();
        break;
    }
    case 3: {
        CE63_ConvTableProc_Level3 level(m_strInput, m_pTable);
        result = level.ExecProc();
        converted = level.GetValue();
        break;
    }
    default: {
        CE63_ConvTableProc_Level1 level(m_strInput, m_pTable);
        result = level.ExecProc();
        converted = level.GetValue();
        break;
    }
    }
    if (result != 0) {
        ZWT_TRACE_ERROR();
        return result;
    }
    m_strOutput = converted;
    return 0;
}

int CE63_ConvTableProc::RunScript(int entryPoint, const QString& input, CM030100_ConvTableFile* table, QString& output)
{
    const CM030100_ConvTable* loaded = table != nullptr ? table->GetTable() : nullptr;
    if (loaded == nullptr) {
        ReportFailure(table, QStringLiteral("変換テーブルが読み込まれていません。"));
        return 1;
    }
    CPerlCommand perl;
    perl.SetTimeLimit(g_scriptTimeLimitMs);
    // Keeps a progress window painted while a long column converts; a cancel is seen afterwards.
    // Only the main thread may touch the window.
    if (OnMainThread()) {
        perl.SetPump([] {
            if (CZWTApp* app = CZWTApp::Instance())
                app->IsProgressCancelled();
        });
    }
    QString result;
    if (perl.Exec(entryPoint, input, result, loaded->GetScript()) != 0) {
        ReportFailure(table, perl.ErrorText());
        return 1;
    }
    output = result;
    return 0;
}

void CE63_ConvTableProc::ReportFailure(const CM030100_ConvTableFile* table, const QString& reason)
{
    const QString name = table != nullptr ? table->m_strFName : QString();
    ZWT_LOG(1, QStringLiteral("CE63_ConvTableProc [ERROR] %1: %2").arg(name, reason));
    if (t_failureSink != nullptr) {
        if (!t_failureSink->failed)
            *t_failureSink = {true, name, reason};
        return;
    }
    CMessageAlert(nullptr, 9818, 277, MessageType::kError, name, reason);
}

void CE63_ConvTableProc::SetFailureSink(Failure* sink)
{
    t_failureSink = sink;
}

void CE63_ConvTableProc::ShowFailure(const Failure& failure)
{
    if (failure.failed)
        CMessageAlert(nullptr, 9818, 277, MessageType::kError, failure.name, failure.reason);
}

void CE63_ConvTableProc::SetScriptTimeLimit(int milliseconds)
{
    g_scriptTimeLimitMs = milliseconds;
}

int CE63_ConvTableProc::GetScriptTimeLimit()
{
    return g_scriptTimeLimitMs;
}
