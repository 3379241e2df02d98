/*
 * Stamps each message with the local time and appends it to the log file; without a path, only
 * errors are seen, on standard error.
 */
#include "tools/ptk7/PtkLog.h"

#include "platform/Utf16TextFile.h"

#include <QDateTime>
#include <cstdio>

void CPtkLog::Write(const QString& text) const
{
    if (m_path.isEmpty())
        return;
    const QString line = QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm:ss"))
                         + QStringLiteral(" (PT-K7)-> ") + text;
    // Reported directly, because going through Error() would call Write() again.
    if (CUtf16TextFile::AppendLine(m_path, line) != 0)
        std::fprintf(stderr, "ptk7: the log cannot be written: %s\n", qPrintable(m_path));
}

void CPtkLog::Info(const QString& text) const { Write(text); }

void CPtkLog::Error(const QString& text) const
{
    std::fprintf(stderr, "ptk7: %s\n", qPrintable(text));
    Write(QStringLiteral("[ERROR] ") + text);
}
