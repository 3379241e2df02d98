#include "platform/PerlCommand.h"

#include "platform/ChildProcessGroup.h"
#include "platform/FileReason.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>

#include <algorithm>
#include <csignal>
#include <utility>
#include <unistd.h>

namespace {

// The frame around a conversion script. Standard input is "<script bytes>\n<script>" followed by
// "<text bytes>\n<text>" per text. The script is compiled once, as the body of a sub that sees
// none of the frame's own variables, and runs on each text in turn; each result goes to the saved
// standard output as "<bytes>\n<result>" as soon as it is made, and an "E" follows the last one
// once every text was converted. The script's own reads of standard input find nothing, and its
// prints go to standard error, so neither can touch the texts or results. What reaches standard
// error is UTF-8, as the caller reads it, in the order it was written.
const char kFrame[] = R"PERL(
sub zwt_compile { return eval "no strict; no warnings; sub {\n#line 1 \"script\"\n" . $_[0] . "\n}"; }
open(my $zwt_in, '<&', \*STDIN) or die "cannot keep stdin: $!\n";
binmode $zwt_in;
open(STDIN, '<', '/dev/null') or die "cannot redirect stdin: $!\n";
open(my $zwt_out, '>&', \*STDOUT) or die "cannot keep stdout: $!\n";
binmode $zwt_out;
open(STDOUT, '>&', \*STDERR) or die "cannot redirect stdout: $!\n";
binmode STDERR, ':utf8';
binmode STDOUT, ':utf8';
{ my $zwt_old = select(STDOUT); $| = 1; select($zwt_old); }
# The next "<bytes>\n<bytes>" of the input as bytes; undef at its end.
sub zwt_next {
    my $zwt_line = do { local $/ = "\n"; readline($zwt_in) };
    return undef unless defined $zwt_line;
    $zwt_line =~ /\A([0-9]+)\n\z/ or die "bad input\n";
    my $zwt_bytes = $1;
    my $zwt_text = '';
    read($zwt_in, $zwt_text, $zwt_bytes) == $zwt_bytes or die "bad input\n";
    return $zwt_text;
}
my $zwt_script = zwt_next();
defined $zwt_script or die "no input\n";
utf8::decode($zwt_script) or die "script is not UTF-8\n";
my $zwt_code = zwt_compile($zwt_script);
if (!defined $zwt_code) { print STDERR $@; exit 2; }
while (defined(my $zwt_text = zwt_next())) {
    $_ = $zwt_text;
    utf8::decode($_) or die "text is not UTF-8\n";
    eval { $zwt_code->(); 1 } or do { print STDERR $@; exit 2; };
    $_ = '' unless defined $_;
    utf8::encode($_);
    local ($\, $,);
    print $zwt_out length($_), "\n", $_;
}
{ local ($\, $,); print $zwt_out 'E'; }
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

// Cuts the frame's answer, as it comes in pieces of any size, into the results: "<bytes>\n" then
// that many bytes, each decoded on its own, until the "E" that ends a complete answer.
class CResultCutter {
public:
    explicit CResultCutter(const std::function<void(QStringView)>& take) : m_take(take) {}

    void Take(QByteArrayView bytes)
    {
        while (!bytes.isEmpty() && !m_bBroken) {
            if (m_bEnded) {
                m_bBroken = true;
            } else if (m_nNeed < 0) {
                TakeLength(bytes);
            } else {
                const qsizetype part = std::min<qsizetype>(m_nNeed - m_held.size(), bytes.size());
                if (m_held.isEmpty() && part == m_nNeed) {
                    Result(bytes.first(part)); // whole in this piece: no copy
                } else {
                    m_held.append(bytes.first(part));
                    if (m_held.size() == m_nNeed) {
                        Result(m_held);
                        m_held.clear();
                    }
                }
                bytes = bytes.sliced(part);
            }
        }
    }
    // True when the answer ended with its mark after whole results only.
    bool Complete() const { return m_bEnded && !m_bBroken; }
    std::size_t Count() const { return m_nCount; }

private:
    void TakeLength(QByteArrayView& bytes)
    {
        if (m_length.isEmpty() && bytes.front() == 'E') {
            m_bEnded = true;
            bytes = bytes.sliced(1);
            return;
        }
        const qsizetype end = bytes.indexOf('\n');
        m_length.append(end < 0 ? bytes : bytes.first(end));
        bytes = end < 0 ? QByteArrayView() : bytes.sliced(end + 1);
        if (end < 0) {
            m_bBroken = m_length.size() > 20;
            return;
        }
        bool ok = false;
        m_nNeed = m_length.toLongLong(&ok);
        m_bBroken = !ok || m_nNeed < 0;
        m_length.clear();
        if (m_nNeed == 0)
            Result(QByteArrayView());
    }

    void Result(QByteArrayView bytes)
    {
        m_nNeed = -1;
        ++m_nCount;
        m_text.resize(m_decoder.requiredSpace(bytes.size()));
        QChar* end = m_decoder.appendToBuffer(m_text.data(), bytes);
        m_take(QStringView(m_text.constData(), end - m_text.constData()));
    }

