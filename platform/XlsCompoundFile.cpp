/*
 * Reads named streams from a compound file held in memory, and builds a new file around a single
 * stream. Load checks the header, joins the allocation table and then reads the directory from it.
 * ReadStream looks a name up in that directory and follows the stream's chain of sectors, through
 * the main table or, for a short stream, through a second table that is loaded at the first need.
 * OneStreamFile is independent of a loaded file and lays out its result so that this second table
 * is not needed.
 */
#include "platform/XlsCompoundFile.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace {
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr qint64 kEntrySize = 128;

quint16 Le16(const char* p) { return qFromLittleEndian<quint16>(p); }
quint32 Le32(const char* p) { return qFromLittleEndian<quint32>(p); }

// A directory entry without siblings: its name, type (5 root, 2 stream), child, first sector, size.
void PutEntry(char* e, const QString& name, quint8 type, quint32 child, quint32 start, quint64 size)
{
    for (qsizetype i = 0; i < name.size(); ++i)
        qToLittleEndian<quint16>(name[i].unicode(), e + 2 * i);
    // The length is in bytes and counts a closing zero, which the zero-filled buffer already
    // holds: "Root Entry" has 10 characters and gives 22.
    qToLittleEndian<quint16>(quint16(name.isEmpty() ? 0 : 2 * (name.size() + 1)), e + 64);
    e[66] = char(type);
    e[67] = 1; // black
    qToLittleEndian<quint32>(kNoEntry, e + 68);
    qToLittleEndian<quint32>(kNoEntry, e + 72);
    qToLittleEndian<quint32>(child, e + 76);
    qToLittleEndian<quint32>(start, e + 116);
    qToLittleEndian<quint64>(size, e + 120);
}
} // namespace

int CXlsCompoundFile::Load(const QByteArray& bytes)
{
    *this = CXlsCompoundFile();
    // Only the address is kept, so the caller's array must live and stay unchanged until the last
    // ReadStream.
    m_bytes = &bytes;
    const QByteArray magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    if (bytes.size() < 512 || !bytes.startsWith(magic))
        return Fail(QStringLiteral("not a compound file"));
    const char* d = bytes.constData();
    const quint16 shift = Le16(d + 30);
    if ((shift != 9 && shift != 12) || Le16(d + 32) != 6)
        return Fail(QStringLiteral("the compound file has sectors of an unknown size"));
    // A shift of 9 gives 512-byte sectors, 12 gives 4096. The 6 required above stands for short
    // sectors of 64 bytes.
    m_sectorSize = qint64(1) << shift;
    m_miniCutoff = Le32(d + 56);
    // Rounded up, so a cut-off last sector counts, less one for the header: 1300 bytes with
    // 512-byte sectors give 2. As the header takes the first place, sector s starts at (s + 1) *
    // m_sectorSize throughout.
    const qint64 sectorsInFile = (bytes.size() + m_sectorSize - 1) / m_sectorSize - 1;

    // The allocation table's own sectors: 109 in the header, the rest in a chain of sectors whose
    // last entry points to the next one.
    const quint32 fatCount = Le32(d + 44);
    if (fatCount == 0 || fatCount > quint64(sectorsInFile))
        return Fail(QStringLiteral("the compound file's allocation table has %1 sectors").arg(fatCount));
    QVector<quint32> fatSectors;
    for (int i = 0; i < 109 && quint32(fatSectors.size()) < fatCount; ++i)
        fatSectors << Le32(d + 76 + 4 * i);
    const qint64 perSector = m_sectorSize / 4;
    quint32 next = Le32(d + 68);
    // A 512-byte sector gives up to 127 table sectors, and its last four bytes give the next link.
    // The sum for the offset is done in 64 bits, so a special value such as 0xFFFFFFFF does not
    // wrap to 0.
    for (qint64 guard = 0; quint32(fatSectors.size()) < fatCount; ++guard) {
        const qint64 offset = (qint64(next) + 1) * m_sectorSize;
        if (guard > sectorsInFile || next >= quint32(sectorsInFile) || offset + m_sectorSize > bytes.size())
            return Fail(QStringLiteral("the compound file's allocation table is incomplete"));
        for (qint64 i = 0; i + 1 < perSector && quint32(fatSectors.size()) < fatCount; ++i)
            fatSectors << Le32(d + offset + 4 * i);
        next = Le32(d + offset + m_sectorSize - 4);
    }
    // The sectors must be joined in the listed order, since m_fat[s] is then the sector that
    // follows s.
    for (const quint32 s : std::as_const(fatSectors)) {
        const qint64 offset = (qint64(s) + 1) * m_sectorSize;
        if (s >= quint32(sectorsInFile) || offset + m_sectorSize > bytes.size())
            return Fail(QStringLiteral("an allocation-table sector lies outside the compound file"));
        for (qint64 i = 0; i < perSector; ++i)
            m_fat << Le32(d + offset + 4 * i);
    }
    return ReadDirectory();
}

