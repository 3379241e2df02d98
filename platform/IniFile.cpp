#include "platform/IniFile.h"

#include "platform/FileReason.h"
#include "platform/FileWriter.h"

#include <QFile>
#include <QSet>

namespace {
bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

QString TrimBlanks(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && IsBlank(s[b]))
        ++b;
    while (e > b && IsBlank(s[e - 1]))
        --e;
    return s.mid(b, e - b).toString();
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
    QFile f(path);
    // Only a file that is not there reads as empty; one the system does not let us reach is refused.
    if (const int error = CFileReason::ReachError(path); error != 0) {
        why.readError = CFileReason::Text(error);
        return 1;
    }
    if (!f.exists())
        return 0;
    if (!f.open(QIODevice::ReadOnly)) {
        why.readError = CFileReason::Of(f);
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
    m_eol = text.contains(u"\r\n") || !text.contains(u'\n') ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    m_lines = t.split(u'\n');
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
