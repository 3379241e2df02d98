#include "platform/ProcessLauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace {
// How long a stopped script gets to end on its own before it is killed.
constexpr int kStopWaitMs = 3000;
} // namespace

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
        inArg = true;
        if (c == u'\\') {
            qsizetype count = 0;
            while (i < n && line[i] == u'\\') {
                ++count;
                ++i;
            }
            if (i < n && line[i] == u'"') {
                current += QString(count / 2, u'\\');
                if (count % 2 == 1) {
                    current += u'"';
                    ++i;
                }
                // An even count leaves the quote to the next round, which toggles the group.
            } else {
                current += QString(count, u'\\');
            }
            continue;
        }
        if (c == u'"') {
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
    if (inArg)
        out.append(current);
    return out;
}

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

QStringList CProcessLauncher::FindInterpreter(const QString& scriptPath)
{
    QFile f(scriptPath);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray first = f.readLine(4096);
    if (!first.startsWith("#!"))
        return {};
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
    const QFileInfo program(out.first());
    if (out.first().isEmpty() || !program.isAbsolute() || !program.isFile() || !program.isExecutable())
        return {};
    return out;
}

QProcessEnvironment CProcessLauncher::Environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : m_extraEnv)
        env.insert(name, value);
    return env;
}

bool CProcessLauncher::Prepare(const QString& scriptPath, const QStringList& arguments, QString& program,
                               QStringList& args)
{
    m_exitCode = -1;
    m_crashed = false;
    m_error.clear();
    m_output.clear();
    if (!QFileInfo(scriptPath).isFile()) {
        m_error = QStringLiteral("the script does not exist: %1").arg(scriptPath);
        return false;
    }
    QStringList interpreter = FindInterpreter(scriptPath);
    if (interpreter.isEmpty()) {
        m_error = QStringLiteral("no program runs the script (no usable \"#!\" line): %1").arg(scriptPath);
        return false;
    }
    program = interpreter.takeFirst();
    args = interpreter;
    args.append(scriptPath);
    args.append(arguments);
    return true;
}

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
    process.start(program, args);
    if (!process.waitForStarted(-1)) {
        m_error = process.errorString();
        return 1;
    }
    // The wait has no time limit, as the caller needs the script's work done.
    while (!process.waitForFinished(pump ? 50 : -1)) {
        if (process.state() == QProcess::NotRunning)
            break;
        m_output += process.readAll();
        if (pump && pump()) {
            m_stopped = true;
            process.terminate();
            if (!process.waitForFinished(kStopWaitMs)) {
                process.kill();
                process.waitForFinished(-1);
            }
            break;
        }
    }
    m_output += process.readAll();
    m_crashed = !m_stopped && process.exitStatus() == QProcess::CrashExit;
    m_exitCode = m_crashed || m_stopped ? -1 : process.exitCode();
    return 0;
}

int CProcessLauncher::StartScriptDetached(const QString& scriptPath, const QString& arguments)
{
    return StartScriptDetached(scriptPath, SplitCommandLine(arguments));
}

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
        m_error = process.errorString();
        return 1;
    }
    return 0;
}

int CProcessLauncher::StartScript(const QString& scriptPath, const QStringList& arguments,
                                  std::function<void(int exitCode)> finished)
{
    QString program;
    QStringList args;
    if (!Prepare(scriptPath, arguments, program, args))
        return 1;
    return StartProgram(program, args, std::move(finished));
}

int CProcessLauncher::StartProgram(const QString& program, const QStringList& args,
                                   std::function<void(int exitCode)> finished)
{
    m_error.clear();
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProgram(program);
    process->setArguments(args);
    process->setProcessEnvironment(Environment());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, finished = std::move(finished)](int exitCode, QProcess::ExitStatus status) {
                         // A script still running when the program ends is stopped, not reported.
                         if (finished && !QCoreApplication::closingDown())
                             finished(status == QProcess::CrashExit ? -1 : exitCode);
                         process->deleteLater();
                     });
    process->start();
    if (!process->waitForStarted()) {
        m_error = process->errorString();
        delete process;
        return 1;
    }
    return 0;
}