// Collects the sectors from `start` on, stopping at `limit` even where the chain goes on. A chain
// that ends early still gives true, so callers that need a certain length compare the size of
// `out` themselves. With limit 0 the start is not looked at, which lets an empty stream pass.
bool CXlsCompoundFile::Chain(const QVector<quint32>& table, quint32 start, qsizetype limit,
                             QVector<quint32>* out) const
{
    out->clear();
    QVector<bool> seen(table.size(), false);
    for (quint32 s = start; s != kEndOfChain && out->size() < limit;) {
        // A special value or a number past the table ends the chain wrongly; a sector met twice
        // is a loop.
        if (s >= quint32(table.size()) || seen[s])
            return false;
        seen[s] = true;
        out->append(s);
        s = table[s];
    }
    return true;
}

int CXlsCompoundFile::ReadChain(quint32 start, quint64 size, QByteArray* out)
{
    QVector<quint32> chain;
    const quint64 needed = (size + quint64(m_sectorSize) - 1) / quint64(m_sectorSize);
    if (needed > quint64(m_fat.size()) || !Chain(m_fat, start, qsizetype(needed), &chain)
        || quint64(chain.size()) < needed)
        return Fail(QStringLiteral("a stream's sector chain is broken"));
    out->clear();
    out->reserve(qsizetype(size));
    for (const quint32 s : std::as_const(chain)) {
        const qint64 offset = (qint64(s) + 1) * m_sectorSize;
        // The last sector gives only what is left: 1000 bytes in 512-byte sectors are read as 512
        // and 488. Only these bytes must be present, so the file may end inside that sector.
        const qint64 take = std::min<qint64>(m_sectorSize, qint64(size) - out->size());
        if (offset + take > m_bytes->size())
            return Fail(QStringLiteral("a stream's sector lies outside the compound file"));
        out->append(m_bytes->constData() + offset, take);
    }
    return 0;
}

int CXlsCompoundFile::ReadDirectory()
{
    const char* d = m_bytes->constData();
    QVector<quint32> chain;
    // The directory's length is taken from its chain: it is walked once to count the sectors, with
    // the table's size as limit, and ReadChain then reads that many.
    if (!Chain(m_fat, Le32(d + 48), m_fat.size(), &chain) || chain.isEmpty())
        return Fail(QStringLiteral("the compound file's directory chain is broken"));
    QByteArray directory;
    if (ReadChain(Le32(d + 48), quint64(chain.size()) * quint64(m_sectorSize), &directory) != 0)
        return 1;
    const bool version3 = Le16(d + 26) == 3;
    for (qint64 at = 0; at + kEntrySize <= directory.size(); at += kEntrySize) {
        const char* e = directory.constData() + at;
        Entry entry;
        const quint16 nameBytes = Le16(e + 64);
        if (nameBytes > 64 || nameBytes % 2 != 0)
            return Fail(QStringLiteral("a directory entry's name is %1 bytes long").arg(nameBytes));
        // The stored length includes the closing zero, so 22 bytes are 10 characters. An unused
        // entry has length 0; without the max the count would be -1, which makes fromUtf16 read on
        // to the next zero.
        entry.name = QString::fromUtf16(reinterpret_cast<const char16_t*>(e), std::max(0, nameBytes / 2 - 1));
        entry.type = quint8(e[66]);
        entry.left = Le32(e + 68);
        entry.right = Le32(e + 72);
        entry.child = Le32(e + 76);
        entry.start = Le32(e + 116);
        entry.size = qFromLittleEndian<quint64>(e + 120);
        if (version3)
            entry.size &= 0xFFFFFFFFu;
        m_entries << entry;
    }
    // ReadStream relies on entry 0 being the root: its child starts the search, and its own chain
    // holds the short streams.
    if (m_entries.isEmpty() || m_entries[0].type != 5)
        return Fail(QStringLiteral("the compound file has no root entry"));
    return 0;
}

