#pragma once
// The tagged-text output of a run: created anew, written in UTF-16LE (with FF FE) or in Shift-JIS,
// buffered, and put in place only by Commit, so a failed run never leaves a torn file behind an
// old one. Shift-JIS is encoded a buffer at a time, through one encoder for the whole file, each
// buffer ending between characters; a character without a Shift-JIS form as it stands is written
// as CTextEncoding says (composed, without what shows nothing, in a near form, or "?"), and each
// character not written as it stands is named in the log once, with the first record whose text
// held it where the writer of the text named its records.
// Encoding and writing run on a thread of their own while the caller makes the next buffer; a
// failed write is seen by the next Write or by Commit.
#include "model/M010101_DBRecord.h"
#include "platform/FileWriter.h"
#include "platform/ShiftJISEncoder.h"

#include <QHash>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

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
    // The text written from now on is the record's, until the next call: the log names the first
    // record that held each character not written as it stands. Costs a check per call in Unicode.
    void SetRecord(const CM010101_DBRecord& record)
    {
        if (m_nEncoding != kShiftJIS)
            return;
        if (!m_marks.empty() && m_marks.back().at == m_pending.size())
            m_marks.back().record = record; // the record before wrote nothing
        else
            m_marks.push_back({m_pending.size(), record});
    }
    // How many different characters were written as "?" (Shift-JIS), once Commit has returned.
    int ReplacedCount() const { return int(m_losses[CTextEncoding::ShiftJISLoss::kReplaced].size()); }
    // Writes what is buffered and puts the file in place; 0 or 1.
    int Commit();
    // Drops the file (an existing file of that name stays as it was).
    void Discard();
    QString ErrorString() const;
    QString Path() const { return m_path; }

private:
    // Where the text of a record starts in the text not handed over yet or in a buffer.
    struct Mark {
        qsizetype at;
        CM010101_DBRecord record;
    };
    // A buffer for the writer thread: text to encode (Shift-JIS), with the records whose text it
    // holds, or bytes to write.
    struct Chunk {
        QString text;
        QByteArray bytes;
        std::vector<Mark> marks;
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
    std::vector<Mark> m_marks; // the records whose text m_pending holds
    CM010101_DBRecord m_record; // the record whose text the last buffer handed over ends in
    QByteArray m_bytes; // bytes not handed over yet (Unicode)
    // Per kind of loss, each character with the first record that held it (null where none was
    // named): the writer thread's until it ends.
    QHash<QString, CM010101_DBRecord> m_losses[3];

    std::thread m_writer;
    mutable std::mutex m_mutex; // guards what follows
    std::condition_variable m_changed;
    std::deque<Chunk> m_queue;
    bool m_closing = false;
    QString m_error;
    std::atomic<bool> m_failed{false}; // read without the lock on every Write
};
