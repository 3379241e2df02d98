#pragma once
// The cases of Unicode's own GraphemeBreakTest.txt (Debian's unicode-data): each line a text and
// where its characters end, as Unicode's rules part it.
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

struct CGraphemeBreakCase {
    int line = 0;
    QString text;
    QList<qsizetype> ends; // in UTF-16 units, the text's end last
};

inline constexpr const char* kGraphemeBreakTestFile = "/usr/share/unicode/auxiliary/GraphemeBreakTest.txt";

// The file's cases; empty when it cannot be read (unicode-data not installed).
inline QList<CGraphemeBreakCase> ReadGraphemeBreakCases()
{
    QList<CGraphemeBreakCase> cases;
    QFile file(QString::fromLatin1(kGraphemeBreakTestFile));
    if (!file.open(QIODevice::ReadOnly))
        return cases;
    int number = 0;
    while (!file.atEnd()) {
        ++number;
        const QString line = QString::fromUtf8(file.readLine());
        const QString rule = line.left(line.indexOf(u'#')).trimmed();
        if (rule.isEmpty())
            continue;
        CGraphemeBreakCase c;
        c.line = number;
        const QStringList tokens = rule.split(u' ', Qt::SkipEmptyParts);
        for (qsizetype i = 0; i < tokens.size(); ++i) {
            const QString& token = tokens[i];
            if (token == u"÷") {
                if (i > 0)
                    c.ends.append(c.text.size());
            } else if (token != u"×") {
                const char32_t codePoint = token.toUInt(nullptr, 16);
                if (QChar::requiresSurrogates(codePoint))
                    c.text += QString::fromUcs4(&codePoint, 1);
                else
                    c.text += QChar(char16_t(codePoint)); // a lone surrogate as itself
            }
        }
        cases.append(c);
    }
    return cases;
}
