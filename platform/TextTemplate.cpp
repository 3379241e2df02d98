/*
 * Fills placeholders by copying the template into a new string, with an index that only moves
 * forward over the template. The three functions share no state, and text that matches no
 * placeholder is copied unchanged. There is no escape form: FillS turns "%%s" with "x" into "%x".
 */
#include "platform/TextTemplate.h"

namespace TextTemplate {

QString FillS(const QString& tpl, const QStringList& args)
{
    QString out;
    out.reserve(tpl.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < tpl.size(); ++i) {
        if (tpl[i] == u'%' && i + 1 < tpl.size() && tpl[i + 1] == u's') {
            if (next < args.size())
                out += args[next];
            ++next;
            ++i;
        } else {
            out += tpl[i];
        }
    }
    return out;
}

QString FillD(const QString& tpl, long long number)
{
    QString out;
    out.reserve(tpl.size() + 8);
    for (qsizetype i = 0; i < tpl.size(); ++i) {
        if (tpl[i] == u'%') {
            qsizetype j = i + 1;
            bool zero = false;
            if (j < tpl.size() && tpl[j] == u'0') {
                zero = true;
                ++j;
            }
            int width = 0;
            // Only ASCII digits count, and reading stops once the width has three digits, so it
            // stays below 1000. "%03d" with 7 gives "007"; "%1234d" meets a digit where the "d"
            // should be and is copied as text.
            while (j < tpl.size() && tpl[j].isDigit() && tpl[j].unicode() < 128 && width < 100)
                width = width * 10 + (tpl[j++].unicode() - u'0');
            if (j < tpl.size() && tpl[j] == u'd') {
                out += QStringLiteral("%1").arg(number, width, 10, QChar(zero ? u'0' : u' '));
                i = j;
                continue;
            }
        }
        out += tpl[i];
    }
    return out;
}

QString ReplaceTokens(const QString& text, const QList<QPair<QString, QString>>& tokens)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        bool hit = false;
        // The first token in list order that fits wins, so a token that begins with another must
        // stand before it. An empty token would match without moving i on, and the loop would not
        // end.
        for (const auto& [token, value] : tokens) {
            if (!token.isEmpty() && QStringView(text).mid(i).startsWith(token)) {
                out += value;
                i += token.size();
                hit = true;
                break;
            }
        }
        if (!hit)
            out += text[i++];
    }
    return out;
}

} // namespace TextTemplate
