#include "platform/PerlCommand.h"

#include "platform/ChildProcessGroup.h"
#include "platform/FileReason.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QtEndian>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <utility>
#include <unistd.h>

namespace {

// The frame around a conversion script. Its argument says whether the script reads the whole
// column. Standard input is the script, then each text, every one as its byte count (8 bytes, most
// significant first) followed by its UTF-8 bytes. The script is compiled once, as the body of a
// sub that sees none of the frame's own variables, and runs on each text in turn; each result goes
// to the saved standard output as "<bytes>\n<result>", and an "E" follows the last one once every
// text was converted. Results are flushed at least every 100 ms, so a caller sees a column that
// keeps converting make progress. The script's own reads of standard input find nothing, and its
// prints go to standard error, so neither can touch the texts or results. What reaches standard
// error is UTF-8, as the caller reads it, in the order it was written. SIGUSR1 makes the frame
// write the place of the text it is converting to standard error ("\x01zwt-at <place>") and end.
// The frame needs nothing beyond perl's base (the modules of the smallest installation): it takes
// Time::HiRes's clock where that loads and perl's own seconds elsewhere. Its answer begins with
// "R" once the frame stands, before the script is read: a perl that ends before that failed by
// itself (a module the frame needs cannot load), and so did a program whose answer begins
// otherwise (one that is not perl), never because of the script.
// Where the frame ends a failure itself, "F" and a letter end its answer instead of "E": "C" the
// script does not compile, "D" it died, "P" the texts or results could not pass, "N" the script
// left its text by "next" or "last" and gave it no result. The script runs with perl's "exiting"
// warnings, so that perl names the line of such a "next" or "last".
const char kFrame[] = R"PERL(
sub zwt_compile { return eval "no strict; no warnings; use warnings 'exiting'; sub {\n#line 1 \"script\"\n" . $_[0] . "\n}"; }
my $zwt_column = $ARGV[0];
@ARGV = ();
open(my $zwt_in, '<&', \*STDIN) or exit 3;
binmode $zwt_in;
open(STDIN, '<', '/dev/null') or exit 3;
open(my $zwt_out, '>&', \*STDOUT) or exit 3;
binmode $zwt_out;
open(STDOUT, '>&', \*STDERR) or exit 3;
open(my $zwt_err, '>&', \*STDERR) or exit 3;
binmode $zwt_err;
binmode STDERR, ':utf8';
binmode STDOUT, ':utf8';
{ my $zwt_old = select(STDOUT); $| = 1; select($zwt_old); }
require strict;
require warnings;
my $zwt_clock = eval { require Time::HiRes; \&Time::HiRes::time } || do { delete $INC{'Time/HiRes.pm'}; sub { time } };
syswrite($zwt_out, 'R') == 1 or exit 3;
sub zwt_fail { { local ($\, $,); print $zwt_out 'F', $_[0]; } close($zwt_out); exit 2; }
# The next text of the input as bytes; undef at its end. No readline, so no message of the
# script ever names the frame's input.
sub zwt_next {
    my $zwt_head = '';
    my $zwt_got = read($zwt_in, $zwt_head, 8);
    return undef if defined $zwt_got && $zwt_got == 0;
    zwt_fail('P') unless defined $zwt_got && $zwt_got == 8;
    my $zwt_bytes = unpack('Q>', $zwt_head);
    my $zwt_text = '';
    zwt_fail('P') if $zwt_bytes > 0 && read($zwt_in, $zwt_text, $zwt_bytes) != $zwt_bytes;
    return $zwt_text;
}
my $zwt_script = zwt_next();
defined $zwt_script or zwt_fail('P');
utf8::decode($zwt_script) or zwt_fail('P');
my $zwt_code = zwt_compile($zwt_script);
if (!defined $zwt_code) { print STDERR $@; zwt_fail('C'); }
my $zwt_k = 0;
$SIG{USR1} = sub { syswrite($zwt_err, "\n\x01zwt-at $zwt_k\n"); kill('KILL', $$); };
my $zwt_flushed = $zwt_clock->();
sub zwt_put {
    my $zwt_r = defined $_[0] ? $_[0] : '';
    utf8::encode($zwt_r);
    { local ($\, $,); print $zwt_out length($zwt_r), "\n", $zwt_r; }
    my $zwt_now = $zwt_clock->();
    if ($zwt_now - $zwt_flushed >= 0.1) {
        my $zwt_old = select($zwt_out); $| = 1; $| = 0; select($zwt_old);
        $zwt_flushed = $zwt_now;
    }
}
# The script on the current text. A "next" or "last" of the script that leaves it ends the bare
# block, the innermost loop it meets, and not the frame's loop over the texts.
sub zwt_run {
    my $zwt_ran = 0;
    {
        eval { $zwt_code->(); 1 } or do { print STDERR $@; zwt_fail('D'); };
        $zwt_ran = 1;
    }
    zwt_fail('N') unless $zwt_ran;
}
if ($zwt_column) {
    @main::array = ();
    while (defined(my $zwt_text = zwt_next())) {
        utf8::decode($zwt_text) or zwt_fail('P');
        push @main::array, $zwt_text;
    }
    my $zwt_n = @main::array;
    $main::num = $zwt_n;
    $main::ret = '';
    for ($zwt_k = 0; $zwt_k < $zwt_n; ++$zwt_k) {
        for ($main::array[$zwt_k]) {
            zwt_run();
            my $zwt_r = defined $_ ? $_ : '';
            $main::ret .= $zwt_k + 1 < $main::num ? $zwt_r . "\r\r" : $zwt_r;
            zwt_put($zwt_r);
        }
    }
} else {
    while (defined(my $zwt_text = zwt_next())) {
        # A string of its own: perl fails a substitution that shortens a text whose buffer another
        # string still shares ("Malformed UTF-8 character").
        $_ = '';
        $_ .= $zwt_text;
        utf8::decode($_) or zwt_fail('P');
        zwt_run();
        zwt_put($_);
        ++$zwt_k;
    }
}
{ local ($\, $,); print $zwt_out 'E'; }
close($zwt_out) or exit 3;
exit 0;
)PERL";

