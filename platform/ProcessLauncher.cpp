/*
 * Launches scripts and programs through QProcess in three ways: blocking, detached, or as children
 * that report through a callback. A script start first passes through Prepare, which clears the
 * results of the previous run and turns the "#!" line into a program and an argument list; a
 * program start goes straight to Start. Failures end in Refuse, which keeps the reason and the
 * file at fault for the getters. Exit code, signal and output are stored by the blocking run
 * alone, while the callback starts hand theirs to the callback.
 */
#include "platform/ProcessLauncher.h"

#include "platform/ChildProcessGroup.h"
#include "platform/FileReason.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {
// How long a stopped script gets to end on its own before it is killed.
constexpr int kStopWaitMs = 3000;
} // namespace

QString CProcessLauncher::SignalName(int signal)
{
    // The C library gives the name without its prefix ("KILL" for 9) and null for a number it does
    // not know.
    const char* name = ::sigabbrev_np(signal);
    return name ? QStringLiteral("SIG") + QLatin1String(name) : QStringLiteral("signal %1").arg(signal);
}

QStringList CProcessLauncher::SplitCommandLine(const QString& line)
{
    QStringList out;
    QString current;
    bool inArg = false, inQuotes = false;
    const qsizetype n = line.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = line[i];
        if (!inQuotes && (c == u' ' || c == u'\t')) {
            if (inArg) {
                out.append(current);
                current.clear();
                inArg = false;
            }
            ++i;
            continue;
        }
        // Set before the character is looked at, so a bare "" still counts as an argument: a "" b
        // gives three, the middle one empty.
        inArg = true;
        if (c == u'\\') {
            qsizetype count = 0;
            while (i < n && line[i] == u'\\') {
                ++count;
                ++i;
            }
            if (i < n && line[i] == u'"') {
                // Three backslashes and a quote give 3 / 2 = 1 backslash and, the count being odd,
                // a literal quote that is consumed here.
                current += QString(count / 2, u'\\');
                if (count % 2 == 1) {
                    current += u'"';
                    ++i;
                }
                // An even count leaves the quote to the next round, which toggles the group.
            } else {
                // Backslashes that no quote follows stand for themselves, so C:\dir\file comes
                // through unchanged.
                current += QString(count, u'\\');
            }
            continue;
        }
        if (c == u'"') {
            // The group stays open after a doubled quote: "a""b" is the single argument a"b.
            if (inQuotes && i + 1 < n && line[i + 1] == u'"') {
                current += u'"';
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current += c;
        ++i;
    }
    // The last argument has no blank behind it to close it; a group left open also ends here, with
    // the end of the line.
    if (inArg)
        out.append(current);
    return out;
}

// Backslashes are only counted until the next character shows whether they stand before a quote,
// as only then do they need doubling. An empty argument becomes "", which splits back into one
// empty argument.
QString CProcessLauncher::QuoteArgument(const QString& arg)
{
    QString out = QStringLiteral("\"");
    qsizetype backslashes = 0;
    for (QChar c : arg) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            // One backslash before a quote is written as 1 * 2 + 1 = 3, which SplitCommandLine
            // halves to one and a literal quote.
            out += QString(backslashes * 2 + 1, u'\\');
            out += u'"';
        } else {
            out += QString(backslashes, u'\\');
            out += c;
        }
        backslashes = 0;
    }
    out += QString(backslashes * 2, u'\\');
    out += u'"';
    return out;
}