int CXlsCompoundFile::ReadStream(const QString& name, QByteArray* out)
{
    m_error.clear();
    if (m_entries.isEmpty())
        return Fail(QStringLiteral("not a compound file"));
    // The root's children form a tree through their left and right links.
    const Entry* found = nullptr;
    QVector<quint32> pending = {m_entries[0].child};
    for (qsizetype visits = 0; !pending.isEmpty() && !found; ++visits) {
        const quint32 i = pending.takeLast();
        if (i == kNoEntry)
            continue;
        if (i >= quint32(m_entries.size()) || visits > m_entries.size())
            return Fail(QStringLiteral("the compound file's directory tree is broken"));
        const Entry& e = m_entries[i];
        if (e.type == 2 && e.name.compare(name, Qt::CaseInsensitive) == 0)
            found = &e;
        // Both sibling links are followed, so the search does not depend on how the names are
        // sorted. An entry's child is not followed: a stream inside a sub-storage is not found.
        pending << e.left << e.right;
    }
    // The comma drops the value of Fail and returns 2 for a name that is not there.
    if (!found)
        return Fail(QStringLiteral("the compound file has no stream \"%1\"").arg(name)), 2;
    if (found->size >= m_miniCutoff)
        return ReadChain(found->start, found->size, out);

    // A short stream: 64-byte sectors inside the root entry's container, chained by their own table.
    if (!m_miniLoaded) {
        const char* d = m_bytes->constData();
        QByteArray table;
        // The header holds the table's length in sectors. The table is parsed only after both
        // reads succeed, so a failure leaves m_miniFat empty and the next call tries again.
        const quint64 tableBytes = quint64(Le32(d + 64)) * quint64(m_sectorSize);
        if (tableBytes > quint64(m_bytes->size()) || ReadChain(Le32(d + 60), tableBytes, &table) != 0
            || ReadChain(m_entries[0].start, std::min<quint64>(m_entries[0].size, m_bytes->size()), &m_miniStream) != 0)
            return Fail(QStringLiteral("the compound file's short streams cannot be read"));
        for (qsizetype i = 0; i + 4 <= table.size(); i += 4)
            m_miniFat << Le32(table.constData() + i);
        m_miniLoaded = true;
    }
    QVector<quint32> chain;
    const quint64 needed = (found->size + quint64(m_miniSectorSize) - 1) / quint64(m_miniSectorSize);
    if (!Chain(m_miniFat, found->start, qsizetype(needed), &chain) || quint64(chain.size()) < needed)
        return Fail(QStringLiteral("a short stream's sector chain is broken"));
    out->clear();
    for (const quint32 s : std::as_const(chain)) {
        // No sector is added for a header here, as the container starts with short sector 0. A
        // stream of 100 bytes takes two of them, 64 bytes and 36.
        const qint64 offset = qint64(s) * m_miniSectorSize;
        const qint64 take = std::min<qint64>(m_miniSectorSize, qint64(found->size) - out->size());
        if (offset + take > m_miniStream.size())
            return Fail(QStringLiteral("a short stream's sector lies outside its container"));
        out->append(m_miniStream.constData() + offset, take);
    }
    return 0;
}

QByteArray CXlsCompoundFile::OneStreamFile(const QString& name, const QByteArray& stream)
{
    constexpr qint64 kSector = 4096;
    constexpr qint64 kPerSector = kSector / 4;
    constexpr quint32 kFree = 0xFFFFFFFF, kFatSector = 0xFFFFFFFD;
    // Padded with zeros to at least the 4096 of the header's cutoff, so that readers look for it
    // in ordinary sectors. The entry records the padded size: a stream of 100 bytes reads back as
    // 4096.
    const qint64 size = std::max<qint64>(stream.size(), 4096);
    const qint64 data = (size + kSector - 1) / kSector;
    // One of the 1024 places in each table sector pays for that sector itself, which leaves 1023
    // for the data and the directory. With 1022 data sectors one table sector is enough; with 1023
    // it takes two.
    const qint64 fat = (data + 1 + kPerSector - 2) / (kPerSector - 1); // the table's own sectors count too
    // The header has room for 109 table sectors and no further chain is written; 31 characters and
    // the closing zero fill the 64 bytes of a name. Beyond either limit the result is empty.
    if (fat > 109 || name.size() > 31)
        return {};
    // The header (version 4), the table's sectors 0 .. fat-1, the stream's, then the directory's.
    QByteArray file((1 + fat + data + 1) * kSector, '\0');
    char* d = file.data();
    std::memcpy(d, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    const quint16 head[] = {0x3E, 4, 0xFFFE, 12, 6};
    for (int i = 0; i < 5; ++i)
        qToLittleEndian<quint16>(head[i], d + 24 + 2 * i);
    // These go to offset 40 onwards, where Load finds the table's sector count at 44, the
    // directory's first sector at 48 and the cutoff at 56.
    const quint32 fields[] = {1, quint32(fat), quint32(fat + data), 0, 4096, kEndOfChain, 0, kEndOfChain, 0};
    for (int i = 0; i < 9; ++i)
        qToLittleEndian<quint32>(fields[i], d + 40 + 4 * i);
    for (int i = 0; i < 109; ++i)
        qToLittleEndian<quint32>(i < fat ? quint32(i) : kFree, d + 76 + 4 * i);
    for (qint64 i = 0; i < fat * kPerSector; ++i) {
        // For 10000 bytes there are 3 data sectors: sector 0 is the table, 1 leads to 2, 2 to 3, 3
        // ends the stream, and 4, the directory, is a chain of one.
        quint32 next = i < fat ? kFatSector : i == fat + data ? kEndOfChain : kFree;
        if (i >= fat && i < fat + data)
            next = i + 1 < fat + data ? quint32(i + 1) : kEndOfChain;
        qToLittleEndian<quint32>(next, d + kSector + 4 * i);
    }
    std::memcpy(d + (1 + fat) * kSector, stream.constData(), size_t(stream.size()));
    char* directory = d + (1 + fat + data) * kSector;
    PutEntry(directory, QStringLiteral("Root Entry"), 5, 1, kEndOfChain, 0);
    PutEntry(directory + kEntrySize, name, 2, kNoEntry, quint32(fat), quint64(size));
    // The 30 unused entries need their links set to "none", because a zero left there would point
    // to entry 0.
    for (qint64 at = 2 * kEntrySize; at < kSector; at += kEntrySize)
        PutEntry(directory + at, QString(), 0, kNoEntry, 0, 0);
    return file;
}
