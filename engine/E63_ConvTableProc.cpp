/*
 * Converts text through a conversion table, either by the in-program lookup or by the table's Perl
 * script, and reports what goes wrong as a message or to a sink. ExecProc converts one value in
 * the way GetLevel names. The two RunScript overloads and ExecStream serve a value, a column and a
 * stream; they share RunTableScript, which sets the time limit, the cancel check and the failure
 * text. They compose values before the script sees them and map the results back afterwards. The
 * failure sink and cancel flag belong to the calling thread, so a worker must set its own before
 * converting.
 */
#include "engine/E63_ConvTableProc.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E63_ConvTableProc_Level1.h"
#include "engine/E63_ConvTableProc_Level2.h"
#include "engine/E63_ConvTableProc_Level3.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M030100_ConvTable.h"
#include "model/M030100_ConvTableFile.h"
#include "platform/ComposedText.h"
#include "platform/Graphemes.h"
#include "platform/PerlCommand.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <algorithm>
#include <deque>

namespace {
// One limit for all threads, unlike the two pointers below; it is handed to the interpreter at the
// start of each script run.
int g_scriptTimeLimitMs = CPerlCommand::kDefaultTimeLimitMs;
thread_local CE63_ConvTableProc::Failure* t_failureSink = nullptr;
thread_local const std::atomic<bool>* t_cancelFlag = nullptr;

// The start of a value as a failure message shows it: on one line, a few words long.
QString ValueStart(const QString& value)
{
    constexpr qsizetype kShown = 30;
    qsizetype cut = std::min(value.size(), kShown);
    // Steps back one unit rather than split a surrogate pair: with a high surrogate at index 29 of
    // a 40-unit value, 29 units are shown, then the ellipsis.
    if (cut < value.size() && cut > 0 && value[cut - 1].isHighSurrogate())
        --cut;
    QString shown = value.left(cut);
    // Replaced before the single characters, so that a CR LF becomes one space and not two.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : shown)
        if (c == u'\r' || c == u'\n' || c == u'\t')
            c = u' ';
    return cut < value.size() ? shown + QStringLiteral("…") : shown;
}

QString FileName(const CM030100_ConvTableFile& table)
{
    // Backslashes are turned into slashes in a copy, because QFileInfo splits at backslashes only
    // on Windows.
    return QFileInfo(QString(table.m_strFName).replace(u'\\', u'/')).fileName();
}

bool OnMainThread()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && QThread::currentThread() == app->thread();
}

// How the wait for a script is pumped. A thread beside the main thread watches its cancel flag.
// The main thread keeps the progress window current and takes its cancel; where no window is
// shown (the column tests) it opens one of its own once a script has run for a moment, so that
// a script that does not end can still be cancelled.
class CScriptWait {
public:
    explicit CScriptWait(const CM030100_ConvTableFile* table) : m_pTable(table) { m_clock.start(); }
    ~CScriptWait()
    {
        // Closes only a window this object opened; one that was already up belongs to the caller.
        if (m_bOwnWindow && CZWTApp::Instance() != nullptr)
            CZWTApp::Instance()->CloseProgress();
    }
    // Not copyable: the pump holds `this`, and a copy would close the window a second time.
    CScriptWait(const CScriptWait&) = delete;
    CScriptWait& operator=(const CScriptWait&) = delete;

    void Attach(CPerlCommand& perl)
    {
        // A thread's own flag takes precedence over the progress window. Only the pointer is
        // captured, so the flag must live until the script has ended.
        if (const std::atomic<bool>* flag = t_cancelFlag) {
            perl.SetPump([flag] { return flag->load(); });
            return;
        }
        if (OnMainThread())
            perl.SetPump([this] { return Pump(); });
    }

private:
    static constexpr int kQuietMs = 500; // a script that ends sooner shows no window

    bool Pump()
    {
        CZWTApp* app = CZWTApp::Instance();
        if (app == nullptr)
            return false;
        if (app->GetProgress() == nullptr) {
            // An own window that has since gone is not opened again, and automatic mode opens
            // none. False lets the script run on.
            if (m_bOwnWindow || app->IsAutoMode() || m_clock.elapsed() < kQuietMs)
                return false;
            const QString name = m_pTable != nullptr ? QFileInfo(m_pTable->m_strFName).fileName() : QString();
            app->ShowProgress(QStringLiteral("変換処理"), QStringLiteral("変換テーブル「%1」を実行しています...").arg(name), 0, 1, 1);
            // Set only if a window really appeared, so the destructor does not close what was
            // never opened.
            m_bOwnWindow = app->GetProgress() != nullptr;
        }
        return app->IsProgressCancelled();
    }

