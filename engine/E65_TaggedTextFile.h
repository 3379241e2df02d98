#pragma once
// The tagged-text output of a run: created anew, written in UTF-16LE (with FF FE) or in Shift-JIS,
// buffered, and put in place only by Commit, so a failed run never leaves a torn file behind an
// old one. Shift-JIS is encoded a buffer at a time, through one encoder for the whole file, each
// buffer ending between characters; a character without a Shift-JIS form as it stands is written
// as CTextEncoding says (composed, its base without selectors or marks, or "?"), and each character
// written as "?" or without its selectors or marks is named in the log once.
// Encoding and writing run on a thread of their own while the caller makes the next buffer; a
// failed write is seen by the next Write or by Commit.
#include "platform/FileWriter.h"
#include "platform/ShiftJISEncoder.h"

#include <QSet>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

class CE65_TaggedTextFile {
public:
    enum Encoding : short { kShiftJIS = 2, kUnicode = 3 };

    CE65_TaggedTextFile() = default;
    ~CE65_TaggedTextFile();
    CE65_TaggedTextFile(const CE65_TaggedTextFile&) = delete;
    CE65_TaggedTextFile& operator=(const CE65_TaggedTextFile&) = delete;

    // 0 or 1. Any encoding other than Shift-JIS is written as Unicode.
    int Open(const QString& path, short encoding);
    bool IsOpen() const { return m_file.IsOpen(); }
    // Appends text; 0, or 1 once a write has failed.
    int Write(QStringView text);
    // Writes what is buffered and puts the file in place; 0 or 1.
    int Commit();
    // Drops the file (an existing file of that name stays as it was).
    void Discard();
    QString ErrorString() const;
    QString Path() const { return m_path; }

private:
    // A buffer for the writer thread: text to encode (Shift-JIS) or bytes to write.
    struct Chunk {
        QString text;
        QByteArray bytes;
    };
    void Flush(bool final);
    void Hand(Chunk chunk);
    void WriterLoop();
    void StopWriter();
    void Fail(const QString& error);
    bool Failed() const;
    void LogUnmappable();

    CFileWriter m_file;
    QString m_path;
    short m_nEncoding = kUnicode;
    CShiftJISEncoder m_encoder; // the writer thread's
    QString m_pending; // text not handed over yet (Shift-JIS)
    QByteArray m_bytes; // bytes not handed over yet (Unicode)
    QSet<QString> m_replaced; // characters written as "?": the writer thread's until it ends
    QSet<QString> m_reduced;  // characters written without their selectors or marks: likewise

    std::thread m_writer;
    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::deque<Chunk> m_queue;
    bool m_closing = false;
    QString m_error;
    std::atomic<bool> m_failed{false}; // read without the lock on every Write
};
