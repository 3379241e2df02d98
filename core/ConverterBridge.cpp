#include "core/ConverterBridge.h"

#include "core/ZWT.h"
#include "platform/TaggedTextConverter.h"

#include "platform/Graphemes.h"

namespace {
// Calls visit(start, end, isCharacter) for each tag and each character (CGraphemes, within the run
// of text between two tags) in order, until visit returns false. Walks item by item instead of
// building the item list: no allocation per call, and a walk of the run only where a code point
// may join its neighbour.
template <typename Visit>
void ForEachItem(QStringView text, Visit visit)
{
    using Kind = CTaggedItem::Kind;
    qsizetype plainEnd = 0; // the code points before it are characters of their own (tags aside)
    for (qsizetype pos = 0; pos < text.size();) {
        const CTaggedTextConverter::Span span = CTaggedTextConverter::NextItem(text, pos);
        if (span.kind != Kind::Character) {
            if (!visit(pos, span.end, false))
                return;
            pos = span.end;
            continue;
        }
        // A character starts here: after a tag, or after a code point that joined nothing.
        if (pos < plainEnd || (plainEnd = CGraphemes::PlainEnd(text, pos)) > pos) {
            if (!visit(pos, span.end, true))
                return;
            pos = span.end;
            continue;
        }
        qsizetype runEnd = span.end;
        while (runEnd < text.size()) {
            const CTaggedTextConverter::Span next = CTaggedTextConverter::NextItem(text, runEnd);
            if (next.kind != Kind::Character)
                break;
            runEnd = next.end;
        }
        const QStringView run = text.sliced(pos, runEnd - pos);
        CGraphemes walk(run);
        for (qsizetype start = 0, end; (end = walk.Next()) >= 0; start = end)
            if (!visit(pos + start, pos + end, true))
                return;
        pos = runEnd;
    }
}
} // namespace

int CountCharacters(const QString& text)
{
    CZWTApp* app = CZWTApp::Instance();
    const bool includeTags = !app || app->GetINI()->GetWordCountCommandInclude() == 1;
    return CountCharacters(QStringView(text), includeTags);
}

int CountCharacters(QStringView text, bool includeTags)
{
    int count = 0;
    ForEachItem(text, [&](qsizetype, qsizetype, bool isCharacter) {
        if (includeTags || isCharacter)
            ++count;
        return true;
    });
    return count;
}

QString MidCharacters(const QString& text, int start, int count)
{
    const qint64 first = qMax(start, 0);
    const qint64 stop = qint64(start) + qint64(count); // items below this index are taken
    if (first >= stop)
        return QString();
    qsizetype from = -1, to = 0;
    qint64 index = 0;
    ForEachItem(text, [&](qsizetype itemStart, qsizetype itemEnd, bool) {
        if (index == first)
            from = itemStart;
        to = itemEnd;
        return ++index < stop;
    });
    return from < 0 ? QString() : text.sliced(from, to - from);
}

std::vector<bool> InsideCharacters(QStringView text)
{
    std::vector<bool> inside(size_t(text.size()) + 1, false);
    ForEachItem(text, [&](qsizetype start, qsizetype end, bool isCharacter) {
        if (isCharacter)
            for (qsizetype pos = start + 1; pos < end; ++pos)
                inside[size_t(pos)] = true;
        return true;
    });
    return inside;
}
