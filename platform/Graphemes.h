#pragma once
// Characters as the user sees them: extended grapheme clusters by Unicode's own rules (ICU's
// character break iterator, which follows Unicode's GraphemeBreakTest.txt). A base character with
// the variation selectors, emoji modifiers, joiners and combining marks that follow it is one
// character: 葛 with U+E0100, 👍 with 🏿, ﾊ with ﾟ, a flag's two regional indicators (also right
// after ★ or ❤), a keycap. A surrogate pair never splits; a lone surrogate is a character of its
// own; CR LF is one character.
//
// Most texts need no iterator: where neither of two neighbouring code points can join a neighbour
// (kanji, kana, Latin letters, symbols), a character ends between them. The iterator is taken only
// from the first code point where that is not so, and is kept per thread, so no walk sets one up.
#include <QStringView>

struct UBreakIterator;

class CGraphemes {
public:
    // Walks `text`, which must outlive the walk, character by character from its start.
    explicit CGraphemes(QStringView text);
    ~CGraphemes();
    CGraphemes(const CGraphemes&) = delete;
    CGraphemes& operator=(const CGraphemes&) = delete;

    // The end of the character at the current position, which moves there; -1 past the last.
    qsizetype Next();

    static qsizetype Count(QStringView text);
    // The units of the first n characters (all of them when there are fewer).
    static qsizetype LengthOf(QStringView text, qsizetype n);
    // Where the last character starts; 0 for an empty text.
    static qsizetype LastStart(QStringView text);
    // The first code point of a character (its base), a lone surrogate as itself; 0 when empty.
    static char32_t Base(QStringView character)
    {
        if (character.isEmpty())
            return 0;
        if (character.size() > 1 && character[0].isHighSurrogate() && character[1].isLowSurrogate())
            return QChar::surrogateToUcs4(character[0], character[1]);
        return character[0].unicode();
    }
    // Given that a character starts at `pos`: where the stretch from `pos` ends in which every code
    // point is a character of its own (none of them, nor the code point after the last, can join a
    // neighbour); `pos` itself where the code point there may join the next. Looks at a bounded
    // number of units: a caller that reaches the end returned asks again from there.
    static qsizetype PlainEnd(QStringView text, qsizetype pos);

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    qsizetype m_plainEnd = 0; // code points before it are characters of their own
    UBreakIterator* m_iterator = nullptr; // set on the text from m_offset once a code point may join
    qsizetype m_offset = 0;
    bool m_ownIterator = false; // a walk inside another walk on the same thread has its own
};
