#pragma once
// The one writer of the text files the program composes: UTF-16LE with FF FE and "\r\n" line ends.
// A file written whole or streamed through Open/Write/Commit appears only when complete
// (a new file beside it renamed over the old one, CFileWriter), so a failed write never leaves
// half a file.
#include <QByteArray>
#include "platform/FileWriter.h"
#include <QString>
#include <memory>

class CUtf16TextFile {
public:
    static QByteArray Encode(QStringView text);           // UTF-16LE bytes, no mark
    static QByteArray Bom() { return QByteArray("\xFF\xFE", 2); }

    // Writes FF FE and the text (line ends as given). Returns 0 or 1; the reason to *error.
    static int WriteWhole(const QString& path, QStringView text, QString* error = nullptr);
    // Appends one line and "\r\n"; a new or empty file first receives FF FE. Returns 0 or 1.
    static int AppendLine(const QString& path, QStringView line);

    // Streaming: Open, any number of Write/WriteLine, then Commit. Output is buffered.
    CUtf16TextFile() = default;
    ~CUtf16TextFile();
    int Open(const QString& path);       // 0 or 1; the mark is written first
    void Write(QStringView text);
    void WriteLine(QStringView line);    // the line and "\r\n"
    int Commit();                        // 0 when every byte reached the file
    void Discard();
    QString ErrorString() const { return m_file.ErrorString(); } // kept after a failed Commit
    int ErrorCode() const { return m_file.ErrorCode(); }         // the system's error number, else 0

private:
    void Flush();
    CFileWriter m_file;
    QByteArray m_buffer;
};
