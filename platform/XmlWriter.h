#pragma once
// Writes a CXmlElement tree as text, byte for byte predictable:
// - attributes in the element's order, values in double quotes;
// - with indentation: before every child node (element, text, comment) "\r\n" and one tab per
//   depth (the root's children have depth 1), "\r\n" after the root's last child, a closing tag
//   directly after the last child, and no other white space between nodes;
// - an element without children as "<name .../>";
// - escaping: "&", "<", ">" in text, also '"', TAB, LF in attribute values, and CR everywhere as a
//   character reference, so that every value reads back as written;
// - characters XML 1.0 does not allow (C0 controls but TAB, CR, LF; U+FFFE, U+FFFF; lone
//   surrogates) are dropped, and "--" inside a comment becomes "- -", so the output always parses.
//   The names of the elements where something was dropped are reported to the caller.
#include "platform/XmlElement.h"

#include <QString>
#include <QStringList>

class CXmlWriter {
public:
    struct Options {
        bool declaration = true; // <?xml version="1.0" encoding="UTF-16"?> and CR LF first
        bool indent = true;
    };
    static QString Write(const CXmlElement& root, const Options& options, QStringList* dropped = nullptr);
    static QString Write(const CXmlElement& root) { return Write(root, Options()); }

    // The text without the characters XML 1.0 does not allow; true when something was removed.
    static bool StripInvalid(QString& text);
    // A comment text that can stand between "<!--" and "-->".
    static QString CommentText(const QString& text);
};
