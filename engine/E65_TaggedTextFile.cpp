#include "engine/E65_TaggedTextFile.h"

#include "core/TraceLog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace {
constexpr qsizetype kChunk = 1 << 17; // characters (or bytes) held before a write
} // namespace

CE65_TaggedTextFile::~CE65_TaggedTextFile() { Discard(); }

int CE65_TaggedTextFile::Open(const QString& path, short encoding)
{
    Discard();
    m_path = path;
    m_nEncoding = encoding == kShiftJIS ? kShiftJIS : kUnicode;
    m_failed = false;
    m_error.clear();
    m_unmappable.clear();
    if (path.isEmpty()) {
        m_error = QStringLiteral("ファイル名がありません。");
        return 1;
    }
    // The folder must exist: a missing folder is the user's mistake to see, not ours to make.
    if (!QFileInfo(QFileInfo(path).absolutePath()).isDir()) {
        m_error = QStringLiteral("フォルダが見つかりません。");
        return 1;
    }
    if (m_file.Open(path) != 0) {
        m_error = m_file.ErrorString();
        return 1;
    }
    m_bytes.reserve(kChunk * 2 + 16);
    if (m_nEncoding == kUnicode)
        m_bytes.append("\xFF\xFE", 2);
    return 0;
}

int CE65_TaggedTextFile::Write(QStringView text)
{
    if (!m_file.IsOpen() || m_failed)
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
    return m_failed ? 1 : 0;
}

void CE65_TaggedTextFile::Flush(bool final)
{
    if (!m_file.IsOpen() || m_failed)
        return;
    if (m_nEncoding == kShiftJIS && !m_pending.isEmpty()) {
        // A surrogate pair is never split between two conversions.
        qsizetype take = m_pending.size();
        if (!final && m_pending.back().isHighSurrogate())
            --take;
        QList<char32_t> unmappable;
        m_encoder.Encode(QStringView(m_pending).left(take), m_bytes, &unmappable);
        for (char32_t c : unmappable)
            m_unmappable.insert(c);
        m_pending.remove(0, take);
    }
    if (m_bytes.isEmpty())
        return;
    if (m_file.Write(m_bytes) != 0) {
        m_failed = true;
        m_error = m_file.ErrorString();
    }
    m_bytes.clear();
}

void CE65_TaggedTextFile::LogUnmappable()
{
    if (m_unmappable.isEmpty())
        return;
    QList<char32_t> list(m_unmappable.begin(), m_unmappable.end());
    std::sort(list.begin(), list.end());
    QStringList names;
    for (char32_t c : list)
        names << QStringLiteral("U+%1「%2」")
                     .arg(QString::number(uint(c), 16).toUpper().rightJustified(4, u'0'), QString::fromUcs4(&c, 1));
    ZWT_LOG(1, QStringLiteral("CE65_TaggedTextFile [WARNING] シフトJISにない文字を「?」で出力しました: %1 (%2)")
                   .arg(names.join(QStringLiteral("、")), m_path));
}

int CE65_TaggedTextFile::Commit()
{
    if (!m_file.IsOpen())
        return 1;
    Flush(true);
    LogUnmappable();
    if (m_failed) {
        Discard();
        return 1;
    }
    if (m_file.Commit() != 0) {
        m_error = m_file.ErrorString();
        return 1;
    }
    return 0;
}

void CE65_TaggedTextFile::Discard()
{
    m_file.Discard();
    m_pending.clear();
    m_bytes.clear();
}
