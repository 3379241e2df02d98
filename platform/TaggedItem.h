#pragma once
// One item of parsed tagged text: a character (one code point; a surrogate pair is one item) or a
// whole tag "<...>". A complete tag both opens and closes; a tag cut off by the end of the text
// only opens.
#include <QString>
#include <QStringView>

class CTaggedItem {
public:
    enum class Kind : unsigned char { Character, Tag, OpenTag };

    CTaggedItem() = default;
    // A code point; a lone surrogate is kept as it is so that joining restores the text.
    static CTaggedItem Character(char32_t code);
    // The tag's text from its "<" on; closed tells whether it ends with its ">".
    static CTaggedItem Tag(QStringView text, bool closed);

    Kind GetKind() const { return m_kind; }
    bool IsTag() const { return m_kind != Kind::Character; }
    bool IsOpenTag() const { return m_kind != Kind::Character; }
    bool IsCloseTag() const { return m_kind == Kind::Tag; }
    char32_t GetCode() const { return m_code; } // 0 for a tag
    QString GetText() const;
    void AppendTo(QString& out) const;

    bool operator==(const CTaggedItem& other) const = default;

private:
    Kind m_kind = Kind::Character;
    char32_t m_code = 0;
    QString m_tag; // only tags hold a string, so a run of characters allocates nothing per item
};
