// Any UTF-16 text (lone surrogates included) through the tagged-text parser: joining the items
// gives the text back, and walking it item by item agrees with the parse.
#include "platform/TaggedTextConverter.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    FuzzSupport::Init(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Odd sizes read the bytes as Latin-1, so plain-text seeds work too.
    const QString text = size % 2 == 0
        ? QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2))
        : QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const QList<CTaggedItem> items = CTaggedTextConverter::Parse(text);
    if (CTaggedTextConverter::Join(items) != text)
        std::abort();
    qsizetype pos = 0;
    qsizetype index = 0;
    while (pos < text.size()) {
        const CTaggedTextConverter::Span span = CTaggedTextConverter::NextItem(text, pos);
        if (span.end <= pos || span.end > text.size() || index >= items.size() || span.kind != items[index].GetKind())
            std::abort();
        pos = span.end;
        ++index;
    }
    if (index != items.size())
        std::abort();
    const QList<CTaggedItem> plain = CTaggedTextConverter::RemoveTags(items);
    for (const CTaggedItem& item : plain)
        if (item.IsTag())
            std::abort();
    return 0;
}
