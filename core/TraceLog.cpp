#include "core/TraceLog.h"

#include "core/StringTable.h"
#include "platform/FileReason.h"
#include "platform/TerminationSignals.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace {
struct State {
    QString pattern;
    qint16 level = 1;
    std::function<void(const QString&, const QString&)> onFileError;
    std::unique_ptr<QFile> openFile; // kept open at level 2 and above
    QSet<QString> reported;
};

State& S()
{
    static State s;
    return s;
}

// Column processing logs from several threads: each keeps its own source position, and one line
// is written at a time.
thread_local QString t_sourceFile;
thread_local int t_sourceLine = 0;

constexpr int kMsgCannotLog = 1093, kCapCannotLog = 1092;

std::mutex& WriteMutex()
{
    static std::mutex m;
    return m;
}

// The line a terminating signal leaves, composed by Configure: the handler only puts in the
// time's digits and appends, with calls that are safe there.
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr const char16_t* kSignalNames[] = {u"SIGTERM", u"SIGINT", u"SIGHUP"};
constexpr int kStampChars = 19; // "yyyy/mm/dd hh:mm:ss"
struct SSignalLine {
    QByteArray paths[12]; // the log file of each month
    QByteArray tails[3];  // UTF-16LE, what follows the time stamp, for each of kSignals
};
// Configure fills the slot that is not published and then publishes it, so a handler never reads
// a half-composed line.
SSignalLine g_signalLines[2];
std::atomic<const SSignalLine*> g_signalLine{nullptr};
int g_nextSignalLine = 0;
std::atomic<int> g_utcOffset{0}; // seconds east of UTC when a line was last written

void PutDigits(char16_t* at, long long value, int count)
{
    for (int i = count - 1; i >= 0; --i, value /= 10)
        at[i] = char16_t(u'0' + value % 10);
}

// "yyyy/mm/dd hh:mm:ss" of local time, and the month, from the clock alone (no time-zone lookup).
int Stamp(char16_t* out)
{
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const long long local = now.tv_sec + g_utcOffset.load();
    long long days = local >= 0 ? local / 86400 : (local - 86399) / 86400;
    const long long seconds = local - days * 86400;
    // Days since 1970-01-01 to the civil date, in 400-year eras from 0000-03-01.
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    const int day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    const int month = int(mp < 10 ? mp + 3 : mp - 9);
    const long long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    std::memcpy(out, u"0000/00/00 00:00:00", kStampChars * sizeof(char16_t));
    PutDigits(out, year, 4);
    PutDigits(out + 5, month, 2);
    PutDigits(out + 8, day, 2);
    PutDigits(out + 11, seconds / 3600, 2);
    PutDigits(out + 14, seconds / 60 % 60, 2);
    PutDigits(out + 17, seconds % 60, 2);
    return month;
}

// Appends the time stamp and `tail` (UTF-16LE) to the log of this month, in one write.
void AppendSignalLine(const QByteArray& tail)
{
    const SSignalLine* line = g_signalLine.load();
    if (!line || tail.isEmpty())
        return;
    char16_t stamp[kStampChars];
    const int month = Stamp(stamp);
    char bytes[2048];
    const size_t tailSize = size_t(tail.size());
    if (2 + sizeof stamp + tailSize > sizeof bytes)
        return;
    const int fd = ::open(line->paths[month - 1].constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0)
        return;
    size_t size = 0;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && st.st_size == 0) {
        bytes[0] = char(0xff);
        bytes[1] = char(0xfe);
        size = 2;
    }
    for (char16_t c : stamp) { // UTF-16LE
        bytes[size++] = char(c & 0xff);
        bytes[size++] = char(c >> 8);
    }
    std::memcpy(bytes + size, tail.constData(), tailSize);
    size += tailSize;
    // One write, so that the line never lands inside a line another thread appends.
    while (::write(fd, bytes, size) < 0 && errno == EINTR) {
    }
    ::close(fd);
}

void WriteSignalLine(int signal)
{
    const SSignalLine* line = g_signalLine.load();
    if (!line)
        return;
    for (int i = 0; i < 3; ++i) {
        if (kSignals[i] == signal)
            AppendSignalLine(line->tails[i]);
    }
}

QString SourceName(const char* sourcePath)
{
    const char* name = sourcePath ? sourcePath : "";
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    return QString::fromUtf8(name);
}

// Under WriteMutex.
void ArmSignalLine(const QString& pattern, int level)
{
    if (pattern.isEmpty() || level < 1) {
        g_signalLine.store(nullptr);
        return;
    }
    SSignalLine& line = g_signalLines[g_nextSignalLine];
    g_nextSignalLine ^= 1;
    for (int month = 1; month <= 12; ++month)
        line.paths[month - 1] = QFile::encodeName(TextTemplate::FillD(pattern, month));
    const QString location = QStringLiteral(" (ZWT)-> TraceLog.cpp(%1) ").arg(__LINE__);
    for (int i = 0; i < 3; ++i) {
        line.tails[i] = CUtf16TextFile::Encode(location + QStringLiteral("シグナル（%1）を受けて終了します\r\n")
                                                              .arg(QString::fromUtf16(kSignalNames[i])));
    }
    g_utcOffset.store(QDateTime::currentDateTime().offsetFromUtc());
    g_signalLine.store(&line);
    if (CTerminationSignals::Add(WriteSignalLine) != 0)
        std::fprintf(stderr, "ZWT: no room to log a terminating signal\n");
}

