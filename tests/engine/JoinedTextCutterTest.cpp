#include "engine/JoinedTextCutter.h"

#include "engine/E64_ConvertField.h"

#include <gtest/gtest.h>

namespace {

QStringList Cut(const std::vector<QStringView>& pieces)
{
    QStringList values;
    CJoinedTextCutter cutter([&](QStringView value) { values.append(value.toString()); });
    for (QStringView piece : pieces)
        cutter.Take(piece);
    cutter.Finish();
    return values;
}

} // namespace

// Wherever the text comes apart, its values are those of the whole text cut at once: a CR at the
// end of one piece is judged by the first character of the next.
TEST(JoinedTextCutter, CutsAsTheWholeTextWhereverItsPiecesEnd)
{
    const QString texts[] = {
        QStringLiteral("a\r\nb\r\rc\r\r"), QStringLiteral("x\r\r\ry\r"), QString(),          QStringLiteral("\r"),
        QStringLiteral("\r\r\r\r"),        QStringLiteral("a\rb\r\n\r\r"), QStringLiteral("\r\n\r\r\n"), QStringLiteral("値\r\r\U0001F600"),
    };
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        const QStringList whole = CE64_ConvertField::SplitColumnText(text);
        EXPECT_EQ(Cut({text}), whole);
        for (qsizetype at = 0; at <= text.size(); ++at)
            EXPECT_EQ(Cut({QStringView(text).first(at), QStringView(text).sliced(at)}), whole) << at;
        std::vector<QStringView> characters;
        for (qsizetype i = 0; i < text.size(); ++i)
            characters.push_back(QStringView(text).sliced(i, 1));
        EXPECT_EQ(Cut(characters), whole);
    }
}
