#pragma once
// Tests a text against a character set: single characters and inclusive ranges, written as in
// "A-C山川海" with "\-" and "\\" for a literal minus and backslash. Not a regular expression.
// Characters are code points, in the set and in the text alike: a surrogate pair is one
// character (𠮷 never matches 𠮟, which shares its first unit), and ranges go by code point. A
// lone surrogate stands for itself and so never matches half of a pair.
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
    bool IsInSet(char32_t c) const;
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
    std::vector<char32_t> m_aRangeStart;
    std::vector<char32_t> m_aRangeEnd;
    std::vector<char32_t> m_aSingle;

private:
    // Reads one set character at pos (an escape takes two units, a surrogate pair two); false on
    // a bare "-", a lone trailing "\" or an unknown escape.
    bool ReadChar(qsizetype& pos, char32_t& c) const;
};