void ReportFileError(const QString& path, const QString& reason)
{
    State& s = S();
    std::function<void(const QString&, const QString&)> handler;
    {
        const std::lock_guard<std::mutex> lock(WriteMutex());
        if (s.reported.contains(path)) // said once per file, not once per line
            return;
        s.reported.insert(path);
        handler = s.onFileError;
    }
    // As a box would read on standard error: the caption, then the text.
    const QString text = TextTemplate::ReplaceTokens(CStringTable::Load(kMsgCannotLog),
                                                     {{QStringLiteral("XXXX"), path}, {QStringLiteral("YYYY"), reason}});
    std::fprintf(stderr, "%s: %s\n", qPrintable(CStringTable::Load(kCapCannotLog)), qPrintable(text));
    if (handler)
        handler(path, reason);
}

// Appends the line; on failure the system's reason, else an empty text.
QString WriteBytes(const QString& path, const QString& line)
{
    State& s = S();
    QFile* f = nullptr;
    std::unique_ptr<QFile> once;
    if (s.level >= 2) {
        if (!s.openFile || s.openFile->fileName() != path) {
            s.openFile = std::make_unique<QFile>(path);
            if (!s.openFile->open(QIODevice::ReadWrite | QIODevice::Append)) {
                const QString reason = CFileReason::Of(*s.openFile);
                s.openFile.reset();
                return reason;
            }
        }
        f = s.openFile.get();
    } else {
        s.openFile.reset();
        once = std::make_unique<QFile>(path);
        if (!once->open(QIODevice::ReadWrite | QIODevice::Append))
            return CFileReason::Of(*once);
        f = once.get();
    }
    QByteArray bytes;
    if (f->size() == 0)
        bytes = CUtf16TextFile::Bom();
    bytes += CUtf16TextFile::Encode(line);
    bytes += CUtf16TextFile::Encode(u"\r\n");
    if (f->write(bytes) != bytes.size() || !f->flush())
        return CFileReason::Of(*f);
    return QString();
}
} // namespace

void CTraceLog::Configure(const QString& filePattern, int level)
{
    const std::lock_guard<std::mutex> lock(WriteMutex());
    State& s = S();
    s.pattern = filePattern;
    s.level = static_cast<qint16>(level);
    s.openFile.reset();
    s.reported.clear();
    ArmSignalLine(filePattern, level);
}

QString CTraceLog::FilePattern() { return S().pattern; }
int CTraceLog::Level() { return S().level; }

void CTraceLog::SetFileErrorHandler(std::function<void(const QString&, const QString&)> handler)
{
    const std::lock_guard<std::mutex> lock(WriteMutex());
    S().onFileError = std::move(handler);
}

QString CTraceLog::CurrentFile()
{
    return TextTemplate::FillD(S().pattern, QDate::currentDate().month());
}

void CTraceLog::Close()
{
    const std::lock_guard<std::mutex> lock(WriteMutex());
    S().openFile.reset();
}

QByteArray CTraceLog::ComposeAtSignal(const char* sourcePath, int line, const QString& text)
{
    return CUtf16TextFile::Encode(QStringLiteral(" (ZWT)-> %1(%2) ").arg(SourceName(sourcePath)).arg(line) + text +
                                  QStringLiteral("\r\n"));
}

void CTraceLog::AppendAtSignal(const QByteArray& composed) { AppendSignalLine(composed); }

void SetTraceLocation(const char* sourcePath, int line)
{
    t_sourceFile = SourceName(sourcePath);
    t_sourceLine = line;
}

void WriteLog(int level, const QString& text)
{
    State& s = S();
    if (static_cast<qint16>(level) > s.level || s.pattern.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
    g_utcOffset.store(now.offsetFromUtc()); // a signal's line follows a change of summer time
    const QDate d = now.date();
    const QTime t = now.time();
    const QString line = QString::asprintf("%04d/%02d/%02d %02d:%02d:%02d (ZWT)-> ", d.year(), d.month(), d.day(),
                                           t.hour(), t.minute(), t.second())
        + t_sourceFile + u'(' + QString::number(t_sourceLine) + QStringLiteral(") ") + text;
    const QString path = TextTemplate::FillD(s.pattern, d.month());
    QString failure;
    {
        const std::lock_guard<std::mutex> lock(WriteMutex());
        failure = WriteBytes(path, line);
    }
    if (!failure.isEmpty())
        ReportFileError(path, failure);
}

CTraceScope::CTraceScope(const char* name, const char* file, int line)
    : m_name(name), m_file(file), m_line(line)
{
    if (CTraceLog::Level() < 2)
        return;
    SetTraceLocation(file, line);
    WriteLog(2, QString::fromUtf8(m_name) + QStringLiteral("() [START]"));
}

CTraceScope::~CTraceScope()
{
    if (CTraceLog::Level() < 2)
        return;
    SetTraceLocation(m_file, m_line);
    WriteLog(2, QString::fromUtf8(m_name) + QStringLiteral("() [END]"));
}

void CTraceScope::Error(const char* file, int line) const
{
    SetTraceLocation(file, line);
    WriteLog(1, QString::fromUtf8(m_name) + QStringLiteral("() [ERROR]"));
}