namespace {
// The "#!" line of an open script: the program, then the optional argument; empty without one.
QStringList InterpreterLine(QFile& script)
{
    // The limit keeps a large file without line breaks from being read whole.
    const QByteArray first = script.readLine(4096);
    if (!first.startsWith("#!"))
        return {};
    // Trimming drops the line end and the blanks after "#!". A line with nothing else yields one
    // empty program name, which InterpreterFault then refuses.
    const QString line = QString::fromUtf8(first.mid(2)).trimmed();
    // Like the kernel: the program, then at most one argument holding the rest of the line.
    const qsizetype blank = line.indexOf(QRegularExpression(QStringLiteral("[ \t]")));
    QStringList out;
    if (blank < 0) {
        out.append(line);
    } else {
        out.append(line.left(blank));
        const QString rest = line.mid(blank).trimmed();
        if (!rest.isEmpty())
            out.append(rest);
    }
    return out;
}

// Why a program of a "#!" line cannot run it; empty when it can.
QString InterpreterFault(const QString& program)
{
    if (program.isEmpty() || !QFileInfo(program).isAbsolute())
        return QStringLiteral("「#!」行のプログラムが絶対パスで書かれていません。");
    const int error = CFileReason::ExecError(program);
    return error == 0 ? QString() : CFileReason::Text(error);
}
} // namespace

QStringList CProcessLauncher::FindInterpreter(const QString& scriptPath)
{
    QFile f(scriptPath);
    if (!QFileInfo(scriptPath).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    const QStringList out = InterpreterLine(f);
    if (out.isEmpty() || !InterpreterFault(out.first()).isEmpty())
        return {};
    return out;
}

// Later entries replace earlier ones of the same name. The list is not emptied here, so a value
// set once also reaches the later starts of this object.
QProcessEnvironment CProcessLauncher::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : m_extraEnv)
        env.insert(name, value);
    return env;
}

bool CProcessLauncher::Refuse(const QString& program, const QString& why)
{
    m_failedProgram = program;
    m_error = why;
    return false;
}

// On success `args` holds the optional "#!" argument, the script path, then the caller's
// arguments: "#!/usr/bin/env python3" in /x/a.py with argument b gives /usr/bin/env and python3,
// /x/a.py, b. The old results are cleared first, so a refused start does not show those of an
// earlier run.
bool CProcessLauncher::Prepare(const QString& scriptPath, const QStringList& arguments, QString& program,
                               QStringList& args)
{
    m_exitCode = -1;
    m_signal = 0;
    m_crashed = false;
    m_error.clear();
    m_failedProgram.clear();
    m_output.clear();
    const QFileInfo info(scriptPath);
    // A pipe or a device is never opened: the open could wait for good.
    if (info.exists() && !info.isFile() && !info.isDir())
        return Refuse(scriptPath, CFileReason::Text(ENXIO));
    QFile script(scriptPath);
    if (!script.open(QIODevice::ReadOnly))
        return Refuse(scriptPath, CFileReason::Of(script));
    QStringList interpreter = InterpreterLine(script);
    if (interpreter.isEmpty())
        return Refuse(scriptPath, QStringLiteral("スクリプトの1行目に、実行するプログラムを指定する「#!」行がありません。"));
    // The interpreter is named as the file at fault here, not the script, which could be read.
    if (const QString why = InterpreterFault(interpreter.first()); !why.isEmpty())
        return Refuse(interpreter.first(), why);
    program = interpreter.takeFirst();
    args = interpreter;
    args.append(scriptPath);
    args.append(arguments);
    return true;
}

