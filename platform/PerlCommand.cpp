#include "platform/PerlCommand.h"

#include "platform/ChildProcessGroup.h"
#include "platform/FileReason.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <unistd.h>

namespace {

// The frame around a conversion script. Standard input is "<script bytes>\n<script><text>" for
// one text, or "<script bytes> <count>\n<script>" followed by "<text bytes>\n<text>" per text.
// The script's own prints go to standard error; the result goes to the saved standard output
// behind a "R" that marks a script which ran to its end, one "<bytes>\n<result>" per text when
// there were several. What reaches standard error is UTF-8, as the caller reads it, in the order
// it was written.
const char kFrame[] = R"PERL(
binmode STDIN;
open(my $zwt_out, '>&', \*STDOUT) or die "cannot keep stdout: $!\n";
binmode $zwt_out;
open(STDOUT, '>&', \*STDERR) or die "cannot redirect stdout: $!\n";
binmode STDERR, ':utf8';
binmode STDOUT, ':utf8';
{ my $zwt_old = select(STDOUT); $| = 1; select($zwt_old); }
my $zwt_in = do { local $/; <STDIN> };
defined $zwt_in or die "no input\n";
my $zwt_nl = index($zwt_in, "\n");
$zwt_nl >= 0 or die "bad input\n";
my ($zwt_len, $zwt_count) = split(/ /, substr($zwt_in, 0, $zwt_nl));
my $zwt_script = substr($zwt_in, $zwt_nl + 1, $zwt_len);
my $zwt_at = $zwt_nl + 1 + $zwt_len;
utf8::decode($zwt_script) or die "script is not UTF-8\n";
sub zwt_run {
    utf8::decode($_) or die "text is not UTF-8\n";
    {
        local $@;
        eval "no strict; no warnings;\n#line 1 \"script\"\n" . $zwt_script;
        if ($@ ne '') { print STDERR $@; exit 2; }
    }
    $_ = '' unless defined $_;
    utf8::encode($_);
}
if (!defined $zwt_count) {
    $_ = substr($zwt_in, $zwt_at);
    undef $zwt_in;
    zwt_run();
    print $zwt_out 'R', $_;
} else {
    my @zwt_results;
    for (my $zwt_i = 0; $zwt_i < $zwt_count; ++$zwt_i) {
        my $zwt_end = index($zwt_in, "\n", $zwt_at);
        $zwt_end >= 0 or die "bad input\n";
        my $zwt_bytes = substr($zwt_in, $zwt_at, $zwt_end - $zwt_at);
        $_ = substr($zwt_in, $zwt_end + 1, $zwt_bytes);
        $zwt_at = $zwt_end + 1 + $zwt_bytes;
        zwt_run();
        push @zwt_results, length($_) . "\n" . $_;
    }
    undef $zwt_in;
    print $zwt_out 'R', @zwt_results;
}
close($zwt_out) or exit 3;
exit 0;
)PERL";

// The program is being ended by a signal (its cleanup killed every script): whatever this thread
// would report now is no fault of the table, so it reports nothing and waits for the end, which
// the signal's handler brings.
[[noreturn]] void WaitForTheEnd()
{
    for (;;)
        ::pause();
}

// A script killed by one of the signals that end the program was most likely ended together with
// the program (a whole process tree told to stop); the program's own ending follows at once.
bool EndedWithTheProgram(int signal)
{
    if (signal != SIGTERM && signal != SIGINT && signal != SIGHUP)
        return false;
    QElapsedTimer clock;
    clock.start();
    while (!CChildProcessGroup::AllKilled() && clock.elapsed() < 2000)
        ::usleep(10 * 1000);
    return CChildProcessGroup::AllKilled();
}
} // namespace

QString CPerlCommand::PerlProgram() const
{
    if (!m_strPerlPath.isEmpty())
        return m_strPerlPath;
    const QString found = QStandardPaths::findExecutable(QStringLiteral("perl"));
    return found.isEmpty() ? QStringLiteral("/usr/bin/perl") : found;
}

int CPerlCommand::Exec(int entryPoint, const QString& text, QString& result, const QString& script)
{
    result.clear();
    const QByteArray scriptBytes = script.toUtf8();
    QByteArray input = QByteArray::number(scriptBytes.size());
    input += '\n';
    input += scriptBytes;
    input += text.toUtf8();
    QByteArray out;
    const int rc = Run(entryPoint, std::move(input), out);
    if (rc == 0)
        result = QString::fromUtf8(out);
    return rc;
}

