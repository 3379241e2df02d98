#pragma once
// The rows of a table's text as a spreadsheet reads them: CR LF, a lone CR and a lone LF each end
// a row; with `quotes` (comma-separated text) not inside a double-quoted cell. A last row without
// its line end counts too.
#include <QString>
#include <QStringList>

inline QStringList SpreadsheetRows(const QString& text, bool quotes)
{
    QStringList rows;
    QString row;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quotes && c == u'"')
            quoted = !quoted; // a doubled quote inside a cell turns it off and on again
        if (quoted || (c != u'\r' && c != u'\n')) {
            row += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        rows.append(row);
        row.clear();
    }
    if (!row.isEmpty())
        rows.append(row);
    return rows;
}
