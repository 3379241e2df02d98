#pragma once
// Characters as the user sees them: extended grapheme clusters by Unicode's own rules (ICU's
// character break iterator, which follows Unicode's GraphemeBreakTest.txt). A base character with
// the variation selectors, emoji modifiers, joiners and combining marks that follow it is one
// character: 葛 with U+E0100, 👍 with 🏿, か with U+309A, a flag's two regional indicators (also
// right after ★ or ❤), a keycap. A surrogate pair never splits; a lone surrogate is a character of
// its own; CR LF is one character.
// One departure from Unicode: the half-width voiced and semi-voiced marks ﾞ (U+FF9E) and ﾟ (U+FF9F)
// always start a character of their own, as the half-width kana and Shift-JIS hold them (ｶﾞ is ｶ
// and ﾞ, two characters a table row or a set names one by one); marks after them stay with them.
//
// Most texts need no iterator: where neither of two neighbouring code points can join a neighbour
// (kanji, kana, Latin letters, symbols), a character ends between them. The iterator is taken only
// from the first code point where that is not so, and is kept per thread, so no walk sets one up.
#include <QString>
#include <QStringView>
#include <cstdint>

struct UBreakIterator;
struct UNormalizer2;

class CGraphemes {
public:
    // Walks `text`, which must outlive the walk, character by character from its start.
    explicit CGraphemes(QStringView text);
    ~CGraphemes();
    CGraphemes(const CGraphemes&) = delete;
    CGraphemes& operator=(const CGraphemes&) = delete;

    // The end of the character at the current position, which moves there; -1 past the last.
    qsizetype Next();
    // Calls visit(start, end) for each character of the text in order until visit returns false:
    // the characters of a walk, with no call per character where the text is plain.
    template <typename Visit>
    static void ForEach(QStringView text, Visit visit);

