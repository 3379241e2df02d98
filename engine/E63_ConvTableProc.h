#pragma once
// Applies one conversion table to a text: the in-program lookup (tables in RDB form and "h1形式")
// or the table's Perl script (entry point 2 for "pl形式", entry point 1 for the rest).
#include <QString>
#include <QStringView>

#include <atomic>
#include <functional>
#include <vector>

class CM010101_DBRecord;
class CM030100_ConvTableFile;
class CPerlCommand;

class CE63_ConvTableProc {
public:
    CE63_ConvTableProc(const QString& input, CM030100_ConvTableFile* table);
    virtual ~CE63_ConvTableProc();

    // What a conversion returns when the user cancelled its script (no message, no error line).
    static constexpr int kCancelled = -1;
    // The record value i of a call belongs to, in words, for the message of a script that fails
    // on that value (RecordText); empty, or no function, where the value has no record to name.
    using RecordNamer = std::function<QString(std::size_t)>;

    // 0 with the converted text in m_strOutput, kCancelled, or > 0 on failure (after its
    // message); the output holds the input unchanged unless it succeeded.
    int ExecProc();
    const QString& GetOutput() const { return m_strOutput; }
    QString GetValue() const { return m_strOutput; }

    // Which way a table converts: 1 Perl entry point 1, 2 in-program lookup, 3 Perl entry point 2.
    static int GetLevel(const CM030100_ConvTableFile& table);
    // Runs the table's script through the Perl entry point over `input` as one value (a column of
    // one). 0 with the result in `output`; 1 when the table has no loaded data or the script
    // failed (message 9818 shown); kCancelled when the user cancelled it. On the main thread a
    // cancel in the progress window ends the script at once; without a progress window, one opens
    // when the script takes long. A failing script's message names the value it failed on, the
    // line of the table file and the last lines the script wrote to its error output.
    static int RunScript(int entryPoint, const QString& input, CM030100_ConvTableFile* table, QString& output);
    // The same over each of `values` on its own, in order, in one interpreter (a column), each
    // replaced by its result on success; the message of a failure names the value's record.
    static int RunScript(int entryPoint, std::vector<QString>& values, CM030100_ConvTableFile* table,
                         const RecordNamer& record = {});
    // RunScript over `count` values, value(0) first, handed over as the script takes them (a view
    // from `value` stays valid until it is asked again), each value's result given to `take` in
    // order as it comes, without the values or their results ever held together. What `take` was
    // given counts only when this returns 0.
    static int ExecStream(CM030100_ConvTableFile* table, std::size_t count,
                          const std::function<QStringView(std::size_t)>& value,
                          const std::function<void(QStringView)>& take, const RecordNamer& record = {});
    // The table's own failure (its script, its data) and a failure of the system's perl that runs it.
    static constexpr int kMsgTableFailed = 9818;
    static constexpr int kMsgPerlFailed = 9819;
    // Message `message` naming the table and the reason; an "[ERROR]" line. While this thread has
    // a failure sink, the first message goes there instead of being shown.
    static void ReportFailure(const CM030100_ConvTableFile* table, const QString& reason, int message = kMsgTableFailed);
    // A record of an input file as a failure message names it: its file and record numbers.
    static QString RecordText(const CM010101_DBRecord& record);

    // A failure kept for showing later: threads that convert beside the main thread never show a
    // message themselves.
    struct Failure {
        bool failed = false;
        QString name;
        QString reason;
        int message = kMsgTableFailed;
    };
    // Sends this thread's failure messages to `sink` (nullptr: shown again).
    static void SetFailureSink(Failure* sink);
    // Shows a kept failure as ReportFailure would have.
    static void ShowFailure(const Failure& failure);
    // The scripts this thread runs end as cancelled as soon as `flag` is set (nullptr: as the
    // main thread's progress window says). For threads that convert beside the main thread.
    static void SetCancelFlag(const std::atomic<bool>* flag);
    // Milliseconds a conversion script may run (tests shorten it); 0 or less: no limit.
    static void SetScriptTimeLimit(int milliseconds);
    static int GetScriptTimeLimit();

    QString m_strInput;
    CM030100_ConvTableFile* m_pTable;
    QString m_strOutput;

private:
    // The table's script run by `call`; a failure's message names value i of the call
    // (`valueAt`) and its record.
    static int RunTableScript(CM030100_ConvTableFile* table, const std::function<int(CPerlCommand&, const QString&)>& call,
                              const std::function<QString(std::size_t)>& valueAt, const RecordNamer& record);
};
