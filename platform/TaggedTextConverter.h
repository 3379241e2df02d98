#pragma once
// Parses tagged text into items and joins items back into text. Join(Parse(x)) == x for every
// text, malformed ones included.
//
// Grammar: a tag starts at "<" followed by an ASCII letter or "/" and runs to the next ">" that is
// not inside a double-quoted value; without such a ">" it runs to the end of the text and never
// closes. "<" followed by anything else is an ordinary character; so is every other code point.
#include "platform/TaggedItem.h"

#include <QList>
#include <QString>
#include <QStringView>

class CTaggedTextConverter {
public:
    static QList<CTaggedItem> Parse(QStringView text);
    static QString Join(const QList<CTaggedItem>& items);

    // Drops tags: a tag that opens without closing starts a skip up to and including the next item
    // that closes, or to the end.
    static QList<CTaggedItem> RemoveTags(const QList<CTaggedItem>& items);

    // The item that starts at pos (pos < text.size()): where it ends and what it is. Lets callers walk
    // a text item by item without building the list.
    struct Span {
        qsizetype end;
        CTaggedItem::Kind kind;
    };
    static Span NextItem(QStringView text, qsizetype pos);
};