    const CM030100_ConvTableFile* m_pTable;
    QElapsedTimer m_clock;
    bool m_bOwnWindow = false;
};

} // namespace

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
    // Set first, so that each failing or cancelled return below leaves the input as the output.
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
        // A cancel is the user's choice and leaves no error trace, but its code still goes up to
        // the caller.
        if (result != kCancelled)
            ZWT_TRACE_ERROR();
        return result;
    }
    m_strOutput = converted;
    return 0;
}

int CE63_ConvTableProc::RunTableScript(CM030100_ConvTableFile* table,
                                       const std::function<int(CPerlCommand&, const QString&)>& call,
                                       const std::function<QString(std::size_t)>& valueAt, const RecordNamer& record)
{
    // `loaded` is used by the line mapping as well as for the script, so the table must stay
    // loaded until the run is over.
    const CM030100_ConvTable* loaded = table != nullptr ? table->GetTable() : nullptr;
    if (loaded == nullptr) {
        ReportFailure(table, QStringLiteral("変換テーブルが読み込まれていません。"));
        return 1;
    }
    CPerlCommand perl;
    perl.SetTimeLimit(g_scriptTimeLimitMs);
    // The interpreter counts lines in the script it is given; the mapping turns them into lines of
    // the table file, which is what a message has to name.
    perl.SetScriptSource(FileName(*table), [loaded](int line) { return loaded->FileLineOf(line); });
    CScriptWait wait(table);
    wait.Attach(perl);
    const int rc = call(perl, loaded->GetScript());
    if (rc == CPerlCommand::kCancelled) {
        ZWT_LOG(1, QStringLiteral("CE63_ConvTableProc %1 のスクリプトは取り消されました").arg(table->m_strFName));
        return kCancelled;
    }
    if (rc != 0) {
        QString reason = perl.ErrorText();
        // A negative index means that no single value is to blame, and the reason stays the
        // interpreter's text alone. Otherwise the record, if it can be named, and the start of the
        // value go on lines before it.
        if (const qint64 failed = perl.FailedText(); failed >= 0) {
            const std::size_t i = std::size_t(failed);
            const QString where = record ? record(i) : QString();
            reason = (where.isEmpty() ? QString() : where + QStringLiteral("\r\n")) + QStringLiteral("値：「%1」").arg(ValueStart(valueAt(i))) +
                     QStringLiteral("\r\n") + reason;
        }
        ReportFailure(table, reason, perl.SystemFailed() ? kMsgPerlFailed : kMsgTableFailed);
        return 1;
    }
    return 0;
}

// A script sees each value composed, as the in-program lookup does, so that a row written composed
// matches a value that is not; what the script kept of the value goes back as read.
int CE63_ConvTableProc::RunScript(int entryPoint, const QString& input, CM030100_ConvTableFile* table, QString& output)
{
    const CComposedText composed(input);
    // The composed text is copied out only when it differs from the input.
    const QString seen = composed.IsAsRead() ? input : composed.Text().toString();
    QString result;
    const int rc = RunTableScript(
        table, [&](CPerlCommand& perl, const QString& script) { return perl.Exec(entryPoint, seen, result, script); },
        [&](std::size_t) { return input; }, {});
    // On failure or cancel `output` is not touched.
    if (rc == 0)
        output = composed.Restored(result);
    return rc;
}

int CE63_ConvTableProc::RunScript(int entryPoint, std::vector<QString>& values, CM030100_ConvTableFile* table,
                                  const RecordNamer& record)
{
    std::vector<QString> seen(values);
    std::vector<std::size_t> recomposed; // the values the script saw otherwise than as read
    QString buffer;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const QStringView text = CGraphemes::Composed(seen[i], buffer);
        // A view that still points into the value means nothing was changed. Otherwise the text is
        // copied out, since `buffer` is reused for the next value.
        if (text.data() != seen[i].constData()) {
            seen[i] = text.toString();
            recomposed.push_back(i);
        }
    }
    std::vector<QString> results;
    const int rc = RunTableScript(
        table, [&](CPerlCommand& perl, const QString& script) { return perl.ExecEach(entryPoint, seen, results, script); },
        [&](std::size_t i) { return values[i]; }, record);
    if (rc != 0)
        return rc;
    // Results line up with values by index. The way back is rebuilt from the untouched value, and
    // only for those the script saw changed.
    for (const std::size_t i : recomposed)
        results[i] = CComposedText(values[i]).Restored(results[i]);
    // Replaced only here, so a failed or cancelled run leaves the whole column as it was.
    values = std::move(results);
    return 0;
}

