/*
 * Writes the tagged text through a background thread, as UTF-16 or Shift-JIS. The caller's side
 * gathers text in a buffer, Flush cuts it and Hand puts it into a short queue, and WriterLoop
 * encodes where needed and writes to the file. The order is Open, then any number of writes, then
 * Commit to keep the file or Discard to drop it. The queue, the closing flag and the error text
 * are shared under m_mutex; the table of lost characters has no lock, and is read for the log only
 * once the thread has ended.
 */
#include "engine/E65_TaggedTextFile.h"

#include "core/TraceLog.h"
#include "model/M010101_Order.h"
#include "platform/Graphemes.h"
#include "platform/ResolvedPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace {
// Write flushes Shift-JIS text at 131072 characters and Unicode at 262144 bytes, which is the same
// number of UTF-16 units.
constexpr qsizetype kChunk = 1 << 17; // characters (or bytes) handed over at a time
// Bounds the memory used when the disk is slower than the caller: Hand waits once four buffers are
// queued.
constexpr size_t kQueued = 4;         // buffers waiting for the writer at most
} // namespace

// The thread must be joined before its std::thread member is destroyed, or the program would be
// terminated.
CE65_TaggedTextFile::~CE65_TaggedTextFile() { Discard(); }

int CE65_TaggedTextFile::Open(const QString& path, short encoding)
{
    // Ends an earlier writer first, so that the fields below can be reset without it still using
    // them.
    Discard();
    m_path = path;
    m_nEncoding = encoding == kShiftJIS ? kShiftJIS : kUnicode;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failed = false;
        m_error.clear();
    }
    for (auto& characters : m_losses)
        characters.clear();
    m_marks.clear();
    m_record = CM010101_DBRecord();
    if (path.isEmpty()) {
        Fail(QStringLiteral("ファイル名がありません。"));
        return 1;
    }
    // The folder must exist: a missing folder is the user's mistake to see, not ours to make.
    if (!QFileInfo(CResolvedPath::FolderOf(path)).isDir()) {
        Fail(QStringLiteral("フォルダが見つかりません。"));
        return 1;
    }
    if (m_file.Open(path) != 0) {
        Fail(m_file.ErrorString());
        return 1;
    }
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // StopWriter leaves this flag set. If it stayed so, the new writer would quit as soon as
        // it found the queue empty.
        m_closing = false;
    }
    if (m_nEncoding == kUnicode) {
        m_bytes.reserve(kChunk * 2 + 2048);
        // The byte order mark of little-endian UTF-16. Write copies the text's units as they lie
        // in memory, so the two agree on a little-endian machine.
        m_bytes.append("\xFF\xFE", 2);
    } else {
        m_pending.reserve(kChunk + 1024);
    }
    // Started last, when the file is open and the state is set; from here on the writes to m_file
    // are made by this thread.
    m_writer = std::thread([this] { WriterLoop(); });
    return 0;
}

// A result of 0 means only that the text was taken into the buffer. A disk error found by the
// writer shows up in a later Write or in Commit.
int CE65_TaggedTextFile::Write(QStringView text)
{
    if (!m_file.IsOpen() || Failed())
        return 1;
    if (m_nEncoding == kUnicode) {
        m_bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        if (m_bytes.size() >= kChunk * 2)
            Flush(false);
    } else {
        m_pending.append(text);
        if (m_pending.size() >= kChunk)
            Flush(false);
    }
    return Failed() ? 1 : 0;
}

