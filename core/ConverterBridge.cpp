#include "core/ConverterBridge.h"

#include "core/ZWT.h"
#include "platform/TaggedTextConverter.h"

#include "platform/Graphemes.h"

namespace {
// Calls visit(start, end, isCharacter) for each tag and each character (CGraphemes, within the run
// of text between two tags) in order, until visit returns false. Finds the tags with a search for
// "<" and parts the runs between them in one pass each: no call and no allocation per character.
template <typename Visit>
void ForEachItem(QStringView text, Visit visit)
{
    using Kind = CTaggedItem::Kind;
    const qsizetype size = text.size();
    for (qsizetype pos = 0; pos < size;) {
        qsizetype tag = pos; // where the run of characters ends: the next "<" that starts a tag
        while ((tag = text.indexOf(u'<', tag)) >= 0 && CTaggedTextConverter::NextItem(text, tag).kind == Kind::Character)
            ++tag;
        const qsizetype runEnd = tag < 0 ? size : tag;
        bool stopped = false;
        CGraphemes::ForEach(text.sliced(pos, runEnd - pos), [&](qsizetype start, qsizetype end) {
            return !(stopped = !visit(pos + start, pos + end, true));
        });
        if (stopped || runEnd == size)
            return;
        pos = CTaggedTextConverter::NextItem(text, runEnd).end;
        if (!visit(runEnd, pos, false))
            return;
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