int CPerlCommand::ExecEach(int entryPoint, const std::vector<QString>& texts, std::vector<QString>& results,
                           const QString& script)
{
    results.clear();
    const QByteArray scriptBytes = script.toUtf8();
    QByteArray input = QByteArray::number(scriptBytes.size()) + ' ' + QByteArray::number(qulonglong(texts.size()));
    input += '\n';
    input += scriptBytes;
    for (const QString& text : texts) {
        const QByteArray bytes = text.toUtf8();
        input += QByteArray::number(bytes.size());
        input += '\n';
        input += bytes;
    }
    QByteArray out;
    if (const int rc = Run(entryPoint, std::move(input), out); rc != 0)
        return rc;
    std::vector<QString> converted;
    converted.reserve(texts.size());
    qsizetype at = 0;
    while (at < out.size()) {
        const qsizetype end = out.indexOf('\n', at);
        bool ok = end > at;
        const qsizetype bytes = ok ? out.mid(at, end - at).toLongLong(&ok) : -1;
        if (!ok || bytes < 0 || end + 1 + bytes > out.size())
            break;
        converted.push_back(QString::fromUtf8(out.constData() + end + 1, bytes));
        at = end + 1 + bytes;
    }
    if (at != out.size() || converted.size() != texts.size()) {
        m_strError = QStringLiteral("entry point %1: the script handed back %2 results for %3 texts")
                         .arg(entryPoint)
                         .arg(converted.size())
                         .arg(texts.size());
        return 1;
    }
    results = std::move(converted);
    return 0;
}

int CPerlCommand::Run(int entryPoint, QByteArray input, QByteArray& output)
{
    output.clear();
    m_strError.clear();

    QProcess perl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Options and modules of the user's shell must not change how a table converts.
    env.remove(QStringLiteral("PERL5OPT"));
    env.remove(QStringLiteral("PERL5LIB"));
    env.remove(QStringLiteral("PERLLIB"));
    // A locale that every system has: one the user's settings name but that is not installed
    // would make perl warn on every start, and its warning would read as the script's.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    perl.setProcessEnvironment(env);
    // A script that never ends must not outlive the run, however the run is ended.
    const pid_t parent = ::getpid();
    perl.setChildProcessModifier([parent] { CChildProcessGroup::PrepareChild(parent); });
    perl.start(PerlProgram(), {QStringLiteral("-e"), QString::fromLatin1(kFrame)});
    if (!perl.waitForStarted()) {
        m_strError = QStringLiteral("perl could not be started (%1): %2")
                         .arg(PerlProgram(), CFileReason::StartFailure(PerlProgram(), perl.errorString()));
        return 1;
    }
    const qint64 pid = perl.processId();
    CChildProcessGroup::Add(pid);
    struct Forget {
        qint64 pid;
        ~Forget() { CChildProcessGroup::Remove(pid); }
    } forget{pid};
    perl.write(input);
    perl.closeWriteChannel();
    input = QByteArray();

    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    bool cancelled = false;
    for (;;) {
        const qint64 left = m_nTimeLimitMs > 0 ? m_nTimeLimitMs - clock.elapsed() : 100;
        if (left <= 0)
            break;
        finished = perl.waitForFinished(int(std::min<qint64>(left, m_pump ? 100 : left)));
        if (finished || perl.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        if (m_pump && m_pump()) {
            cancelled = true;
            break;
        }
    }
    if (CChildProcessGroup::AllKilled())
        WaitForTheEnd();
    if (!finished) {
        CChildProcessGroup::Kill(pid); // what the script started goes too
        perl.kill();
        perl.waitForFinished(-1);
        if (cancelled) {
            m_strError = QStringLiteral("entry point %1: the script was cancelled").arg(entryPoint);
            return kCancelled;
        }
        m_strError = QStringLiteral("entry point %1: the script did not end within %2 seconds")
                         .arg(entryPoint)
                         .arg(m_nTimeLimitMs / 1000.0);
        return 1;
    }
    const QByteArray out = perl.readAllStandardOutput();
    const QString errors = QString::fromUtf8(perl.readAllStandardError()).trimmed();
    const bool crashed = perl.exitStatus() != QProcess::NormalExit;
    if (crashed && EndedWithTheProgram(perl.exitCode())) // a crash's exit code is the signal
        WaitForTheEnd();
    if (crashed || perl.exitCode() != 0 || !out.startsWith('R')) {
        QString reason = errors;
        if (reason.isEmpty()) {
            reason = crashed ? QStringLiteral("perl crashed (signal %1)").arg(perl.exitCode())
                             : QStringLiteral("the script ended without a result (exit code %1)").arg(perl.exitCode());
        }
        m_strError = reason;
        return 1;
    }
    output = out.mid(1);
    return 0;
}
