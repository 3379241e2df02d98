#pragma once
// Runs a conversion script with the system perl. Each text goes in as `$_`, the script runs with
// character semantics (both travel as UTF-8 and are decoded before use), and the final value of
// `$_` comes back, exactly as the script left it. One call starts one perl process and compiles the
// script once; the texts of a call are converted one after another in that interpreter, so callers
// convert a whole column per call. Texts and results travel framed by their byte counts, so
// nothing a text or a result holds can move it to another text.
//
// A script that reads what a table's frame gives the whole column (ReadsColumn: `@array`, `$num`,
// `$ret`) is handed every text of the call before its first one: `@array` holds the texts in
// order, `$num` their number, `$_` is `$array[i]` itself while text i converts (what the script
// leaves there stays in `@array`), and `$ret` holds the results so far, each followed by "\r\r".
// Any other script takes each text as it comes, so no call ever holds a column in perl that it
// does not need.
//
// A script that does not compile, dies, exits on its own, leaves a text by `next` or `last` (so
// that the text would have no result) or hands back no result for longer than the time limit is a
// failure, and so is a perl that cannot run the frame around the script (SystemFailed): the result
// stays empty, ErrorText() holds the reason and the last lines perl and the script wrote to their
// error output (never more than a few kilobytes, however much they wrote) and FailedText() the
// text the failure met. A caller that cancels (through the pump) ends
// the script and whatever it started at once; so does the end of every call, so nothing a script
// started outlives it. When a signal ends the program meanwhile (its cleanup kills the script),
// the call never returns: the calling thread waits for the end, so the killed script is never
// reported as the table's failure.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <vector>

class CPerlCommand {
public:
    // Entry points: 1 for the scripts of plain tables, 2 for tables written in perl. Both run the
    // script in the same way; the number is kept for the log.
    enum EntryPoint { kEntry1 = 1, kEntry2 = 2 };
    // Exec's result when the pump cancelled the script.
    static constexpr int kCancelled = 2;

    CPerlCommand() = default;

    // 0 with the converted text in `result`, 1 on failure (see ErrorText), kCancelled.
    int Exec(int entryPoint, const QString& text, QString& result, const QString& script);
    int Exec1(const QString& text, QString& result, const QString& script) { return Exec(kEntry1, text, result, script); }
    int Exec2(const QString& text, QString& result, const QString& script) { return Exec(kEntry2, text, result, script); }
    // The script over each text on its own, in order, in one interpreter (what one run of the
    // script leaves in package variables the next one sees). 0 with one result per text, 1, or
    // kCancelled.
    int ExecEach(int entryPoint, const std::vector<QString>& texts, std::vector<QString>& results, const QString& script);
    // ExecEach over texts handed over one at a time: `next` sets the next text (a view it keeps
    // valid until it is asked again; false when there is no more) as the interpreter takes them,
    // and each text's result goes to `take`, in order, as it comes back, so neither the texts nor
    // their results are ever held together here. What `take` was given counts only when the call
    // returns 0.
    int ExecStream(int entryPoint, const std::function<bool(QStringView&)>& next,
                   const std::function<void(QStringView)>& take, const QString& script);

    // True when `script` names a variable of the frame that needs the whole column: `@array` (also
    // as `$array[...]`, `$#array`, `@{array}`, `${array}[...]`), `$num` or `$ret` (also `${num}`,
    // `$main::num`, `$::ret`). The test reads the text, not the code, so a mention in a comment or
    // a string counts too, which only costs time. These names are the frame's, as in the frame
    // tables are written for: a script that uses them for its own work (fills `@array` with its
    // own pieces, keeps its own text in `$ret`) changes the column the frame converts, or finds the
    // frame's results in `$ret`, and gets other results than the same code under names of its own.
    static bool ReadsColumn(QStringView script);

    // Milliseconds a script may go without handing back a result (a column that keeps converting
    // never reaches it); 0 or less waits without limit.
    void SetTimeLimit(int milliseconds) { m_nTimeLimitMs = milliseconds; }
    int GetTimeLimit() const { return m_nTimeLimitMs; }
    // Called about every 100 ms while a script runs (an interactive caller keeps its window
    // painted); true ends the script at once and the call with kCancelled.
    void SetPump(std::function<bool()> pump) { m_pump = std::move(pump); }
    // The interpreter; by default "perl" from the search path.
    void SetPerlPath(const QString& path) { m_strPerlPath = path; }
    // How perl's messages name the script: `name` instead of the frame's own name, and line n of
    // the script as line `line(n)` (0: no line is named). Without it the script is "script" and
    // its lines are its own.
    void SetScriptSource(const QString& name, std::function<int(int)> line)
    {
        m_strScriptName = name;
        m_scriptLine = std::move(line);
    }

    // Why the last call failed, in a few short lines, empty after a success.
    QString ErrorText() const { return m_strError; }
    // True when the last call failed through the system's perl and not through the script: perl
    // cannot be started, ends before the frame around the script stands (a module the frame needs
    // does not load, a broken installation), or is ended by a signal.
    bool SystemFailed() const { return m_bSystemFailure; }
    // The place (from 0) among the last call's texts of the text its failure met: the one the
    // script died or ended on, or gave no result for within the time limit (for a script stuck
    // inside one operation that perl does not leave for a signal, such as a regular expression,
    // the first text whose result had not come back). -1 when the failure met no text (the script
    // does not compile, perl cannot start) or after a success.
    qint64 FailedText() const { return m_nFailedText; }

    static constexpr int kDefaultTimeLimitMs = 10 * 60 * 1000;

private:
    QString PerlProgram() const;
    // Runs the frame over what `input` gives piece by piece (false: no more); what the frame hands
    // back goes to `output` piece by piece as it comes; `answer` says how the answer ended ('E'
    // complete, the frame's failure mark, 'B' broken, 0 not at all), `results` how many results
    // came back whole so far. 0 when perl ended by itself with exit code 0 and a complete answer; otherwise
    // what `output` was given counts for nothing.
    int Run(bool column, const std::function<bool(QByteArray&)>& input, const std::function<void(QByteArrayView)>& output,
            const std::function<char()>& answer, const std::function<std::size_t()>& results);
    // Perl's lines as the caller names the script and counts its lines.
    QString InCallersTerms(const QString& text) const;
    // Line `line` of the script as the caller names it ("name の n 行目"), or the name alone.
    QString ScriptPlace(int line) const;
    QString SkippedText(QStringList& lines) const;

    int m_nTimeLimitMs = kDefaultTimeLimitMs;
    QString m_strPerlPath;
    QString m_strError;
    qint64 m_nFailedText = -1;
    bool m_bNotCompiled = false; // the last call's script did not compile
    bool m_bSystemFailure = false;
    QString m_strScriptName;
    std::function<int(int)> m_scriptLine;
    std::function<bool()> m_pump;
};