// The frame's marks of a failure it ended itself.
constexpr char kNotCompiled = 'C';
constexpr char kScriptDied = 'D';
constexpr char kPassingFailed = 'P';
constexpr char kSkipped = 'N';
constexpr char kBroken = 'B';     // the caller's mark of an answer that is none
constexpr char kNotStarted = 'R'; // the caller's mark of a frame that never stood

// What a failing script's message keeps of its error output: the last lines, each short enough
// for a message box, from the last few kilobytes of all it wrote.
constexpr qsizetype kKeptBytes = 32 * 1024;
constexpr int kKeptLines = 8;
constexpr int kLineCharacters = 120;
const QByteArray kPlaceMark = QByteArrayLiteral("\x01zwt-at ");

// The end of what perl and the script write to their error output. Only the last few kilobytes
// are held, however much arrives; the frame's mark of the text it was on is taken out of them.
class CErrorTail {
public:
    void Add(const QByteArray& bytes)
    {
        m_bytes += bytes;
        if (m_bytes.size() > 2 * kKeptBytes) {
            m_bytes.remove(0, m_bytes.size() - kKeptBytes);
            m_bCut = true;
        }
        TakeMark();
    }
    // The place the frame's mark named, -1 without one.
    qint64 Place() const { return m_nPlace; }
    // The last lines, without empty ones, each cut to a message box's width.
    QStringList Lines() const
    {
        QStringList lines = QString::fromUtf8(m_bytes).split(u'\n');
        if (m_bCut && !lines.isEmpty())
            lines.removeFirst(); // only its end was kept
        QStringList kept;
        for (qsizetype i = lines.size() - 1; i >= 0 && kept.size() < kKeptLines; --i) {
            QString line = lines[i];
            while (line.endsWith(u'\r'))
                line.chop(1);
            if (line.trimmed().isEmpty())
                continue;
            if (line.size() > kLineCharacters)
                line = line.left(kLineCharacters) + QStringLiteral("…");
            kept.prepend(line);
        }
        return kept;
    }

private:
    void TakeMark()
    {
        const qsizetype at = m_bytes.lastIndexOf(kPlaceMark);
        if (at < 0)
            return;
        const qsizetype end = m_bytes.indexOf('\n', at);
        if (end < 0)
            return; // not whole yet
        bool ok = false;
        const qint64 place = m_bytes.mid(at + kPlaceMark.size(), end - at - kPlaceMark.size()).toLongLong(&ok);
        if (ok)
            m_nPlace = place;
        const qsizetype from = at > 0 && m_bytes[at - 1] == '\n' ? at - 1 : at;
        m_bytes.remove(from, end + 1 - from);
    }

