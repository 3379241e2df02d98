/*
 * Splits text into characters and tags, joins them again and filters tags out. NextItem alone
 * decides where an item ends; Parse copies each span into an item, and Join and RemoveTags work on
 * such lists. No unit is dropped or changed in parsing, which is what lets Join restore malformed
 * text.
 */
#include "platform/TaggedTextConverter.h"

namespace {
bool StartsTag(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || u == u'/';
}
} // namespace

CTaggedTextConverter::Span CTaggedTextConverter::NextItem(QStringView text, qsizetype pos)
{
    const qsizetype size = text.size();
    const QChar c = text[pos];
    if (c == u'<' && pos + 1 < size && StartsTag(text[pos + 1])) {
        bool quoted = false;
        for (qsizetype i = pos + 1; i < size; ++i) {
            // A quote without a partner hides every later closing bracket, so the tag then runs to
            // the end of the text.
            if (text[i] == u'"')
                quoted = !quoted;
            else if (text[i] == u'>' && !quoted)
                return {i + 1, CTaggedItem::Kind::Tag};
        }
        return {size, CTaggedItem::Kind::OpenTag};
    }
    if (c.isHighSurrogate() && pos + 1 < size && text[pos + 1].isLowSurrogate())
        return {pos + 2, CTaggedItem::Kind::Character};
    return {pos + 1, CTaggedItem::Kind::Character};
}

QList<CTaggedItem> CTaggedTextConverter::Parse(QStringView text)
{
    QList<CTaggedItem> items;
    // An upper bound, as each item takes at least one unit.
    items.reserve(text.size());
    for (qsizetype pos = 0; pos < text.size();) {
        const Span span = NextItem(text, pos);
        if (span.kind != CTaggedItem::Kind::Character) {
            items.append(CTaggedItem::Tag(text.sliced(pos, span.end - pos), span.kind == CTaggedItem::Kind::Tag));
        } else if (span.end - pos == 2) {
            items.append(CTaggedItem::Character(QChar::surrogateToUcs4(text[pos], text[pos + 1])));
        } else {
            items.append(CTaggedItem::Character(text[pos].unicode()));
        }
        // The end is always beyond pos, so the loop finishes.
        pos = span.end;
    }
    return items;
}

QString CTaggedTextConverter::Join(const QList<CTaggedItem>& items)
{
    QString out;
    out.reserve(items.size());
    for (const CTaggedItem& item : items)
        item.AppendTo(out);
    return out;
}

QList<CTaggedItem> CTaggedTextConverter::RemoveTags(const QList<CTaggedItem>& items)
{
    QList<CTaggedItem> out;
    out.reserve(items.size());
    bool skipping = false;
    for (const CTaggedItem& item : items) {
        // Tags that only open are dropped here too and do not nest: one closing item ends the
        // skip.
        if (skipping) {
            if (item.IsCloseTag())
                skipping = false;
            continue;
        }
        if (item.IsOpenTag()) {
            skipping = !item.IsCloseTag();
            continue;
        }
        out.append(item);
    }
    return out;
}
