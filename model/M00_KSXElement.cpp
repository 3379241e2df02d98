/*
 * Converts attribute text to numbers, flags and word codes and back for the style sheet elements,
 * and picks the settings their defaults come from.
 */
#include "model/M00_KSXElement.h"

#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"

#include <limits>

const CZWTINI& CM00_KSXElement::Settings()
{
    if (CZWTApp* app = CZWTApp::Instance())
        return *app->GetINI();
    // Built on the first call that finds no application and kept until exit, so the returned
    // reference does not dangle.
    static const CZWTINI builtIn;
    return builtIn;
}

QString CM00_KSXElement::GetAttribute(const CXmlElement& node, const QString& name) { return node.Attribute(name); }

QString CM00_KSXElement::GetText(const CXmlElement& node) { return CXmlReader::TrimXmlSpace(node.Text()); }

int CM00_KSXElement::ReadInt(const QString& text)
{
    // Held in the wider type and clamped, so 3000000000 gives 2147483647 instead of wrapping to a
    // negative number.
    const long long v = CZWTINI::ParseNumber(text);
    if (v > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return int(v);
}

QString CM00_KSXElement::WriteFlag(int flag)
{
    return flag == 1 ? QStringLiteral("yes") : flag == 0 ? QStringLiteral("no") : QString();
}

QString CM00_KSXElement::WriteChoice(int code, const QList<QString>& words)
{
    return code >= 0 && code < words.size() ? words[code] : QString();
}