    const std::function<void(QStringView)>& m_take;
    QStringDecoder m_decoder{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    QString m_text;       // the last result, its room kept for the next
    QByteArray m_length;  // digits of a length line not yet complete
    QByteArray m_held;    // bytes of a result not yet complete
    qint64 m_nNeed = -1;  // bytes of the current result; -1 while its length line is read
    std::size_t m_nCount = 0;
    bool m_bEnded = false;
    bool m_bBroken = false;
};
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
    std::vector<QString> results;
    const int rc = ExecEach(entryPoint, {text}, results, script);
    if (rc == 0)
        result = std::move(results.front());
    return rc;
}

int CPerlCommand::ExecEach(int entryPoint, const std::vector<QString>& texts, std::vector<QString>& results,
                           const QString& script)
{
    results.clear();
    std::vector<QString> converted;
    converted.reserve(texts.size());
    std::size_t given = 0;
    const int rc = ExecStream(
        entryPoint,
        [&](QStringView& text) {
            if (given == texts.size())
                return false;
            text = texts[given++];
            return true;
        },
        [&](QStringView result) { converted.push_back(result.toString()); }, script);
    if (rc == 0)
        results = std::move(converted);
    return rc;
}

int CPerlCommand::ExecStream(int entryPoint, const std::function<bool(QStringView&)>& next,
                             const std::function<void(QStringView)>& take, const QString& script)
{
    constexpr qsizetype kPiece = 1 << 16; // bytes handed over at a time, a text at the least
    const QByteArray scriptBytes = script.toUtf8();
    bool headed = false;
    bool ended = false;
    std::size_t given = 0;
    CResultCutter cutter(take);
    const int rc = Run(
        entryPoint,
        [&](QByteArray& bytes) {
            bytes.clear();
            if (!headed) {
                headed = true;
                bytes = QByteArray::number(scriptBytes.size()) + '\n' + scriptBytes;
                return true;
            }
            QStringView text;
            while (!ended && bytes.size() < kPiece) {
                if (!next(text)) {
                    ended = true;
                    break;
                }
                const QByteArray encoded = text.toUtf8();
                bytes += QByteArray::number(encoded.size());
                bytes += '\n';
                bytes += encoded;
                ++given;
            }
            return !bytes.isEmpty();
        },
        [&](QByteArrayView bytes) { cutter.Take(bytes); }, [&] { return cutter.Complete(); });
    if (rc != 0)
        return rc;
    if (cutter.Count() != given) {
        m_strError = QStringLiteral("entry point %1: the script handed back %2 results for %3 texts")
                         .arg(entryPoint)
                         .arg(cutter.Count())
                         .arg(given);
        return 1;
    }
    return 0;
}

int CPerlCommand::Run(int entryPoint, const std::function<bool(QByteArray&)>& input,
                      const std::function<void(QByteArrayView)>& output, const std::function<bool()>& answered)
{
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
    // The input goes in as the pipe takes it and the answer is taken as it comes, so neither is
    // ever held whole; the pump is asked about every 100 ms, as often as before.
    constexpr qint64 kPiece = 1 << 16;
    bool writing = true;
    const auto feed = [&] {
        while (writing && perl.state() == QProcess::Running && perl.bytesToWrite() < kPiece) {
            QByteArray piece;
            if (!input(piece) || perl.write(piece) < 0) {
                writing = false;
                perl.closeWriteChannel();
            }
        }
    };
    const auto drain = [&] {
        while (perl.bytesAvailable() > 0) {
            const QByteArray piece = perl.read(kPiece);
            output(piece);
        }
    };

    QElapsedTimer clock;
    clock.start();
    QElapsedTimer pumped;
    pumped.start();
    bool finished = false;
    bool cancelled = false;
    for (;;) {
        feed();
        drain();
        if (perl.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        const qint64 left = m_nTimeLimitMs > 0 ? m_nTimeLimitMs - clock.elapsed() : 100;
        if (left <= 0)
            break;
        const int wait = int(std::min<qint64>(left, m_pump ? 100 - std::min<qint64>(pumped.elapsed(), 99) : left));
        if (perl.bytesToWrite() > 0)
            perl.waitForBytesWritten(wait);
        else
            perl.waitForReadyRead(wait);
        if (m_pump && pumped.elapsed() >= 100) {
            pumped.restart();
            if (m_pump()) {
                cancelled = true;
                break;
            }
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
    const QString errors = QString::fromUtf8(perl.readAllStandardError()).trimmed();
    const bool crashed = perl.exitStatus() != QProcess::NormalExit;
    if (crashed && EndedWithTheProgram(perl.exitCode())) // a crash's exit code is the signal
        WaitForTheEnd();
    if (crashed || perl.exitCode() != 0 || !answered()) {
        QString reason = errors;
        if (reason.isEmpty()) {
            reason = crashed ? QStringLiteral("perl crashed (signal %1)").arg(perl.exitCode())
                             : QStringLiteral("the script ended without a result (exit code %1)").arg(perl.exitCode());
        }
        m_strError = reason;
        return 1;
    }
    return 0;
}