    QByteArray m_bytes;
    bool m_bCut = false;
    qint64 m_nPlace = -1;
};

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
    // True once the frame said that it stands.
    bool Ready() const { return m_bReady; }
    // True when the answer ended with its mark after whole results only.
    bool Complete() const { return m_bEnded && !m_bBroken && m_failure == 0; }
    // The frame's mark of a failure it ended itself, 0 without one.
    char Failure() const { return m_bBroken ? 0 : m_failure; }
    // True when what came is no answer of the frame (something else wrote into it).
    bool Broken() const { return m_bBroken; }
    std::size_t Count() const { return m_nCount; }

private:
    void TakeLength(QByteArrayView& bytes)
    {
        if (!m_bReady) { // the frame's first letter
            m_bReady = bytes.front() == 'R';
            m_bBroken = !m_bReady;
            bytes = bytes.sliced(1);
            return;
        }
        if (m_bFailing) { // the letter after "F"
            m_failure = bytes.front();
            m_bFailing = false;
            m_bEnded = true;
            bytes = bytes.sliced(1);
            return;
        }
        if (m_length.isEmpty() && (bytes.front() == 'E' || bytes.front() == 'F')) {
            m_bFailing = bytes.front() == 'F';
            m_bEnded = !m_bFailing;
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
    bool m_bReady = false;
    bool m_bEnded = false;
    bool m_bBroken = false;
    bool m_bFailing = false; // "F" came, its letter not yet
    char m_failure = 0;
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

namespace {
// A text's byte count as the frame reads it.
void AppendCount(QByteArray& bytes, qsizetype count)
{
    char head[8];
    qToBigEndian<quint64>(quint64(count), head);
    bytes.append(head, sizeof head);
}

// The first `__END__` or `__DATA__` of a script and its line (from 1); an empty word without one.
QString EndWord(const QString& script, int& line)
{
    static const QRegularExpression word(QStringLiteral("(?<![\\w$@%&*])__(?:END|DATA)__(?!\\w)"));
    const QRegularExpressionMatch found = word.match(script);
    if (!found.hasMatch())
        return QString();
    line = int(QStringView(script).left(found.capturedStart()).count(u'\n')) + 1;
    return found.captured();
}

QString Seconds(int milliseconds)
{
    return QString::number(milliseconds / 1000.0, 'g', 6);
}
} // namespace

bool CPerlCommand::ReadsColumn(QStringView script)
{
    // A sigil ($, @, $#, * or %), braces, blanks, quotes and a main:: or :: prefix in any of the
    // forms perl takes, then one of the three names as a whole word.
    static const QRegularExpression name(QStringLiteral(
        "(?:\\$#|[$@*%])\\s*\\{?\\s*(?:(?:main)?(?:::|')\\s*\\{?\\s*['\"]?)?(?:array|num|ret)(?!\\w)"));
    return name.match(script).hasMatch();
}

int CPerlCommand::ExecStream(int, const std::function<bool(QStringView&)>& next,
                             const std::function<void(QStringView)>& take, const QString& script)
{
    constexpr qsizetype kPiece = 1 << 16; // bytes handed over at a time, a text at the least
    const QByteArray scriptBytes = script.toUtf8();
    bool headed = false;
    bool ended = false;
    std::size_t given = 0;
    CResultCutter cutter(take);
    const int rc = Run(
        ReadsColumn(script),
        [&](QByteArray& bytes) {
            bytes.clear();
            if (!headed) {
                headed = true;
                AppendCount(bytes, scriptBytes.size());
                bytes += scriptBytes;
                return true;
            }
            QStringView text;
            while (!ended && bytes.size() < kPiece) {
                if (!next(text)) {
                    ended = true;
                    break;
                }
                const QByteArray encoded = text.toUtf8();
                AppendCount(bytes, encoded.size());
                bytes += encoded;
                ++given;
            }
            return !bytes.isEmpty();
        },
        [&](QByteArrayView bytes) { cutter.Take(bytes); },
        // An answer that does not begin as the frame's is no frame's: the program is not the perl
        // it was taken for.
        [&] { return !cutter.Ready() ? kNotStarted : cutter.Broken() ? kBroken : cutter.Complete() ? 'E' : cutter.Failure(); },
        [&] { return cutter.Count(); });
    if (m_nFailedText >= qint64(given))
        m_nFailedText = -1; // every text had its result: the failure came after them
    if (rc == 1 && m_bNotCompiled) {
        // Perl reads no further than either word, so the sub the script is compiled in stays open.
        int line = 0;
        const QString word = EndWord(script, line);
        if (!word.isEmpty() && m_strError.contains(QStringLiteral("Missing right curly")))
            m_strError = QStringLiteral("変換テーブルのスクリプトには %1 を書くことができません（%2）。%1 とそれより後の行を削除してください。")
                             .arg(word, ScriptPlace(line));
    }
    if (rc != 0)
        return rc;
    if (cutter.Count() != given) {
        m_strError = QStringLiteral("スクリプトが返した結果の数（%1）が、値の数（%2）と合いません。").arg(cutter.Count()).arg(given);
        return 1;
    }
    return 0;
}

// A script that left its text by "next" or "last": perl's warning names the line (the last such
// warning is the one that left the text); the warnings themselves are taken out of `lines`.
QString CPerlCommand::SkippedText(QStringList& lines) const
{
    static const QRegularExpression exiting(
        QStringLiteral("^Exiting (?:subroutine|eval|pseudo-block) via (next|last) at script line (\\d+)\\.$"));
    QString word;
    int line = 0;
    for (qsizetype i = 0; i < lines.size();) {
        const QRegularExpressionMatch found = exiting.match(lines[i]);
        if (!found.hasMatch()) {
            ++i;
            continue;
        }
        word = found.captured(1);
        line = found.captured(2).toInt();
        lines.removeAt(i);
    }
    const QString what = word.isEmpty() ? QStringLiteral("next または last") : word;
    const QString where = line > 0 ? QStringLiteral("（%1）").arg(ScriptPlace(line)) : QString();
    return QStringLiteral("スクリプトが %1 でこの値を飛ばしたため、この値の結果がありません%2。値ごとに結果が一つ要ります。"
                          "値を変えずに次の値へ進むには、%1 の代わりに return と書いてください（$_ がそのまま結果になります）。")
        .arg(what, where);
}

QString CPerlCommand::ScriptPlace(int line) const
{
    const int shown = m_scriptLine ? m_scriptLine(line) : line;
    const QString name = m_strScriptName.isEmpty() ? QStringLiteral("script") : m_strScriptName;
    return shown > 0 ? QStringLiteral("%1 の %2 行目").arg(name).arg(shown) : name;
}

QString CPerlCommand::InCallersTerms(const QString& text) const
{
    if (m_strScriptName.isEmpty() && !m_scriptLine)
        return text;
    const QString name = m_strScriptName.isEmpty() ? QStringLiteral("script") : m_strScriptName;
    static const QRegularExpression place(QStringLiteral("\\bscript line (\\d+)|(starting on line )(\\d+)"));
    QString out;
    qsizetype from = 0;
    for (QRegularExpressionMatchIterator it = place.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        out += QStringView(text).mid(from, found.capturedStart() - from);
        const bool starting = found.capturedLength(2) > 0;
        const int line = found.captured(starting ? 3 : 1).toInt();
        const int shown = m_scriptLine ? m_scriptLine(line) : line;
        if (starting)
            out += shown > 0 ? found.captured(2) + QString::number(shown) : found.captured();
        else
            out += shown > 0 ? QStringLiteral("%1 line %2").arg(name).arg(shown) : name;
        from = found.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

int CPerlCommand::Run(bool column, const std::function<bool(QByteArray&)>& input,
                      const std::function<void(QByteArrayView)>& output, const std::function<char()>& answer,
                      const std::function<std::size_t()>& results)
{
    m_strError.clear();
    m_nFailedText = -1;
    m_bNotCompiled = false;
    m_bSystemFailure = false;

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
    // Only the end of the error output is kept, as it comes.
    CErrorTail tail;
    QObject::connect(&perl, &QProcess::readyReadStandardError, [&] { tail.Add(perl.readAllStandardError()); });
    perl.start(PerlProgram(), {QStringLiteral("-e"), QString::fromLatin1(kFrame), column ? QStringLiteral("1") : QStringLiteral("0")});
    if (!perl.waitForStarted()) {
        m_bSystemFailure = true;
        m_strError = QStringLiteral("perl を起動できません（%1）：%2")
                         .arg(PerlProgram(), CFileReason::StartFailure(PerlProgram(), perl.errorString()));
        return 1;
    }
    const qint64 pid = perl.processId();
    CChildProcessGroup::Add(pid);
    // Whatever the script started ends with the call, however the call ends.
    struct EndGroup {
        qint64 pid;
        ~EndGroup()
        {
            CChildProcessGroup::Kill(pid);
            CChildProcessGroup::Remove(pid);
        }
    } endGroup{pid};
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
    // True when anything came.
    const auto drain = [&] {
        bool came = false;
        while (perl.bytesAvailable() > 0) {
            const QByteArray piece = perl.read(kPiece);
            came = came || !piece.isEmpty();
            output(piece);
        }
        return came;
    };

    // The limit runs from the last sign of progress: a result, or a text the script took.
    QElapsedTimer quiet;
    quiet.start();
    QElapsedTimer pumped;
    pumped.start();
    bool finished = false;
    bool cancelled = false;
    for (;;) {
        feed();
        const qint64 pending = perl.bytesToWrite();
        if (drain())
            quiet.restart();
        if (perl.state() == QProcess::NotRunning) {
            finished = true;
            break;
        }
        const qint64 left = m_nTimeLimitMs > 0 ? m_nTimeLimitMs - quiet.elapsed() : 100;
        if (left <= 0)
            break;
        const int wait = int(std::min<qint64>(left, m_pump ? 100 - std::min<qint64>(pumped.elapsed(), 99) : left));
        if (perl.bytesToWrite() > 0)
            perl.waitForBytesWritten(wait);
        else
            perl.waitForReadyRead(wait);
        if (perl.bytesToWrite() < pending)
            quiet.restart();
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
        if (!cancelled) {
            // The frame names the text it is on and ends, unless the script is inside one long
            // operation (a regular expression) that perl does not leave for a signal.
            ::kill(pid_t(pid), SIGUSR1);
            QElapsedTimer asked;
            asked.start();
            while (perl.state() == QProcess::Running && asked.elapsed() < 1000) {
                perl.waitForFinished(50);
                perl.readAllStandardOutput(); // no longer an answer
            }
        }
        CChildProcessGroup::Kill(pid); // what the script started goes too
        perl.kill();
        perl.waitForFinished(-1);
        tail.Add(perl.readAllStandardError());
        if (cancelled) {
            m_strError = QStringLiteral("スクリプトは取り消されました。");
            return kCancelled;
        }
        m_nFailedText = tail.Place() >= 0 ? tail.Place() : qint64(results());
        m_strError = QStringLiteral("値の変換が %1 秒のあいだ結果を返しませんでした。").arg(Seconds(m_nTimeLimitMs));
        return 1;
    }
    tail.Add(perl.readAllStandardError());
    const bool crashed = perl.exitStatus() != QProcess::NormalExit;
    if (crashed && EndedWithTheProgram(perl.exitCode())) // a crash's exit code is the signal
        WaitForTheEnd();
    const char ending = answer();
    if (!crashed && perl.exitCode() == 0 && ending == 'E')
        return 0;
    QStringList lines = tail.Lines();
    const int code = perl.exitCode();
    if (crashed) {
        // Killed from outside (memory ran short, an operator's kill) or broken in itself.
        m_bSystemFailure = true;
        const char* name = ::sigabbrev_np(code);
        m_strError = QStringLiteral("perl がシグナル %1（SIG%2）で終了しました（メモリが足りなくなりシステムが perl を終了させたときなど）。")
                         .arg(code)
                         .arg(QString::fromLatin1(name != nullptr ? name : "?"));
    } else if (ending == kNotStarted) {
        m_bSystemFailure = true;
        m_strError = QStringLiteral("perl（%1）が、変換テーブルのスクリプトを読む前に終了しました（終了コード %2）。")
                         .arg(PerlProgram())
                         .arg(code);
    } else if (ending == kNotCompiled) {
        m_bNotCompiled = true;
    } else if (ending == kSkipped) {
        m_strError = SkippedText(lines);
    } else if (ending == kPassingFailed || ending == kBroken) {
        m_strError = QStringLiteral("値と結果の受け渡しが途中で壊れました（スクリプトが作った子プロセスが続けて動いたときなど）。");
    } else if (ending != kScriptDied) {
        m_strError = QStringLiteral("スクリプトが値の変換の途中で終了しました（終了コード %1）。").arg(code);
    }
    if (ending != kNotCompiled && ending != kNotStarted)
        m_nFailedText = qint64(results());
    const QString errors = InCallersTerms(lines.join(QStringLiteral("\r\n")));
    if (!errors.isEmpty())
        m_strError = m_strError.isEmpty() ? errors : m_strError + QStringLiteral("\r\n") + errors;
    if (m_strError.isEmpty())
        m_strError = QStringLiteral("スクリプトが理由を示さずに失敗しました。");
    return 1;
}
