#pragma once
// Starts programs from Windows-style command lines without a shell: the line is split by the
// Windows quoting rules into an argument list, and a script runs under the interpreter named on
// its "#!" line. Paths stay data throughout; nothing is ever interpreted by a shell.
#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

class CProcessLauncher {
public:
    // Splits a command line the way the Windows C runtime does: blanks separate arguments,
    // "..." groups, 2n backslashes before a quote give n backslashes and open/close a group,
    // 2n+1 give n backslashes and a literal quote, "" inside a group gives a literal quote.
    static QStringList SplitCommandLine(const QString& line);
    // Quotes one argument so that SplitCommandLine gives it back unchanged.
    static QString QuoteArgument(const QString& arg);

    // The interpreter of a script from its "#!" line: the program, then the optional argument.
    // Empty when the file cannot be read, has no "#!" line, or the program is not executable.
    static QStringList FindInterpreter(const QString& scriptPath);

    // Runs the script with the arguments of the command-line text and waits for it to end.
    // The script runs in a process group of its own that ends with the program, however the
    // program ends (CChildProcessGroup), and what it leaves running in that group is ended when
    // it ends. `pump` is called about every 50 ms while waiting (an interactive caller keeps its
    // windows painted there); when it answers true the whole group is stopped (terminated, killed
    // when it does not end within a few seconds) and Stopped() is true. 0 when the process was
    // started and waited for, 1 when it could not be started.
    int RunScript(const QString& scriptPath, const QString& arguments, const std::function<bool()>& pump = {});
    // Starts the script and returns at once; 0 when started.
    int StartScriptDetached(const QString& scriptPath, const QString& arguments);
    // The same with the arguments as a list, each passed as it is.
    int StartScriptDetached(const QString& scriptPath, const QStringList& arguments);
    // Starts the script and returns at once; when it ends, `finished` gets its exit code (-1 after a
    // crash) and what it wrote on standard output, from the event loop of the calling thread. The
    // script runs as a child of the application: one still running when the program ends is
    // stopped and not reported. 0 when started.
    int StartScript(const QString& scriptPath, const QStringList& arguments,
                    std::function<void(int exitCode, const QByteArray& output)> finished);
    // The same for a program (no "#!" line needed), each argument passed as it is; its output is
    // not read.
    int StartProgram(const QString& program, const QStringList& arguments, std::function<void(int exitCode)> finished);

    // Variables added to (or replacing those of) the inherited environment of the next start.
    void SetEnvironmentValue(const QString& name, const QString& value) { m_extraEnv.append({name, value}); }

    int ExitCode() const { return m_exitCode; }
    bool Crashed() const { return m_crashed; }
    // After a crash: the signal that ended the script's process.
    int ExitSignal() const { return m_signal; }
    // "SIGKILL" for 9, as the system names its signals; "signal <n>" for one it has no name for.
    static QString SignalName(int signal);
    bool Stopped() const { return m_stopped; }
    // Why the last start failed, as the user reads it (the system's reason where it has one).
    QString ErrorString() const { return m_error; }
    // The file that could not be started: the script, or the program of its "#!" line; empty
    // when the last start did not fail.
    QString FailedProgram() const { return m_failedProgram; }
    QByteArray Output() const { return m_output; } // standard output and error, merged

private:
    int Start(const QString& program, const QStringList& arguments, bool readOutput,
              std::function<void(int exitCode, const QByteArray& output)> finished);
    QProcessEnvironment Environment() const;
    bool Prepare(const QString& scriptPath, const QStringList& arguments, QString& program, QStringList& args);
    bool Refuse(const QString& program, const QString& why); // false
    int m_exitCode = -1;
    int m_signal = 0;
    bool m_crashed = false;
    bool m_stopped = false;
    QString m_error;
    QString m_failedProgram;
    QByteArray m_output;
    QList<QPair<QString, QString>> m_extraEnv;
};
