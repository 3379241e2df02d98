#include "platform/XmlReader.h"

#include <QXmlStreamReader>
#include <vector>

namespace {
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
    QXmlStreamReader reader(text);
    std::unique_ptr<CXmlElement> root;
    std::vector<CXmlElement*> open;
    QString pending;
    QString problem;

    while (!reader.atEnd() && problem.isEmpty()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            FlushText(open, pending);
            CXmlElement* element = nullptr;
            if (open.empty()) {
                root = std::make_unique<CXmlElement>(reader.qualifiedName().toString());
                element = root.get();
            } else {
                element = &open.back()->AppendElement(reader.qualifiedName().toString());
            }
            for (const QXmlStreamAttribute& a : reader.attributes())
                element->SetAttribute(a.qualifiedName().toString(), a.value().toString());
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
