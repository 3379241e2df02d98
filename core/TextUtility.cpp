/*
 * Independent helpers that each return a changed copy and leave their argument alone.
 */
#include "core/TextUtility.h"

QString StripQuotes(const QString& text)
{
    QString s = text;
    // One quote goes from each end at most; a text that is a single quote is empty before the
    // second test.
    if (s.startsWith(QLatin1Char('"')))
        s.remove(0, 1);
    if (s.endsWith(QLatin1Char('"')))
        s.chop(1);
    return s;
}

QString ReplaceNewLineMark(const QString& text)
{
    QString s = text;
    return s.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
}

QString ReplaceLineBreaks(const QString& text, const QString& replacement)
{
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        // A CR takes a following LF with it, so CR LF LF gives two replacements. The replacement
        // is not scanned, so it may hold line breaks itself.
        if (c == QLatin1Char('\r')) {
            out += replacement;
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('\n')) {
            out += replacement;
        } else {
            out += c;
        }
    }
    return out;
}
