#pragma once
// Runs a conversion script with the system perl. Each text goes in as `$_`, the script runs with
// character semantics (both travel as UTF-8 and are decoded before use), and the final value of
// `$_` comes back, exactly as the script left it. One call starts one perl process and compiles the
// script once; the texts of a call are converted one after another in that interpreter, so callers
// convert a whole column per call. Texts and results travel framed by their byte counts, so
// nothing a text or a result holds can move it to another text.
//
// A script that does not compile, dies, exits on its own or runs past the time limit is a
// failure: the result stays empty and ErrorText() holds perl's own message. A caller that cancels
// (through the pump) ends the script and whatever it started at once. When a signal ends the
// program meanwhile (its cleanup kills the script), the call never returns: the calling thread
// waits for the end, so the killed script is never reported as the table's failure.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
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
    // kCancelled; the time limit holds for the whole call.
    int ExecEach(int entryPoint, const std::vector<QString>& texts, std::vector<QString>& results, const QString& script);
    // ExecEach over texts handed over one at a time: `next` sets the next text (a view it keeps
    // valid until it is asked again; false when there is no more) as the interpreter takes them,
    // and each text's result goes to `take`, in order, as it comes back, so neither the texts nor
    // their results are ever held together here. What `take` was given counts only when the call
    // returns 0.
    int ExecStream(int entryPoint, const std::function<bool(QStringView&)>& next,
                   const std::function<void(QStringView)>& take, const QString& script);

    // Milliseconds a script may run; 0 or less waits without limit.
    void SetTimeLimit(int milliseconds) { m_nTimeLimitMs = milliseconds; }
    int GetTimeLimit() const { return m_nTimeLimitMs; }
    // Called about every 100 ms while a script runs (an interactive caller keeps its window
    // painted); true ends the script at once and the call with kCancelled.
    void SetPump(std::function<bool()> pump) { m_pump = std::move(pump); }
    // The interpreter; by default "perl" from the search path.
    void SetPerlPath(const QString& path) { m_strPerlPath = path; }

    // Perl's message after a failure (compile error, die text, time limit ...), empty otherwise.
    QString ErrorText() const { return m_strError; }

    static constexpr int kDefaultTimeLimitMs = 10 * 60 * 1000;

private:
    QString PerlProgram() const;
    // Runs the frame over what `input` gives piece by piece (false: no more); what the frame hands
    // back goes to `output` piece by piece as it comes. 0 when perl ended by itself with exit code
    // 0 and `answered` says the answer is complete; otherwise what `output` was given counts for
    // nothing.
    int Run(int entryPoint, const std::function<bool(QByteArray&)>& input, const std::function<void(QByteArrayView)>& output,
            const std::function<bool()>& answered);

    int m_nTimeLimitMs = kDefaultTimeLimitMs;
    QString m_strPerlPath;
    QString m_strError;
    std::function<bool()> m_pump;
};