int CE63_ConvTableProc::ExecStream(CM030100_ConvTableFile* table, std::size_t count,
                                   const std::function<QStringView(std::size_t)>& value,
                                   const std::function<void(QStringView)>& take, const RecordNamer& record)
{
    ZWT_TRACE("CE63_ConvTableProc::ExecStream()");
    // The lookup is not used here: a level 2 table also runs entry point 1. A null table gets 1
    // too, and RunTableScript then reports it.
    const int entryPoint = table != nullptr && GetLevel(*table) == 3 ? 2 : 1;
    // The script sees each value composed, as RunScript says; the values that are not composed unit
    // by unit as read are kept, with the way back, until their result comes back.
    struct CInFlight {
        // `read` must stay declared before `composed`, which is built from it; members are
        // initialised in declaration order.
        CInFlight(std::size_t i, QStringView text) : index(i), read(text.toString()), composed(read) {}
        std::size_t index;
        QString read;
        CComposedText composed;
    };
    // Counted apart because the script may take several values before the first result comes back.
    std::size_t given = 0, taken = 0;
    std::deque<CInFlight> recomposed; // never moves what it holds
    const auto next = [&](QStringView& text) {
        if (given == count)
            return false;
        const QStringView read = value(given);
        if (CComposedText::IsAsItStands(read))
            text = read;
        else
            text = recomposed.emplace_back(given, read).composed.Text();
        ++given;
        return true;
    };
    const auto restore = [&](QStringView result) {
        // Entries are queued in index order, so checking the front is enough. If only value 2 was
        // recomposed, results 0 and 1 pass straight through, and at `taken` 2 the front matches,
        // is restored and removed.
        if (!recomposed.empty() && recomposed.front().index == taken) {
            take(recomposed.front().composed.Restored(result));
            recomposed.pop_front();
        } else {
            take(result);
        }
        ++taken;
    };
    const int result = RunTableScript(
        table, [&](CPerlCommand& perl, const QString& script) { return perl.ExecStream(entryPoint, next, restore, script); },
        [&](std::size_t i) { return value(i).toString(); }, record);
    if (result != 0 && result != kCancelled)
        ZWT_TRACE_ERROR();
    return result;
}

QString CE63_ConvTableProc::RecordText(const CM010101_DBRecord& record)
{
    return QStringLiteral("ＤＢファイル番号：%1　ＤＢレコード番号：%2")
        .arg(CE62_IntermediateColumns::GetFileNumber(CM010101_OrgDBRecord(record.GetStore(), record.GetRow())))
        .arg(record.GetDBRecNum());
}

void CE63_ConvTableProc::ReportFailure(const CM030100_ConvTableFile* table, const QString& reason, int message)
{
    const QString name = table != nullptr ? table->m_strFName : QString();
    // Logged before the sink is looked at, so failures the sink drops still appear in the log.
    ZWT_LOG(1, QStringLiteral("CE63_ConvTableProc [ERROR] %1: %2").arg(name, reason));
    if (t_failureSink != nullptr) {
        // The first failure is kept; later ones do not overwrite it.
        if (!t_failureSink->failed)
            *t_failureSink = {true, name, reason, message};
        return;
    }
    CMessageAlert(nullptr, message, 277, MessageType::kError, name, reason);
}

void CE63_ConvTableProc::SetFailureSink(Failure* sink)
{
    // Only the pointer is kept: the sink must outlive the thread's conversions or be reset to
    // nullptr before it goes.
    t_failureSink = sink;
}

void CE63_ConvTableProc::SetCancelFlag(const std::atomic<bool>* flag)
{
    t_cancelFlag = flag;
}

void CE63_ConvTableProc::ShowFailure(const Failure& failure)
{
    // A record that holds no failure shows nothing, so it can be passed on without a check.
    if (failure.failed)
        CMessageAlert(nullptr, failure.message, 277, MessageType::kError, failure.name, failure.reason);
}

void CE63_ConvTableProc::SetScriptTimeLimit(int milliseconds)
{
    g_scriptTimeLimitMs = milliseconds;
}

int CE63_ConvTableProc::GetScriptTimeLimit()
{
    return g_scriptTimeLimitMs;
}
