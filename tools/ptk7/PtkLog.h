#pragma once
// The stand-in's log: lines appended to the log file given on the command line (the calling
// program's monthly trace log, UTF-16LE), errors also on standard error.
#include <QString>

class CPtkLog {
public:
    explicit CPtkLog(const QString& path = QString()) : m_path(path) {}
    void Info(const QString& text) const;
    void Error(const QString& text) const;
    QString Path() const { return m_path; }

private:
    void Write(const QString& text) const;
    QString m_path;
};
