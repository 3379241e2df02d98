#pragma once
// Parses a whole XML text into a CXmlElement tree. The parser's result is always checked: a text
// that is not well-formed gives no tree at all. Text nodes are trimmed of spaces, tabs, CR and LF
// (the writer's indentation is not data) and dropped when nothing is left; comments are kept;
// everything outside the root element is ignored.
#include "platform/XmlElement.h"

#include <QString>
#include <memory>

class CXmlReader {
public:
    // The root element, or null with *error describing where the text went wrong.
    static std::unique_ptr<CXmlElement> Parse(const QString& text, QString* error = nullptr);
    // Removes leading and trailing U+0020, TAB, CR and LF (not other white space such as U+3000).
    static QString TrimXmlSpace(const QString& text);
};
