#include "platform/TaggedTextConverter.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
// One letter per item: c character, T closed tag, O tag cut off by the end of the text.
QString Shape(const QList<CTaggedItem>& items)
{
    QString shape;
    for (const CTaggedItem& item : items) {
        EXPECT_EQ(item.IsOpenTag(), item.IsTag());
        shape += item.IsCloseTag() ? u'T' : item.IsOpenTag() ? u'O' : u'c';
    }
    return shape;
}
} // namespace

TEST(TaggedTextConverter, ParsesCharactersAndWholeTags)
{
    const struct {
        QString text;
        QString shape;
    } cases[] = {
        {"", ""},
        {"abc", "ccc"},
        {"a<C xF=\"1\">b</C>", "cTcT"},
        {"<C xF=\"%field_name%\"/>", "T"},
        {"<C xF=\"a>b\"/>z", "Tc"},          // ">" inside a quoted value does not end the tag
        {"a<C", "cO"},                        // never closed: one opening item to the end
        {"a<C x=\"q>\">", "cT"},
        {"a<C x=\">b", "cO"},                 // an unterminated value swallows the rest
        {"1 < 2 <3 <", "cccccccccc"},         // "<" before anything but a letter or "/" is text
        {"<<C>>", "cTc"},
        {"</C>", "T"},
        {u"\U0001F600<C>\u3042"_qs, "cTc"}, // a surrogate pair is one character
        {u"＜C＞"_qs, "ccc"},
    };
    for (const auto& c : cases) {
        const QList<CTaggedItem> items = CTaggedTextConverter::Parse(c.text);
        EXPECT_EQ(Shape(items), c.shape) << c.text.toStdString();
        EXPECT_EQ(CTaggedTextConverter::Join(items), c.text);
    }

    const QList<CTaggedItem> items = CTaggedTextConverter::Parse(u"<C xF=\"a>b\"/>\U0001F600"_qs);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].GetText(), "<C xF=\"a>b\"/>");
    EXPECT_EQ(items[1].GetCode(), char32_t(0x1F600));
}

TEST(TaggedTextConverter, JoinRestoresAnyText)
{
    const QString texts[] = {
        "plain",
        "<C xF=\"x\">data<C /xF>\r\n<C",
        QString(QChar(0xD800)) + "a" + QChar(0xDC00) + QChar(0xD83D), // lone surrogates stay as they are
        QString(QChar(0)) + QString::fromLatin1("<a\0b>", 5) + "\"<\">",
        "<C \"a\" \"b>c",
        u"漢字<B>かな</B>\U00020BB7"_qs,
    };
    for (const QString& text : texts)
        EXPECT_EQ(CTaggedTextConverter::Join(CTaggedTextConverter::Parse(text)), text) << text.toStdString();
}

TEST(TaggedTextConverter, RemoveTagsSkipsAnOpenTagUpToTheNextClosingItem)
{
    EXPECT_EQ(CTaggedTextConverter::Join(CTaggedTextConverter::RemoveTags(CTaggedTextConverter::Parse(
                  u"a<C x=\"1\">b</C>c<D"))),
              "abc");

    // Items put together by hand: an unclosed tag skips the characters up to a later closed tag.
    QList<CTaggedItem> items {CTaggedItem::Character('x'), CTaggedItem::Tag(u"<O"_qs, false), CTaggedItem::Character('y'),
                              CTaggedItem::Tag(u"<T>"_qs, true), CTaggedItem::Character('z')};
    EXPECT_EQ(CTaggedTextConverter::Join(CTaggedTextConverter::RemoveTags(items)), "xz");
}
