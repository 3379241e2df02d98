/*
 * Converts a document to bytes and back, and moves those bytes to and from a file. Load hands the
 * file's bytes to Parse, and Save writes what Serialize makes. Parse walks the bytes with one
 * cursor that ReadLine and ReadBlock advance only when they succeed. Names and texts are stored
 * behind their byte counts, so they may hold line breaks or words such as END. Failures of the
 * public methods go through Fail, which keeps the reason for ErrorString.
 */
#include "platform/PtkDocument.h"

#include "platform/FileWriter.h"
#include "platform/TextEncoding.h"

#include <QStringDecoder>

namespace {
constexpr char kMagic[] = "PTK7 DOCUMENT 1";

// Reads one "\n"-terminated line from pos; false when no line end follows.
bool ReadLine(const QByteArray& bytes, qsizetype& pos, QByteArray& line)
{
    const qsizetype end = bytes.indexOf('\n', pos);
    if (end < 0)
        return false;
    line = bytes.mid(pos, end - pos);
    pos = end + 1;
    return true;
}

bool ParseCount(const QByteArray& text, qsizetype& out)
{
    // Twelve digits at most keep toLongLong below from overflowing.
    if (text.isEmpty() || text.size() > 12)
        return false;
    // Checked by hand because toLongLong would also take a sign or surrounding blanks.
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    out = text.toLongLong();
    return true;
}

// Strict UTF-8: an invalid sequence makes the document unreadable instead of silently changed.
bool DecodeUtf8(const QByteArray& bytes, QString& out)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder.decode(bytes);
    return !decoder.hasError();
}

bool ParsePage(const QList<QByteArray>& parts, CPtkDocument::Page& page)
{
    qsizetype width = 0, height = 0;
    // The part count comes first because the indexing relies on it. Five digits (at most 99999)
    // keep the casts to int exact; SetPage checks the real range.
    if (parts.size() != 4 || parts[1].size() > 5 || parts[2].size() > 5 || !ParseCount(parts[1], width)
        || !ParseCount(parts[2], height) || (parts[3] != "0" && parts[3] != "1"))
        return false;
    page = {int(width), int(height), parts[3] == "1"};
    return true;
}

// Takes `size` bytes and the "\n" after them.
bool ReadBlock(const QByteArray& bytes, qsizetype& pos, qsizetype size, QString& out)
{
    // The 1 reserves the closing line end. With 10 bytes and pos 4 the largest size is 5, its line
    // end at index 9. Testing by subtraction first keeps at() within the bytes.
    if (size > bytes.size() - pos - 1 || bytes.at(pos + size) != '\n')
        return false;
    if (!DecodeUtf8(bytes.mid(pos, size), out))
        return false;
    pos += size + 1;
    return true;
}
} // namespace

// Const so that Save can report too, which is why m_error is mutable.
int CPtkDocument::Fail(const QString& why) const
{
    m_error = why;
    return 1;
}

int CPtkDocument::Load(const QString& path)
{
    m_readReason.clear();
    QByteArray bytes;
    if (!CTextEncoding::ReadFileBytes(path, bytes, &m_readReason))
        return Fail(QStringLiteral("the document cannot be read: %1 (%2)").arg(path, m_readReason));
    // The message is built from Parse's reason before Fail overwrites m_error with it.
    if (Parse(bytes) != 0)
        return Fail(QStringLiteral("not a layout document: %1 (%2)").arg(path, m_error));
    return 0;
}

