#include "platform/IniFile.h"

#include "platform/FileReason.h"
#include "platform/FileWriter.h"

#include <QFile>
#include <QStringList>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// A CR left inside a line (line ends mixed in one file) is no part of a name or value.
bool IsBlank(QChar c) { return c == u' ' || c == u'\t' || c == u'\r'; }

// A pipe would block the open, and a device like /dev/zero never ends its read.
const char16_t kNotRegular[] = u"通常のファイルではありません（名前付きパイプやデバイスなどです）。";

QString TrimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
}

// The line end most LF-ended lines of the text have (LF, CR LF, CR CR LF, ...), the one met first
// where two are as common; CR for a text whose lines end in CR alone.
QString CommonLineEnd(const QString& text)
{
    if (!text.contains(u'\n'))
        return text.contains(u'\r') ? QStringLiteral("\r") : QStringLiteral("\r\n");
    QStringList ends;
    QList<int> counts;
    for (qsizetype lf = text.indexOf(u'\n'); lf >= 0; lf = text.indexOf(u'\n', lf + 1)) {
        qsizetype start = lf;
        while (start > 0 && text[start - 1] == u'\r')
            --start;
        const QString end = text.mid(start, lf + 1 - start);
        const qsizetype k = ends.indexOf(end);
        if (k < 0) {
            ends.append(end);
            counts.append(1);
        } else {
            ++counts[k];
        }
    }
    return ends[std::max_element(counts.begin(), counts.end()) - counts.begin()];
}

QString SectionName(const QString& line)
{
    // Most lines are keys: they are told apart without a copy.
    qsizetype first = 0;
    while (first < line.size() && IsBlank(line[first]))
        ++first;
    if (first == line.size() || line[first] != u'[')
        return {};
    const QString t = TrimBlanks(line);
    if (t.size() < 2 || t.front() != u'[')
        return {};
    const qsizetype close = t.indexOf(u']');
    if (close < 0)
        return {};
    return TrimBlanks(QStringView(t).mid(1, close - 1));
}
} // namespace

int CIniFile::Load(const QString& path, LoadFault* fault)
{
    LoadFault local;
    LoadFault& why = fault ? *fault : local;
    why = LoadFault();
    LoadText(QString());
    // Only a file that is not there reads as empty; one the system does not let us reach is refused.
    if (const int error = CFileReason::ReachError(path); error != 0) {
        why.readError = CFileReason::Text(error);
        return 1;
    }
    // Opened without waiting and looked at as opened, so nothing put in its place meanwhile can block.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        if (error == ENOENT) {
            why.missing = true;
            return 0;
        }
        why.readError = CFileReason::Text(error);
        return 1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        why.readError = QString::fromUtf16(kNotRegular);
        return 1;
    }
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        why.readError = CFileReason::Of(f);
        ::close(fd);
        return 1;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        why.readError = CFileReason::Of(f);
        return 1;
    }
    QString text;
    if (bytes.startsWith("\xFF\xFE")) {
        m_encoding = Encoding::Utf16LE;
        why.decodedAs = CTextEncoding::kUtf16LE;
        // From behind the mark on: a U+FEFF or U+FFFE that begins the text is text.
        why.decode = CTextEncoding::DecodeUtf16(bytes, false, 2, text);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        m_encoding = Encoding::Utf8Bom;
        why.decodedAs = CTextEncoding::kUtf8Bom;
        why.decode = CTextEncoding::Decode(bytes, CTextEncoding::kUtf8Bom, text);
    } else {
        m_encoding = Encoding::Utf8;
        // A big-endian UTF-16 mark is no UTF-8 (its first byte never is), where Decode would take it.
        if (bytes.startsWith("\xFE\xFF"))
            why.decode = {CTextEncoding::Error::InvalidBytes, 0, 1};
        else
            why.decode = CTextEncoding::Decode(bytes, CTextEncoding::kUtf8, text);
    }
    if (!why.decode.ok())
        return 1;
    const qsizetype nul = text.indexOf(QChar(0));
    if (nul >= 0) {
        why.nulLine = CTextEncoding::LineOf(text, nul);
        return 1;
    }
    LoadText(text);
    return 0;
}