// Hands what is buffered to the writer thread.
void CE65_TaggedTextFile::Flush(bool final)
{
    if (!m_file.IsOpen())
        return;
    if (m_nEncoding == kShiftJIS && !m_pending.isEmpty()) {
        // A character is never split between two conversions: the last one may go on in the next
        // text (か, then its voiced mark). Only a character longer than a buffer is cut, between
        // code points.
        qsizetype take = final ? m_pending.size() : CGraphemes::LastStart(m_pending);
        // No character start was found to cut at, so the whole buffer goes, less a trailing high
        // surrogate: 131072 units ending in one give take = 131071, which keeps the pair together
        // in the next buffer.
        if (take == 0)
            take = m_pending.size() - (m_pending.back().isHighSurrogate() ? 1 : 0);
        QString rest = m_pending.mid(take);
        m_pending.resize(take);
        // The buffer's records: the one its text starts in, then those that start in it.
        std::vector<Mark> marks;
        if (!m_record.IsNull())
            marks.push_back({0, m_record});
        // Marks are in text order, so the loop stops at the first record that starts at or after
        // the cut.
        auto after = m_marks.begin();
        for (; after != m_marks.end() && after->at < take; ++after)
            marks.push_back(*after);
        // The last record that started before the cut is the one the remaining text begins in, so
        // it becomes the mark at 0 of the next buffer.
        if (after != m_marks.begin())
            m_record = std::prev(after)->record;
        m_marks.erase(m_marks.begin(), after);
        // Positions count from the start of the buffer: after a cut at 131000, a mark at 131010
        // moves to 10.
        for (Mark& mark : m_marks)
            mark.at -= take;
        Hand({std::move(m_pending), QByteArray(), std::move(marks)});
        m_pending = QString();
        if (!final)
            m_pending.reserve(kChunk + 1024); // filled again without growing step by step
        m_pending += rest;
    }
    // Unicode bytes need no careful cut, since they are written one after another without
    // conversion.
    if (!m_bytes.isEmpty()) {
        Hand({QString(), std::move(m_bytes), {}});
        m_bytes = QByteArray();
        if (!final)
            m_bytes.reserve(kChunk * 2 + 2048);
    }
}

void CE65_TaggedTextFile::Hand(Chunk chunk)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The failure test is part of the condition because a failed writer takes no more buffers, and
    // the caller would otherwise wait forever. The chunk is then dropped.
    m_changed.wait(lock, [&] { return m_queue.size() < kQueued || m_failed; });
    if (m_failed)
        return;
    m_queue.push_back(std::move(chunk));
    m_changed.notify_all();
}

void CE65_TaggedTextFile::WriterLoop()
{
    QByteArray bytes;
    CTextEncoding::ShiftJISLosses losses;
    for (;;) {
        Chunk chunk;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // Closing alone does not end the loop: the thread leaves only when the queue is empty
            // too, so buffers handed over before the close are still written.
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_closing; });
            if (m_queue.empty())
                return;
            chunk = std::move(m_queue.front());
            m_queue.pop_front();
            // Wakes a caller waiting in Hand for room. The lock ends with this block, so encoding
            // and writing do not hold the caller up.
            m_changed.notify_all();
        }
        if (!chunk.text.isEmpty()) {
            bytes.clear();
            losses = {};
            m_encoder.Encode(chunk.text, bytes, &losses);
            for (const CTextEncoding::ShiftJISLoss& loss : losses.items) {
                QHash<QString, CM010101_DBRecord>& first = m_losses[loss.kind];
                if (first.contains(loss.character))
                    continue;
                // The record whose text holds the character: the last that starts at or before it.
                const auto mark = std::upper_bound(chunk.marks.begin(), chunk.marks.end(), loss.at,
                                                   [](qsizetype at, const Mark& m) { return at < m.at; });
                // With marks at 0, 500 and 900, a loss at 700 finds 900 as the first later mark
                // and takes the record at 500. With no mark at or before it, a null record is
                // stored.
                first.insert(loss.character, mark == chunk.marks.begin() ? CM010101_DBRecord() : std::prev(mark)->record);
            }
        } else {
            bytes = std::move(chunk.bytes);
        }
        if (!bytes.isEmpty() && m_file.Write(bytes) != 0) {
            Fail(m_file.ErrorString());
            return;
        }
    }
}