int CPtkDocument::Parse(const QByteArray& bytes)
{
    // The old content goes before the first check, so a failed Parse does not bring it back.
    m_sections.clear();
    m_bTemplate = false;
    m_page = Page();
    qsizetype pos = 0;
    QByteArray line;
    if (!ReadLine(bytes, pos, line) || line != kMagic)
        return Fail(QStringLiteral("no document header"));
    if (!ReadLine(bytes, pos, line) || (line != "TEMPLATE 0" && line != "TEMPLATE 1"))
        return Fail(QStringLiteral("no TEMPLATE line"));
    m_bTemplate = line.endsWith('1');
    // `first` holds for one pass only, so a second PAGE line, or one after a section, falls
    // through to the SECTION check and is refused.
    for (bool first = true;; first = false) {
        if (!ReadLine(bytes, pos, line))
            return Fail(QStringLiteral("the document ends without END"));
        if (line == "END")
            break;
        const QList<QByteArray> parts = line.split(' ');
        if (first && parts[0] == "PAGE") { // "PAGE <width mm> <height mm> <spreads 0|1>", optional
            Page page;
            if (!ParsePage(parts, page) || SetPage(page) != 0)
                return Fail(QStringLiteral("a malformed PAGE line"));
            continue;
        }
        qsizetype nameSize = 0, textSize = 0;
        if (parts.size() != 3 || parts[0] != "SECTION" || !ParseCount(parts[1], nameSize)
            || !ParseCount(parts[2], textSize))
            return Fail(QStringLiteral("a malformed SECTION line"));
        Section s;
        // The name's block moves pos to the start of the text. "SECTION 1 3" followed by "A", "x"
        // and "y" on lines of their own gives the name "A" and the two-line text "x", "y".
        if (!ReadBlock(bytes, pos, nameSize, s.name) || !ReadBlock(bytes, pos, textSize, s.text))
            return Fail(QStringLiteral("a section is cut short or not UTF-8"));
        // AddSection keeps the same rule, so FindSection has at most one match.
        if (s.name.isEmpty() || FindSection(s.name) >= 0)
            return Fail(QStringLiteral("an empty or repeated section name"));
        m_sections.append(s);
    }
    if (pos != bytes.size())
        return Fail(QStringLiteral("data after END"));
    return 0;
}

QByteArray CPtkDocument::Serialize() const
{
    QByteArray out(kMagic);
    out += '\n';
    out += m_bTemplate ? "TEMPLATE 1\n" : "TEMPLATE 0\n";
    // Must stay ahead of the sections, since Parse accepts PAGE only directly after TEMPLATE.
    if (HasPage())
        out += "PAGE " + QByteArray::number(m_page.widthMm) + ' ' + QByteArray::number(m_page.heightMm) + ' '
               + (m_page.spreads ? '1' : '0') + '\n';
    for (const Section& s : m_sections) {
        // Encoded before the header is written because the counts are UTF-8 bytes, not characters:
        // "é" counts as 2.
        const QByteArray name = s.name.toUtf8();
        const QByteArray text = s.text.toUtf8();
        out += "SECTION " + QByteArray::number(name.size()) + ' ' + QByteArray::number(text.size()) + '\n';
        out += name + '\n' + text + '\n';
    }
    out += "END\n";
    return out;
}

int CPtkDocument::Save(const QString& path) const
{
    m_writeReason.clear();
    if (CFileWriter::WriteWhole(path, Serialize(), &m_writeReason) != 0)
        return Fail(QStringLiteral("the document cannot be written: %1 (%2)").arg(path, m_writeReason));
    return 0;
}

int CPtkDocument::SetPage(const Page& page)
{
    // Both sides are checked before the assignment, so a refused page leaves the current one in
    // place.
    for (const int side : {page.widthMm, page.heightMm})
        if (side < kMinPageMm || side > kMaxPageMm)
            return Fail(QStringLiteral("a page side of %1 mm, outside %2 to %3 mm").arg(side).arg(kMinPageMm).arg(kMaxPageMm));
    m_page = page;
    return 0;
}

QStringList CPtkDocument::SectionNames() const
{
    QStringList names;
    names.reserve(m_sections.size());
    for (const Section& s : m_sections)
        names.append(s.name);
    return names;
}

qsizetype CPtkDocument::FindSection(const QString& name) const
{
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].name == name)
            return i;
    return -1;
}

int CPtkDocument::AddSection(const QString& name, const QString& text)
{
    if (name.isEmpty() || FindSection(name) >= 0)
        return Fail(QStringLiteral("an empty or repeated section name: %1").arg(name));
    m_sections.append({name, text});
    return 0;
}