void CIniFile::LoadText(const QString& text)
{
    // A Windows text saved twice in text mode ends its lines in CR CR LF; an old one in CR alone.
    // Lines are written back with the end most of them have, so one odd line changes no other.
    m_eol = CommonLineEnd(text);
    m_lines = text.split(m_eol == u"\r" ? u'\r' : u'\n');
    for (QString& line : m_lines) {
        while (line.endsWith(u'\r'))
            line.chop(1);
    }
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

bool CIniFile::ParseKeyLine(const QString& line, QString* key, QString* value)
{
    const QString t = TrimBlanks(line);
    if (t.isEmpty() || t.front() == u';' || t.front() == u'[')
        return false;
    const qsizetype eq = t.indexOf(u'=');
    if (eq <= 0)
        return false;
    *key = TrimBlanks(QStringView(t).left(eq));
    *value = TrimBlanks(QStringView(t).mid(eq + 1));
    return !key->isEmpty();
}

int CIniFile::FindSection(const QString& section) const
{
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = SectionName(m_lines[i]);
        if (!name.isEmpty() && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int CIniFile::SectionEnd(int sectionLine) const
{
    int last = sectionLine;
    QString k, v;
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (!SectionName(m_lines[i]).isEmpty())
            break;
        if (ParseKeyLine(m_lines[i], &k, &v))
            last = i;
    }
    return last + 1;
}

int CIniFile::FindKey(int sectionLine, const QString& key) const
{
    QString k, v;
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (!SectionName(m_lines[i]).isEmpty())
            break;
        if (ParseKeyLine(m_lines[i], &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool CIniFile::HasKey(const QString& section, const QString& key) const
{
    const int s = FindSection(section);
    return s >= 0 && FindKey(s, key) >= 0;
}

QString CIniFile::GetString(const QString& section, const QString& key) const
{
    const int s = FindSection(section);
    if (s < 0)
        return {};
    const int line = FindKey(s, key);
    if (line < 0)
        return {};
    QString k, v;
    ParseKeyLine(m_lines[line], &k, &v);
    return v;
}

void CIniFile::SetString(const QString& section, const QString& key, const QString& value)
{
    QString v = value;
    v.replace(u'\r', u' ').replace(u'\n', u' '); // a value is one line
    int s = FindSection(section);
    if (s < 0) {
        m_lines.append(QStringLiteral("[%1]").arg(section));
        m_lines.append(key + u'=' + v);
        return;
    }
    const int line = FindKey(s, key);
    if (line >= 0) {
        QString k, old;
        ParseKeyLine(m_lines[line], &k, &old);
        m_lines[line] = k + u'=' + v;
        return;
    }
    m_lines.insert(SectionEnd(s), key + u'=' + v);
}

QList<CIniFile::Entry> CIniFile::SectionEntries(const QString& section) const
{
    QList<Entry> entries;
    const int s = FindSection(section);
    if (s < 0)
        return entries;
    QSet<QString> seen;
    QString k, v;
    for (int i = s + 1; i < m_lines.size(); ++i) {
        if (!SectionName(m_lines[i]).isEmpty())
            break;
        if (!ParseKeyLine(m_lines[i], &k, &v))
            continue;
        const QString folded = k.toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            entries.append({k, v, i + 1});
        }
    }
    return entries;
}

QString CIniFile::Text() const
{
    QString out;
    for (const QString& l : m_lines) {
        out += l;
        out += m_eol;
    }
    return out;
}

int CIniFile::Save(const QString& path, QString* error) const
{
    const QString text = Text();
    QByteArray bytes;
    switch (m_encoding) {
    case Encoding::Utf16LE:
        bytes = QByteArray("\xFF\xFE", 2);
        for (QChar c : text) {
            const char16_t u = c.unicode();
            bytes.append(char(u & 0xFF));
            bytes.append(char(u >> 8));
        }
        break;
    case Encoding::Utf8Bom:
        bytes = QByteArray("\xEF\xBB\xBF") + text.toUtf8();
        break;
    case Encoding::Utf8:
        bytes = text.toUtf8();
        break;
    }
    return CFileWriter::WriteWhole(path, bytes, error);
}
