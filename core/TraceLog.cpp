#include "core/TraceLog.h"

#include "platform/FileReason.h"
#include "platform/TextTemplate.h"
#include "platform/Utf16TextFile.h"

#include <QDateTime>
#include <QFile>
#include <QSet>
#include <cstdio>
#include <memory>
#include <mutex>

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

std::mutex& WriteMutex()
{
    static std::mutex m;
    return m;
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
    std::fprintf(stderr, "ZWT: cannot write the log file %s (%s)\n", qPrintable(path), qPrintable(reason));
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

void SetTraceLocation(const char* sourcePath, int line)
{
    const char* name = sourcePath ? sourcePath : "";
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\')
            name = p + 1;
    t_sourceFile = QString::fromUtf8(name);
    t_sourceLine = line;
}

void WriteLog(int level, const QString& text)
{
    State& s = S();
    if (static_cast<qint16>(level) > s.level || s.pattern.isEmpty())
        return;
    const QDateTime now = QDateTime::currentDateTime();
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
