/*
 * Parses the table's lines of id, tab and text once, on the first query, and answers later ones
 * from memory. The queries go through T(), whose static Table is built by one thread while others
 * wait and is const afterwards.
 */
#include "core/StringTable.h"

#include <QHash>
#include <QList>
#include <QStringList>

extern const char kZwtStringTableData[];

namespace {
QString Unescape(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // An escape is consumed as a pair, so a doubled backslash before "n" yields a backslash
        // and "n", not a line break. Unknown escapes and a final backslash stay as they are.
        if (s[i] == u'\\' && i + 1 < s.size()) {
            const QChar n = s[i + 1];
            if (n == u'r') { out += u'\r'; ++i; continue; }
            if (n == u'n') { out += u'\n'; ++i; continue; }
            if (n == u't') { out += u'\t'; ++i; continue; }
            if (n == u'\\') { out += u'\\'; ++i; continue; }
        }
        out += s[i];
    }
    return out;
}

struct Table {
    QHash<int, QString> texts;
    QList<int> conflicts;
    Table()
    {
        const QStringList lines = QString::fromUtf8(kZwtStringTableData).split(u'\n');
        for (QString line : lines) {
            if (line.endsWith(u'\r'))
                line.chop(1);
            if (line.isEmpty() || line.startsWith(u'#'))
                continue;
            const qsizetype tab = line.indexOf(u'\t');
            bool ok = false;
            // With no tab, or no number before it, ok stays false and the line is skipped.
            const int id = tab > 0 ? line.left(tab).trimmed().toInt(&ok) : 0;
            if (!ok)
                continue;
            const QString text = Unescape(line.mid(tab + 1));
            // The first text of an id wins; a later, different one only records the id as a
            // conflict.
            auto it = texts.find(id);
            if (it == texts.end())
                texts.insert(id, text);
            else if (*it != text)
                conflicts.append(id);
        }
    }
};

const Table& T()
{
    static const Table table;
    return table;
}
} // namespace

QString CStringTable::Load(int id) { return T().texts.value(id); }
bool CStringTable::Has(int id) { return T().texts.contains(id); }
QList<QString> CStringTable::Texts() { return T().texts.values(); }
QList<int> CStringTable::Conflicts() { return T().conflicts; }