    static qsizetype Count(QStringView text);
    // The units of the first n characters (all of them when there are fewer).
    static qsizetype LengthOf(QStringView text, qsizetype n);
    // Where the last character starts; 0 for an empty text.
    static qsizetype LastStart(QStringView text);
    // Whether a character ends at pos (0 < pos < size: neither inside a character nor between the
    // halves of a pair); true at 0 and at the end. Looks only at the neighbours where they cannot
    // join, and asks ICU at the place otherwise: no walk from the text's start.
    static bool IsBoundary(QStringView text, qsizetype pos);
    // Where `part` first occurs at or after `from` as whole characters of the text, starting and
    // ending where characters of the text do (か is not in か with U+309A, 葛 not in 葛 with its
    // selector, 🇵🇺 not in 🇯🇵🇺🇸); -1 when it does not. A search by code unit, then a boundary check
    // at each match; the checks walk the text at most once, however many matches a long run of
    // flags holds.
    static qsizetype IndexOf(QStringView text, QStringView part, qsizetype from = 0);
    // The text in Unicode's composed form (NFC), so that canonically equal texts (が, and か with
    // U+3099; Å U+212B and U+00C5) are equal unit by unit: `text` itself where it is composed
    // already, which a look at each unit tells for most texts; else the composed text, made in
    // `buffer`, which a caller may keep for the next text. A compatibility ideograph (U+F900 to
    // U+FAFF, U+2F800 to U+2FA1F) stays itself: 神 U+FA19 is a kanji of its own, not 神 U+795E.
    static QStringView Composed(QStringView text, QString& buffer);
    // The composition Composed applies (ICU's NFC that leaves compatibility ideographs as they are).
    static const UNormalizer2* Composer();
    // Whether a code unit is composed as it stands and combines with nothing around it (kana,
    // kanji, Latin letters): a text of such units is composed, and composition starts afresh at
    // each. False on a surrogate, a mark, a singleton such as U+212B.
    static bool IsComposedUnit(char16_t unit)
    {
        static const uint64_t* const table = MakeComposedTable();
        return !Joins(table, unit);
    }
    // The character that holds the code point at pos (0 <= pos < size, not inside a pair): where it
    // starts and ends.
    // `from` is a character boundary at or before pos, where the look back may stop.
    static void CharacterAt(QStringView text, qsizetype pos, qsizetype* start, qsizetype* end, qsizetype from = 0);
    // Whether the code point that starts at pos (ends at end) only extends the character before it:
    // a combining mark, a variation selector, a joiner, an emoji modifier (also ﾞ and ﾟ, which start
    // characters of their own). A table's row may name such a code point alone, so a match may
    // start inside a character at one and end inside one after one. False inside a pair.
    static bool IsExtenderAt(QStringView text, qsizetype pos);
    static bool IsExtenderBefore(QStringView text, qsizetype end);
    // The first code point of a character (its base), a lone surrogate as itself; 0 when empty.
    static char32_t Base(QStringView character)
    {
        qsizetype next = 0;
        return character.isEmpty() ? 0 : CodePointAt(character, 0, &next);
    }

private:
    // The code point at pos (a lone surrogate as itself); *next is where the following one starts.
    static char32_t CodePointAt(QStringView text, qsizetype pos, qsizetype* next)
    {
        const QChar first = text[pos];
        if (first.isHighSurrogate() && pos + 1 < text.size() && text[pos + 1].isLowSurrogate()) {
            *next = pos + 2;
            return QChar::surrogateToUcs4(first, text[pos + 1]);
        }
        *next = pos + 1;
        return first.unicode();
    }
    // One bit per code point, made once from ICU's property data: whether Unicode's rules let the
    // code point join a neighbour (a mark, a joiner, a prepended mark, CR, a Hangul jamo or
    // syllable, a regional indicator); ﾞ and ﾟ do not.
    static const uint64_t* MakeJoiningTable();
    static const uint64_t* JoiningTable()
    {
        static const uint64_t* const table = MakeJoiningTable();
        return table;
    }
    static bool Joins(const uint64_t* table, char32_t c) { return (table[c >> 6] >> (c & 63)) & 1; }
    // ﾞ and ﾟ: a character starts at them whatever precedes (a mark after one still joins it).
    static bool StartsOwnCharacter(char32_t c) { return c == 0xFF9E || c == 0xFF9F; }
    // Given that a character starts at `pos`: where the stretch from there ends in which every
    // code point is a character of its own; `pos` itself where the code point there may join the
    // next. Looks at a bounded number of units; a walk that reaches the end asks again.
    static qsizetype PlainEnd(QStringView text, qsizetype pos);
    // Where the code point that ends at `end` (> 0) starts.
    static qsizetype StartBefore(QStringView text, qsizetype end)
    {
        return end >= 2 && text[end - 1].isLowSurrogate() && text[end - 2].isHighSurrogate() ? end - 2 : end - 1;
    }
    // The nearest place at or before pos (a code point's start), and not before `floor`, where a
    // character starts whatever precedes it: the text's start, or a place where neither neighbour
    // can join. A walk from there parts the rest as a walk of the whole text does.
    static qsizetype SettledStart(QStringView text, qsizetype pos, qsizetype floor);
    // Whether the neighbours of pos (0 < pos < size) alone decide if a character ends there: 1 it
    // does, 0 it does not, -1 when ICU must tell.
    static int BoundaryByNeighbours(QStringView text, qsizetype pos);
    // One bit per BMP code unit: set where the unit may keep a text from being composed as it
    // stands (not NFC_Quick_Check=Yes, or a combining class above 0), and on surrogates.
    static const uint64_t* MakeComposedTable();
    class CCursor; // whether characters end at places asked in increasing order

    QStringView m_text;
    qsizetype m_pos = 0;
    qsizetype m_plainEnd = 0; // code points before it are characters of their own
    UBreakIterator* m_iterator = nullptr; // set on the text from m_offset once a code point may join
    qsizetype m_offset = 0;
    qsizetype m_clusterEnd = 0; // where the iterator's last character ends (ﾞ and ﾟ part it further)
    bool m_ownIterator = false; // a walk inside another walk on the same thread has its own
};

template <typename Visit>
void CGraphemes::ForEach(QStringView text, Visit visit)
{
    const qsizetype size = text.size();
    if (size == 0)
        return;
    // Each code point is looked at once, as the one after the character before it.
    const uint64_t* const table = JoiningTable();
    qsizetype pos = 0, end = 0;
    bool joins = Joins(table, CodePointAt(text, 0, &end));
    for (;;) {
        qsizetype after = end;
        const bool nextJoins = end < size && Joins(table, CodePointAt(text, end, &after));
        if (joins || nextJoins)
            break;
        if (!visit(pos, end) || end == size)
            return;
        pos = end;
        end = after;
        joins = false;
    }
    // A character starts at pos and nothing before reaches past it: the rest parts alone as it does
    // within the whole.
    CGraphemes walk(text.sliced(pos));
    for (qsizetype start = 0, stop; (stop = walk.Next()) >= 0; start = stop)
        if (!visit(pos + start, pos + stop))
            return;
}
