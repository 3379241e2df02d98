/*
 * Turns a tree into XML text by walking it recursively from the root and appending to one output
 * string. Attribute values and texts are first stripped of forbidden characters and then escaped;
 * comments are made harmless by CommentText instead, since references are not expanded inside
 * them. Both paths note the owning element's name when they change something, if the caller passed
 * a list.
 */
#include "platform/XmlWriter.h"

namespace {
class CWriter {
public:
    CWriter(bool indent, QStringList* dropped) : m_indent(indent), m_dropped(dropped) {}

    void Element(const CXmlElement& e, int depth)
    {
        m_out += u'<';
        m_out += e.Name();
        for (const auto& [name, value] : e.Attributes()) {
            m_out += u' ';
            m_out += name;
            m_out += u"=\"";
            Escaped(Checked(value, e), true);
            m_out += u'"';
        }
        const bool isRoot = depth == 0;
        // An indented root without children still gets both tags, as "<r>", a line break and
        // "</r>"; elsewhere it would be "<r/>".
        if (e.Children().empty() && !(isRoot && m_indent)) {
            m_out += u"/>";
            return;
        }
        m_out += u'>';
        for (const CXmlElement::Node& n : e.Children()) {
            // The text x in a child of the root is at depth 2, so a line break and two tabs
            // precede it.
            Indent(depth + 1);
            switch (n.kind) {
            case CXmlElement::NodeKind::Element:
                Element(*n.element, depth + 1);
                break;
            case CXmlElement::NodeKind::Text:
                Escaped(Checked(n.text, e), false);
                break;
            case CXmlElement::NodeKind::Comment:
                Comment(n.text, e);
                break;
            }
        }
        if (isRoot && m_indent)
            m_out += u"\r\n";
        m_out += u"</";
        m_out += e.Name();
        m_out += u'>';
    }

    QString m_out;

private:
    void Indent(int depth)
    {
        if (!m_indent)
            return;
        m_out += u"\r\n";
        m_out += QString(depth, u'\t');
    }

    // Works on a copy because StripInvalid edits in place and the tree is const. Each affected
    // value adds an entry, so a name can be listed repeatedly.
    QString Checked(const QString& text, const CXmlElement& owner)
    {
        QString copy = text;
        if (CXmlWriter::StripInvalid(copy) && m_dropped)
            m_dropped->append(owner.Name());
        return copy;
    }

    void Comment(const QString& text, const CXmlElement& owner)
    {
        const QString safe = CXmlWriter::CommentText(text);
        // A comment counts as changed even if only a space was added, as when "a--b" becomes "a-
        // -b".
        if (safe != text && m_dropped)
            m_dropped->append(owner.Name());
        m_out += u"<!--";
        m_out += safe;
        m_out += u"-->";
    }

    void Escaped(const QString& text, bool attribute)
    {
        for (QChar c : text) {
            switch (c.unicode()) {
            case u'&': m_out += u"&amp;"; break;
            case u'<': m_out += u"&lt;"; break;
            case u'>': m_out += u"&gt;"; break;
            // A parser turns a raw CR into LF, and raw TAB or LF in an attribute value into a
            // space; character references survive both.
            case u'\r': m_out += u"&#13;"; break;
            case u'"': m_out += attribute ? QStringView(u"&quot;") : QStringView(u"\""); break;
            case u'\n': m_out += attribute ? QStringView(u"&#10;") : QStringView(u"\n"); break;
            case u'\t': m_out += attribute ? QStringView(u"&#9;") : QStringView(u"\t"); break;
            default: m_out += c;
            }
        }
    }

    bool m_indent;
    QStringList* m_dropped;
};

// Surrogates pass this test, so StripInvalid must check for them separately.
bool IsAllowedBmp(char16_t u)
{
    if (u < 0x20)
        return u == u'\t' || u == u'\r' || u == u'\n';
    return u != 0xFFFE && u != 0xFFFF;
}
} // namespace

bool CXmlWriter::StripInvalid(QString& text)
{
    bool clean = true;
    for (qsizetype i = 0; i < text.size() && clean; ++i) {
        const QChar c = text[i];
        // A valid pair is skipped as one unit; otherwise its second half would be taken for a lone
        // surrogate. A high surrogate at the end of the text counts as lone.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (c.isSurrogate() || !IsAllowedBmp(c.unicode()))
            clean = false;
    }
    if (clean)
        return false;
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (!c.isSurrogate() && IsAllowedBmp(c.unicode())) {
            out += c;
        }
    }
    text = out;
    return true;
}

QString CXmlWriter::CommentText(const QString& text)
{
    QString out = text;
    // Stripping comes first because removing a control character between two hyphens creates a new
    // "--".
    StripInvalid(out);
    // One pass is not enough for "---": it gives "- --", and the second pass gives "- - -".
    while (out.contains(u"--"))
        out.replace(QStringLiteral("--"), QStringLiteral("- -"));
    if (out.endsWith(u'-'))
        out += u' '; // "--->" would end the comment badly
    return out;
}

QString CXmlWriter::Write(const CXmlElement& root, const Options& options, QStringList* dropped)
{
    CWriter w(options.indent, dropped);
    // The declaration only names UTF-16; encoding the returned string to match is up to the
    // caller.
    if (options.declaration)
        w.m_out += options.indent ? QStringView(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n")
                                  : QStringView(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
    w.Element(root, 0);
    if (options.indent)
        w.m_out += u"\r\n";
    return w.m_out;
}
