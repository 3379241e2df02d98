#include "core/ConverterBridge.h"

#include "core/ZWT.h"
#include "platform/TaggedTextConverter.h"

// Both functions walk the text item by item instead of building the item list: they give the same
// results as parsing, removing tags and joining, without an allocation per call.

int CountCharacters(const QString& text)
{
    CZWTApp* app = CZWTApp::Instance();
    const bool includeTags = !app || app->GetINI()->GetWordCountCommandInclude() == 1;
    return CountCharacters(QStringView(text), includeTags);
}

int CountCharacters(QStringView text, bool includeTags)
{
    int count = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        const CTaggedTextConverter::Span span = CTaggedTextConverter::NextItem(text, pos);
        if (includeTags || span.kind == CTaggedItem::Kind::Character)
            ++count;
        pos = span.end;
    }
    return count;
}

QString MidCharacters(const QString& text, int start, int count)
{
    const qint64 first = qMax(start, 0);
    const qint64 stop = qint64(start) + qint64(count); // items below this index are taken
    if (first >= stop)
        return QString();
    qsizetype from = -1;
    qsizetype pos = 0;
    for (qint64 index = 0; pos < text.size() && index < stop; ++index) {
        if (index == first)
            from = pos;
        pos = CTaggedTextConverter::NextItem(text, pos).end;
    }
    return from < 0 ? QString() : text.sliced(from, pos - from);
}
