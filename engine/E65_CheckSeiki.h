#pragma once
// Tests a text against a character set: single characters and inclusive ranges, written as in
// "A-C山川海" with "\-" and "\\" for a literal minus and backslash. Not a regular expression.
// Characters are what the user sees as one (CGraphemes), in the set and in the text alike: 葛 with
// its variation selector is one character, neither 葛 nor the selector alone, and 👍 with a skin
// tone is not 👍 with another. A single character of the set matches that character exactly. A
// range goes by code point and holds every character whose base (first code point) lies in it,
// whatever follows the base: [一-龥] holds 葛 with a selector, [ぁ-ん] か with U+309A (ﾊﾟ is ﾊ and
// ﾟ, two characters, as CGraphemes parts it). A surrogate pair is one code point (𠮷 never matches
// 𠮟, which shares its first unit); a lone surrogate stands for itself and so never matches half of
// a pair. Set and text are read composed (CGraphemes::Composed), as conditions compare texts: [ガ]
// holds か with U+3099, [神] not 神 U+FA19.
#include <QString>
#include <QStringView>
#include <vector>

class CE65_CheckSeiki {
public:
    // For a condition: the operator, the text to test and the set text.
    CE65_CheckSeiki(const QString& relationalOperator, const QString& text, const QString& seiki);
    // For validating a set text only (the condition dialogs).
    explicit CE65_CheckSeiki(const QString& seiki);
    virtual ~CE65_CheckSeiki();

    // Parses the set text into the arrays: 0 well-formed, 1 malformed (what was parsed before the
    // error stays). Appends on every call, so an instance is parsed once.
    int CheckFormat();
    // Whether one character (as CGraphemes parts a text) is in the set as parsed so far.
    bool IsInSet(QStringView character) const;
    // Parses the set (a malformed one as far as it goes) and applies the operator to the text.
    bool CheckString();
    // Applies the operator to `text` with the set as parsed so far: one parse serves every record.
    bool Matches(QStringView text) const;

    int GetRangeCount() const { return int(m_aRangeStart.size()); }
    int GetSingleCount() const { return int(m_aSingle.size()); }

    // The message and caption ids of a malformed set.
    static constexpr int kFormatErrorMessage = 338;
    static constexpr int kFormatErrorCaption = 337;

    QString m_strOperator;
    QString m_strText;
    QString m_strSeiki;
    std::vector<char32_t> m_aRangeStart; // the bases of the ends
    std::vector<char32_t> m_aRangeEnd;
    std::vector<QString> m_aSingle;

private:
    bool IsCodePointInSet(char32_t c) const;
    bool IsInRange(char32_t base) const;

    struct CSpan {
        char32_t low;
        char32_t high;
    };
    std::vector<char32_t> m_aSingleCodePoint; // the singles that are one code point, to compare by it
    std::vector<CSpan> m_aSpan;               // the ranges, low end first
    QString m_strComposedSeiki;               // the set text composed, where it was not already
};
