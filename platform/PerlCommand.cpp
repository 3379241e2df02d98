#include "platform/PerlCommand.h"

#include "platform/ChildProcessGroup.h"
#include "platform/FileReason.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <unistd.h>

namespace {

// The frame around a conversion script. Standard input is "<script bytes>\n<script><text>".
// The script's own prints go to standard error; the result goes to the saved standard output
// behind a "R" that marks a script which ran to its end.
const char kFrame[] = R"PERL(
binmode STDIN; binmode STDERR;
open(my $zwt_out, '>&', \*STDOUT) or die "cannot keep stdout: $!\n";
binmode $zwt_out;
open(STDOUT, '>&', \*STDERR) or die "cannot redirect stdout: $!\n";
my $zwt_in = do { local $/; <STDIN> };
defined $zwt_in or die "no input\n";
my $zwt_nl = index($zwt_in, "\n");
$zwt_nl >= 0 or die "bad input\n";
my $zwt_len = substr($zwt_in, 0, $zwt_nl);
my $zwt_script = substr($zwt_in, $zwt_nl + 1, $zwt_len);
$_ = substr($zwt_in, $zwt_nl + 1 + $zwt_len);
undef $zwt_in;
utf8::decode($zwt_script) or die "script is not UTF-8\n";
utf8::decode($_) or die "text is not UTF-8\n";
{
    local $@;
    eval "no strict; no warnings;\n#line 1 \"script\"\n" . $zwt_script;
    if ($@ ne '') { print STDERR $@; exit 2; }
}
$_ = '' unless defined $_;
utf8::encode($_);
print $zwt_out 'R', $_;
close($zwt_out) or exit 3;
exit 0;
)PERL";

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
    m_strError.clear();

    const QByteArray scriptBytes = script.toUtf8();
    QByteArray input = QByteArray::number(scriptBytes.size());
    input += '\n';
    input += scriptBytes;
    input += text.toUtf8();

    QProcess perl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Options and modules of the user's shell must not change how a table converts.
    env.remove(QStringLiteral("PERL5OPT"));
    env.remove(QStringLiteral("PERL5LIB"));
    env.remove(QStringLiteral("PERLLIB"));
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
    input.clear();

    QElapsedTimer clock;
    clock.start();
    bool finished = false;
    for (;;) {
        const qint64 left = m_nTimeLimitMs > 0 ? m_nTimeLimitMs - clock.elapsed() : 100;
        if (left <= 0)
            break;
        finished = perl.waitForFinished(int(std::min<qint64>(left, m_pump ? 100 : left)));
        if (finished || perl.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        if (m_pump)
            m_pump();
    }
    if (!finished) {
        CChildProcessGroup::Kill(pid); // what the script started goes too
        perl.kill();
        perl.waitForFinished(-1);
        m_strError = QStringLiteral("entry point %1: the script did not end within %2 seconds")
                         .arg(entryPoint)
                         .arg(m_nTimeLimitMs / 1000.0);
        return 1;
    }
    const QByteArray out = perl.readAllStandardOutput();
    const QString errors = QString::fromUtf8(perl.readAllStandardError()).trimmed();
    if (perl.exitStatus() != QProcess::NormalExit || perl.exitCode() != 0 || !out.startsWith('R')) {
        QString reason = errors;
        if (reason.isEmpty()) {
            reason = perl.exitStatus() != QProcess::NormalExit ? QStringLiteral("perl crashed")
                                                              : QStringLiteral("the script ended without a result (exit code %1)")
                                                                    .arg(perl.exitCode());
        }
        m_strError = reason;
        return 1;
    }
    result = QString::fromUtf8(out.constData() + 1, out.size() - 1);
    return 0;
}