// A return of 0 says only that the script ran; whether it crashed, was stopped or gave a nonzero
// code must be asked of the getters.
int CProcessLauncher::RunScript(const QString& scriptPath, const QString& arguments, const std::function<bool()>& pump)
{
    m_stopped = false;
    QString program;
    QStringList args;
    if (!Prepare(scriptPath, SplitCommandLine(arguments), program, args))
        return 1;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessEnvironment(Environment());
    // The script and whatever it starts must not outlive the run, however the run is ended.
    const pid_t parent = ::getpid();
    // The modifier runs in the child, where getpid would give the child's own number, so the
    // parent's is captured beforehand.
    process.setChildProcessModifier([parent] { CChildProcessGroup::PrepareChild(parent); });
    process.start(program, args);
    if (!process.waitForStarted(-1)) {
        Refuse(program, CFileReason::StartFailure(program, process.errorString()));
        return 1;
    }
    // Kept because QProcess forgets the number once the process has ended, and the group calls
    // below still need it.
    const qint64 pid = process.processId();
    CChildProcessGroup::Add(pid);
    // The wait has no time limit, as the caller needs the script's work done.
    while (!process.waitForFinished(pump ? 50 : -1)) {
        // waitForFinished also answers false for a process that has already ended; without this
        // test the loop could go on for good.
        if (process.state() == QProcess::NotRunning)
            break;
        m_output += process.readAll();
        if (pump && pump()) {
            m_stopped = true;
            CChildProcessGroup::Terminate(pid);
            process.waitForFinished(kStopWaitMs);
            break;
        }
    }
    // What the script leaves running ends with it; a program meant to outlive it (a viewer the
    // user keeps open) starts in a session of its own.
    CChildProcessGroup::Kill(pid);
    process.waitForFinished(-1);
    CChildProcessGroup::Remove(pid);
    m_output += process.readAll();
    // A script ended at the pump's request counts as stopped, not as crashed, although a signal
    // may have ended it.
    m_crashed = !m_stopped && process.exitStatus() == QProcess::CrashExit;
    m_exitCode = m_crashed || m_stopped ? -1 : process.exitCode();
    m_signal = m_crashed ? process.exitCode() : 0; // after a crash, the toolkit's exit code is the signal
    return 0;
}

int CProcessLauncher::StartScriptDetached(const QString& scriptPath, const QString& arguments)
{
    return StartScriptDetached(scriptPath, SplitCommandLine(arguments));
}

// Nothing is waited for or kept: the output goes to the null device, and only a failure to start
// is reported.
int CProcessLauncher::StartScriptDetached(const QString& scriptPath, const QStringList& arguments)
{
    QString program;
    QStringList args;
    if (!Prepare(scriptPath, arguments, program, args))
        return 1;
    QProcess process;
    process.setProgram(program);
    process.setArguments(args);
    process.setProcessEnvironment(Environment());
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    if (!process.startDetached()) {
        Refuse(program, CFileReason::StartFailure(program, process.errorString()));
        return 1;
    }
    return 0;
}

int CProcessLauncher::StartScript(const QString& scriptPath, const QStringList& arguments,
                                  std::function<void(int exitCode, const QByteArray& output)> finished)
{
    QString program;
    QStringList args;
    if (!Prepare(scriptPath, arguments, program, args))
        return 1;
    return Start(program, args, true, std::move(finished));
}

int CProcessLauncher::StartProgram(const QString& program, const QStringList& args,
                                   std::function<void(int exitCode)> finished)
{
    return Start(program, args, false, [finished = std::move(finished)](int exitCode, const QByteArray&) {
        if (finished)
            finished(exitCode);
    });
}

int CProcessLauncher::Start(const QString& program, const QStringList& args, bool readOutput,
                            std::function<void(int exitCode, const QByteArray& output)> finished)
{
    m_error.clear();
    m_failedProgram.clear();
    // The application object owns the process and the handler captures nothing of this launcher,
    // so the launcher may be destroyed while the child runs.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(args);
    process->setProcessEnvironment(Environment());
    process->setStandardInputFile(QProcess::nullDevice());
    // Output that nobody will read would otherwise pile up in the QProcess buffer.
    if (!readOutput)
        process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, finished = std::move(finished)](int exitCode, QProcess::ExitStatus status) {
                         // A script still running when the program ends is stopped, not reported.
                         if (finished && !QCoreApplication::closingDown())
                             finished(status == QProcess::CrashExit ? -1 : exitCode, process->readAllStandardOutput());
                         // The handler runs inside a signal of this very object, so deletion has
                         // to wait for the event loop.
                         process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted()) {
        Refuse(program, CFileReason::StartFailure(program, process->errorString()));
        // Deleted here because a failed start emits no finished signal, so the handler would not
        // do it.
        delete process;
        return 1;
    }
    return 0;
}
