/*
 * Turns free text into a form fit for XML and back, in passes whose order matters. Escaping guards
 * the full-width marks already in the text before it adds its own, then marks the blanks at the
 * ends. Unescaping tells added marks from guarded ones by the "￥" in front, so those guards are
 * dropped last.
 */
#include "core/TagTextEscape.h"

namespace {
constexpr char16_t kYen = u'￥';

bool IsFullWidthMeta(QChar c) { return c == u'＜' || c == u'＞' || c == u'”' || c == u'＆'; }

QString EscapeFullWidth(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        // "￥" is doubled too, so that a literal "￥ｎ" becomes "￥￥ｎ" and is not read back as a line
        // break.
        if (IsFullWidthMeta(c) || c == kYen)
            out += kYen;
        out += c;
    }
    return out;
}

QString EscapeMeta(const QString& text)
{
    QString out;
    out.reserve(text.size() + 8);
    for (qsizetype i = 0; i < text.size(); ++i) {
        switch (text[i].unicode()) {
        case u'<': out += u'＜'; break;
        case u'>': out += u'＞'; break;
        case u'"': out += u'”'; break;
        case u'&': out += u'＆'; break;
        case u'\r':
            out += u"￥ｎ";
            if (i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            break;
        case u'\n': out += u"￥ｎ"; break;
        default: out += text[i];
        }
    }
    return out;
}

QString EscapeEnds(const QString& text)
{
    auto mark = [](QChar c) { return c == u'\t' ? QStringView(u"￥ｔ") : QStringView(u"￥ｓ"); };
    auto blank = [](QChar c) { return c == u'\t' || c == u' '; };
    qsizetype head = 0;
    while (head < text.size() && blank(text[head]))
        ++head;
    qsizetype tail = text.size();
    // Stopping at head keeps a text of blanks alone from being marked twice: head then equals the
    // size and the last loop does nothing.
    while (tail > head && blank(text[tail - 1]))
        --tail;
    QString out;
    out.reserve(text.size() + 2 * (head + text.size() - tail));
    for (qsizetype i = 0; i < head; ++i)
        out += mark(text[i]);
    out += QStringView(text).mid(head, tail - head);
    for (qsizetype i = tail; i < text.size(); ++i)
        out += mark(text[i]);
    return out;
}

QString UnescapeMeta(const QString& text)
{
    QString out;
    out.reserve(text.size());
    int yens = 0;
    for (QChar c : text) {
        // An even run of "￥" directly before a mark is made of doubled pairs, so the mark stands
        // for ASCII; an odd run ends in the mark's own guard. "￥<" was escaped to "￥￥＜" (2,
        // becomes "<"), "￥＜" to "￥￥￥＜" (3, stays).
        if (IsFullWidthMeta(c) && yens % 2 == 0) {
            switch (c.unicode()) {
            case u'＜': out += u'<'; break;
            case u'＞': out += u'>'; break;
            case u'”': out += u'"'; break;
            default: out += u'&';
            }
        } else {
            out += c;
        }
        yens = c == kYen ? yens + 1 : 0;
    }
    return out;
}

// Replaces "￥" + a letter by its meaning; "￥￥" is passed over as a pair.
template <typename Map>
QString UnescapePairs(const QString& text, Map map)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == kYen && i + 1 < text.size()) {
            const QChar next = text[i + 1];
            if (next == kYen) {
                // Both stay, so that the next pass and DropEscapeYen still see the same pairs.
                out += c;
                out += next;
                ++i;
                continue;
            }
            const QString meaning = map(next);
            // A null string from map means "no such escape"; the "￥" is then copied as it is.
            if (!meaning.isNull()) {
                out += meaning;
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

QString DropEscapeYen(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The character after a dropped "￥" is copied without being tested itself, so "￥￥￥＜" gives
        // "￥＜".
        if (text[i] == kYen && i + 1 < text.size() && (IsFullWidthMeta(text[i + 1]) || text[i + 1] == kYen))
            ++i;
        out += text[i];
    }
    return out;
}
} // namespace

// EscapeFullWidth has to run first: after the other two it would put a "￥" before the marks they
// add, and those would come back as literal text.
QString EscapeTagText(const QString& text) { return EscapeEnds(EscapeMeta(EscapeFullWidth(text))); }

QString UnescapeTagText(const QString& text)
{
    QString s = UnescapeMeta(text);
    s = UnescapePairs(s, [](QChar c) { return c == u'ｎ' ? QStringLiteral("\r\n") : QString(); });
    s = UnescapePairs(s, [](QChar c) {
        return c == u'ｔ' ? QStringLiteral("\t") : c == u'ｓ' ? QStringLiteral(" ") : QString();
    });
    return DropEscapeYen(s);
}
