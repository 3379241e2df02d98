#include "platform/PerlCommand.h"

#include "platform/ChildProcessGroup.h"
#include "platform/FileReason.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <utility>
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
// How many of `bytes` end with a whole UTF-8 character: the rest, a started character that lacks
// bytes still to come, is held back and decoded with them. Cut before a lead byte only, so that the
// pieces decode exactly as the whole would, malformed bytes included.
qsizetype WholeCharacters(const QByteArray& bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype i = size - 1; i >= 0 && i >= size - 4; --i) {
        const uchar c = uchar(bytes[i]);
        if ((c & 0xC0) == 0x80)
            continue;
        const qsizetype length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return size - i < length ? i : size;
    }
    return size;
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
    bool given = false;
    QString converted;
    const int rc = ExecPieces(
        entryPoint,
        [&](QString& piece) {
            if (given)
                return false;
            piece = text;
            given = true;
            return true;
        },
        [&](QStringView piece) { converted += piece; }, script);
    if (rc == 0)
        result = std::move(converted);
    return rc;
}

int CPerlCommand::ExecPieces(int entryPoint, const std::function<bool(QString&)>& next,
                             const std::function<void(QStringView)>& take, const QString& script)
{
    const QByteArray scriptBytes = script.toUtf8();
    bool headed = false;
    bool ended = false;
    // A high surrogate that ends a piece waits for the next one, so each piece's bytes are those
    // of the whole text; the bytes of a character not yet complete wait likewise on the way back.
    QString heldChar;
    QByteArray heldBytes;
    const int rc = Run(
        entryPoint,
        [&](QByteArray& bytes) {
            if (!headed) {
                headed = true;
                bytes = QByteArray::number(scriptBytes.size()) + '\n' + scriptBytes;
                return true;
            }
            if (ended)
                return false;
            QString piece;
            if (!next(piece)) {
                ended = true;
                bytes = heldChar.toUtf8();
                return true;
            }
            if (!heldChar.isEmpty())
                piece.prepend(std::exchange(heldChar, QString()));
            if (!piece.isEmpty() && piece.back().isHighSurrogate()) {
                heldChar = piece.back();
                piece.chop(1);
            }
            bytes = piece.toUtf8();
            return true;
        },
        [&](QByteArrayView bytes) {
            QByteArray whole = std::exchange(heldBytes, QByteArray());
            whole += bytes;
            const qsizetype cut = WholeCharacters(whole);
            heldBytes = whole.sliced(cut);
            whole.truncate(cut);
            if (!whole.isEmpty())
                take(QString::fromUtf8(whole));
        });
    if (rc == 0 && !heldBytes.isEmpty())
        take(QString::fromUtf8(heldBytes));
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
    const int rc = Run(
        entryPoint,
        [&](QByteArray& bytes) {
            if (input.isNull())
                return false;
            bytes = std::exchange(input, QByteArray());
            return true;
        },
        [&](QByteArrayView bytes) { out += bytes; });
    if (rc != 0)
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

int CPerlCommand::Run(int entryPoint, const std::function<bool(QByteArray&)>& input,
                      const std::function<void(QByteArrayView)>& output)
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
    char mark = 0; // the answer's first byte: 'R' for a script that ran to its end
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
            QByteArrayView bytes(piece);
            if (mark == 0 && !bytes.isEmpty()) {
                mark = bytes.front();
                bytes = bytes.sliced(1);
            }
            if (mark == 'R' && !bytes.isEmpty())
                output(bytes);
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
    if (crashed || perl.exitCode() != 0 || mark != 'R') {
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
