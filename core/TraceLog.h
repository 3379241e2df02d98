#pragma once
// The monthly trace log. SetTraceLocation records the source position of the next line and
// WriteLog writes it: "yyyy/mm/dd hh:mm:ss (ZWT)-> file(line) text", UTF-16LE, appended.
// A signal that ends the program (SIGTERM, SIGINT, SIGHUP) leaves one line naming it, written by
// the signal's cleanup whatever the program was doing, while a log is configured.
#include <QString>
#include <functional>

class CTraceLog {
public:
    // The file pattern ("LOG" "FNAME", formatted with the month) and the level ("LOG" "LEVEL").
    static void Configure(const QString& filePattern, int level);
    static QString FilePattern();
    static int Level();
    // A log file that cannot be opened or written is reported once per file (until the next
    // Configure): on standard error (message 1093), and to the handler when one is installed (the window's
    // file-error box), with the system's reason. The line is lost; the caller goes on. The handler
    // may be called from any thread that logs.
    static void SetFileErrorHandler(std::function<void(const QString& path, const QString& reason)> handler);
    // The file a line written now would go to.
    static QString CurrentFile();
    // Closes a file kept open at level 2 or more.
    static void Close();
    // For a signal's cleanup: a level-1 line of `text` at `sourcePath`(`line`), composed now, that
    // AppendAtSignal appends with the time it is appended, using only calls that are safe in a
    // signal handler; nothing while no log is configured.
    static QByteArray ComposeAtSignal(const char* sourcePath, int line, const QString& text);
    static void AppendAtSignal(const QByteArray& composed);
};

void SetTraceLocation(const char* sourcePath, int line);
void WriteLog(int level, const QString& text);

// The traced-operation pattern: "[START]" on entry and "[END]" on every return (level 2),
// "[ERROR]" where a failure is found (level 1).
class CTraceScope {
public:
    CTraceScope(const char* name, const char* file, int line);
    ~CTraceScope();
    void Error(const char* file, int line) const;
    CTraceScope(const CTraceScope&) = delete;
    CTraceScope& operator=(const CTraceScope&) = delete;

private:
    const char* m_name;
    const char* m_file;
    int m_line;
};

#define ZWT_TRACE(name) CTraceScope zwtTraceScope_(name, __FILE__, __LINE__)
#define ZWT_TRACE_ERROR() zwtTraceScope_.Error(__FILE__, __LINE__)
// A level-1 line at this place (milestones "★★★ ... ★★★", free-standing errors).
#define ZWT_LOG(level, text) (SetTraceLocation(__FILE__, __LINE__), WriteLog((level), (text)))
