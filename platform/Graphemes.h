#pragma once
// Characters as the user sees them: a base character with the variation selectors, emoji
// modifiers, joiners and combining marks that follow it is one character (an extended grapheme
// cluster, as the toolkit's text boundary finder counts them): 葛 with U+E0100, 👍 with 🏿 and the
// half-width ﾊ with ﾟ are one character each. A surrogate pair never splits; a lone surrogate is a
// character of its own; CR LF is one character.
#include <QStringView>
#include <QTextBoundaryFinder>
#include <optional>

class CGraphemes {
public:
    // Walks `text`, which must outlive the walk, character by character from its start.
    explicit CGraphemes(QStringView text);
    // The end of the character at the current position, which moves there; -1 past the last.
    qsizetype Next();

    static qsizetype Count(QStringView text);
    // The units of the first n characters (all of them when there are fewer).
    static qsizetype LengthOf(QStringView text, qsizetype n);
    // Where the last character starts; 0 for an empty text.
    static qsizetype LastStart(QStringView text);
    // The first code point of a character (its base), a lone surrogate as itself; 0 when empty.
    static char32_t Base(QStringView character);

private:
    QStringView m_text;
    qsizetype m_pos = 0;
    std::optional<QTextBoundaryFinder> m_finder; // none where every unit is a character
};