// Ends the writer thread after it has taken every buffer handed over (none after a failure).
void CE65_TaggedTextFile::StopWriter()
{
    // Nothing to do when Open never started the thread or it is already joined, so Discard can
    // follow Commit.
    if (!m_writer.joinable())
        return;
    {
        // Set under the lock so that the writer cannot miss it between testing its condition and
        // going to sleep.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

// Called from both threads, and never with m_mutex held, since it locks it itself. The first error
// is kept, because later ones are often only its results.
void CE65_TaggedTextFile::Fail(const QString& error)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_failed)
        m_error = error;
    m_failed = true;
    m_queue.clear();
    m_changed.notify_all();
}

bool CE65_TaggedTextFile::Failed() const
{
    return m_failed.load(std::memory_order_acquire);
}

QString CE65_TaggedTextFile::ErrorString() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

namespace {
// "U+845B U+E0100「葛󠄀」（最初のレコード　入力ファイル：a.csv　ＤＢレコード番号：12）、U+1F1EF U+1F1F5「🇯🇵」":
// each character once, with its code points and the first record that held it, in code point order.
QString CharacterNames(const QHash<QString, CM010101_DBRecord>& characters)
{
    std::vector<std::pair<QList<uint>, CM010101_DBRecord>> points;
    for (auto it = characters.cbegin(); it != characters.cend(); ++it)
        points.emplace_back(it.key().toUcs4(), it.value());
    // A hash has no fixed order; sorting makes the same characters give the same log line.
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QStringList names;
    for (const auto& [character, record] : points) {
        QStringList codes;
        QString text;
        for (const char32_t c : character) {
            // Padded to at least four digits: A5 becomes U+00A5, while 1F1EF keeps its five.
            codes << QStringLiteral("U+%1").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
            text += QString::fromUcs4(&c, 1);
        }
        QString name = codes.join(u' ') + QStringLiteral("「%1」").arg(text);
        if (const CM010101_Order* file = record.GetOwner())
            name += QStringLiteral("（最初のレコード　入力ファイル：%1　ＤＢレコード番号：%2）")
                        .arg(file->GetLabel(), QString::number(record.GetDBRecNum()));
        else if (!record.IsNull())
            name += QStringLiteral("（最初のレコード　サンプルDB）");
        names << name;
    }
    return names.join(QStringLiteral("、"));
}
} // namespace

// Call only after StopWriter, as the writer fills these tables without a lock. For Unicode output
// they are empty and nothing is logged.
void CE65_TaggedTextFile::LogUnmappable()
{
    using Loss = CTextEncoding::ShiftJISLoss;
    const struct {
        Loss::Kind kind;
        const char16_t* what;
    } lines[] = {
        {Loss::kReplaced, u"シフトJISにない文字を「?」で出力しました"},
        {Loss::kReduced, u"シフトJISにない異体字セレクタ・結合文字・表示されない文字を除いて出力しました"},
        {Loss::kChanged, u"シフトJISにない文字を近い文字（空白、濁点・半濁点）で出力しました"},
    };
    for (const auto& line : lines)
        if (!m_losses[line.kind].isEmpty())
            ZWT_LOG(1, QStringLiteral("CE65_TaggedTextFile [WARNING] %1: %2 (%3)")
                           .arg(QString::fromUtf16(line.what), CharacterNames(m_losses[line.kind]), m_path));
}

int CE65_TaggedTextFile::Commit()
{
    if (!m_file.IsOpen())
        return 1;
    if (!Failed())
        Flush(true);
    StopWriter();
    LogUnmappable();
    // Tested again after the join, because the writer may have failed on the last buffers.
    if (Failed()) {
        Discard();
        return 1;
    }
    if (m_file.Commit() != 0) {
        Fail(m_file.ErrorString());
        return 1;
    }
    return 0;
}

void CE65_TaggedTextFile::Discard()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // Dropping the queue first means that StopWriter waits at most for the buffer being
        // written.
        m_queue.clear();
    }
    StopWriter();
    // Only after the join, since the writer may still be using the file. The error text is left in
    // place, so a caller can read it after a failed Commit.
    m_file.Discard();
    m_pending.clear();
    m_marks.clear();
    m_bytes.clear();
}
