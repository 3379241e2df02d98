#include "engine/E65_TaggedTextFile.h"

#include "core/TraceLog.h"
#include "platform/Graphemes.h"
#include "platform/ResolvedPath.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace {
constexpr qsizetype kChunk = 1 << 17; // characters (or bytes) handed over at a time
constexpr size_t kQueued = 4;         // buffers waiting for the writer at most
} // namespace

CE65_TaggedTextFile::~CE65_TaggedTextFile() { Discard(); }

int CE65_TaggedTextFile::Open(const QString& path, short encoding)
{
    Discard();
    m_path = path;
    m_nEncoding = encoding == kShiftJIS ? kShiftJIS : kUnicode;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_failed = false;
        m_error.clear();
    }
    m_replaced.clear();
    m_reduced.clear();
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
        m_closing = false;
    }
    if (m_nEncoding == kUnicode) {
        m_bytes.reserve(kChunk * 2 + 2048);
        m_bytes.append("\xFF\xFE", 2);
    } else {
        m_pending.reserve(kChunk + 1024);
    }
    m_writer = std::thread([this] { WriterLoop(); });
    return 0;
}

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
        if (take == 0)
            take = m_pending.size() - (m_pending.back().isHighSurrogate() ? 1 : 0);
        QString rest = m_pending.mid(take);
        m_pending.resize(take);
        Hand({std::move(m_pending), QByteArray()});
        m_pending = QString();
        if (!final)
            m_pending.reserve(kChunk + 1024); // filled again without growing step by step
        m_pending += rest;
    }
    if (!m_bytes.isEmpty()) {
        Hand({QString(), std::move(m_bytes)});
        m_bytes = QByteArray();
        if (!final)
            m_bytes.reserve(kChunk * 2 + 2048);
    }
}

void CE65_TaggedTextFile::Hand(Chunk chunk)
{
    std::unique_lock<std::mutex> lock(m_mutex);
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
            m_changed.wait(lock, [&] { return !m_queue.empty() || m_closing; });
            if (m_queue.empty())
                return;
            chunk = std::move(m_queue.front());
            m_queue.pop_front();
            m_changed.notify_all();
        }
        if (!chunk.text.isEmpty()) {
            bytes.clear();
            losses = {};
            m_encoder.Encode(chunk.text, bytes, &losses);
            for (const QString& character : losses.replaced)
                m_replaced.insert(character);
            for (const QString& character : losses.reduced)
                m_reduced.insert(character);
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
    if (!m_writer.joinable())
        return;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closing = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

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
// "U+845B U+E0100「葛󠄀」、U+1F1EF U+1F1F5「🇯🇵」": each character once, with its code points, in code
// point order.
QString CharacterNames(const QSet<QString>& characters)
{
    QList<QList<uint>> points;
    for (const QString& character : characters)
        points.append(character.toUcs4());
    std::sort(points.begin(), points.end());
    QStringList names;
    for (const QList<uint>& character : points) {
        QStringList codes;
        QString text;
        for (const char32_t c : character) {
            codes << QStringLiteral("U+%1").arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'));
            text += QString::fromUcs4(&c, 1);
        }
        names << codes.join(u' ') + QStringLiteral("「%1」").arg(text);
    }
    return names.join(QStringLiteral("、"));
}
} // namespace

void CE65_TaggedTextFile::LogUnmappable()
{
    if (!m_replaced.isEmpty())
        ZWT_LOG(1, QStringLiteral("CE65_TaggedTextFile [WARNING] シフトJISにない文字を「?」で出力しました: %1 (%2)")
                       .arg(CharacterNames(m_replaced), m_path));
    if (!m_reduced.isEmpty())
        ZWT_LOG(1, QStringLiteral("CE65_TaggedTextFile [WARNING] シフトJISにない異体字セレクタ・結合文字を除いて出力しました: %1 (%2)")
                       .arg(CharacterNames(m_reduced), m_path));
}

int CE65_TaggedTextFile::Commit()
{
    if (!m_file.IsOpen())
        return 1;
    if (!Failed())
        Flush(true);
    StopWriter();
    LogUnmappable();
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
        m_queue.clear();
    }
    StopWriter();
    m_file.Discard();
    m_pending.clear();
    m_bytes.clear();
}
