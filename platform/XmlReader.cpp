#include "platform/XmlReader.h"

#include <QXmlStreamReader>
#include <vector>

namespace {
// Deeper nesting is refused as malformed. A real style sheet nests a few dozen levels; this is
// far above any job and keeps every recursion over the tree (loading, copying, writing) well
// within the stack, also under the sanitizers.
constexpr std::size_t kMaxDepth = 1000;
// More attributes on one element are refused as malformed before the parser sees them: its check
// for repeated names compares every pair, which a hostile file could make run for minutes.
constexpr int kMaxAttributes = 1000;

// The offset of the first start tag with more than kMaxAttributes attributes, or -1; one pass.
qsizetype FindCrowdedTag(QStringView text)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    auto skipTo = [&](qsizetype from, QStringView end) {
        const qsizetype at = text.indexOf(end, from);
        return at < 0 ? n : at + end.size();
    };
    while (i < n && (i = text.indexOf(u'<', i)) >= 0) {
        const QStringView rest = text.mid(i);
        if (rest.startsWith(u"<!--")) {
            i = skipTo(i + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = skipTo(i + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i = skipTo(i + 2, u"?>");
        } else if (rest.startsWith(u"<!") || rest.startsWith(u"</")) {
            i += 2;
        } else {
            const qsizetype start = i;
            int count = 0;
            char16_t quote = 0;
            for (++i; i < n; ++i) {
                const char16_t c = text[i].unicode();
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == u'"' || c == u'\'') {
                    quote = c;
                } else if (c == u'=') {
                    if (++count > kMaxAttributes)
                        return start;
                } else if (c == u'>') {
                    break;
                }
            }
        }
    }
    return -1;
}

bool IsXmlSpace(QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

void FlushText(std::vector<CXmlElement*>& open, QString& pending)
{
    if (!open.empty()) {
        const QString text = CXmlReader::TrimXmlSpace(pending);
        if (!text.isEmpty())
            open.back()->AppendText(text);
    }
    pending.clear();
}
} // namespace

QString CXmlReader::TrimXmlSpace(const QString& text)
{
    qsizetype b = 0, e = text.size();
    while (b < e && IsXmlSpace(text[b]))
        ++b;
    while (e > b && IsXmlSpace(text[e - 1]))
        --e;
    return text.mid(b, e - b);
}

std::unique_ptr<CXmlElement> CXmlReader::Parse(const QString& text, QString* error)
{
    const qsizetype crowded = FindCrowdedTag(text);
    if (crowded >= 0) {
        if (error)
            *error = QStringLiteral("line %1: an element with more than %2 attributes")
                         .arg(QStringView(text).left(crowded).count(u'\n') + 1)
                         .arg(kMaxAttributes);
        return nullptr;
    }
    QXmlStreamReader reader(text);
    std::unique_ptr<CXmlElement> root;
    std::vector<CXmlElement*> open;
    QString pending;
    QString problem;

    while (!reader.atEnd() && problem.isEmpty()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            if (open.size() >= kMaxDepth) {
                problem = QStringLiteral("elements nested deeper than %1 levels").arg(kMaxDepth);
                break;
            }
            FlushText(open, pending);
            CXmlElement* element = nullptr;
            if (open.empty()) {
                root = std::make_unique<CXmlElement>(reader.qualifiedName().toString());
                element = root.get();
            } else {
                element = &open.back()->AppendElement(reader.qualifiedName().toString());
            }
            // The parser has refused repeated names already, so each attribute is appended unsearched.
            for (const QXmlStreamAttribute& a : reader.attributes())
                element->AppendAttribute(a.qualifiedName().toString(), a.value().toString());
            open.push_back(element);
            break;
        }
        case QXmlStreamReader::EndElement:
            FlushText(open, pending);
            open.pop_back();
            break;
        case QXmlStreamReader::Characters:
            if (!open.empty())
                pending += reader.text();
            break;
        case QXmlStreamReader::Comment:
            FlushText(open, pending);
            if (!open.empty())
                open.back()->AppendComment(reader.text().toString());
            break;
        case QXmlStreamReader::EntityReference:
            // An entity the parser could not expand: its text would be lost.
            problem = QStringLiteral("unresolved entity \"%1\"").arg(reader.name().toString());
            break;
        default:
            break;
        }
    }
    if (problem.isEmpty() && reader.hasError())
        problem = reader.errorString();
    if (problem.isEmpty() && !root)
        problem = QStringLiteral("no root element");
    if (!problem.isEmpty()) {
        if (error)
            *error = QStringLiteral("line %1, column %2: %3")
                         .arg(reader.lineNumber())
                         .arg(reader.columnNumber())
                         .arg(problem);
        return nullptr;
    }
    return root;
}
