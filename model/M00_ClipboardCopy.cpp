/*
 * Passes copied elements through the clipboard as XML text under a caller's format number. One
 * method writes a tree, another reads it back and accepts it only with the expected root name, and
 * small helpers serve the paste.
 */
#include "model/M00_ClipboardCopy.h"

#include "core/ClipboardUtility.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "model/M00_KSXElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"

void CM00_ClipboardCopy::PutOnClipboard(const CXmlElement& root, int format)
{
    CXmlWriter::Options options;
    options.declaration = false;
    options.indent = false;
    QStringList dropped;
    const QString text = CXmlWriter::Write(root, options, &dropped);
    for (const QString& element : dropped)
        ZWT_LOG(1, QStringLiteral("CM00_ClipboardCopy::PutOnClipboard() characters XML does not allow were dropped in <%1>").arg(element));
    if (!SetClipboardText(text, format))
        ZWT_LOG(1, QStringLiteral("CM00_ClipboardCopy::PutOnClipboard() [ERROR] the clipboard did not take format %1").arg(format));
}

// Null means there is nothing to paste: the format is absent, the text does not parse, or the root
// has another name. Only the parse failure is logged.
std::unique_ptr<CXmlElement> CM00_ClipboardCopy::TakeFromClipboard(int format, const QString& rootName)
{
    if (!IsClipboardDataAvailable(format))
        return nullptr;
    QString error;
    std::unique_ptr<CXmlElement> root = CXmlReader::Parse(GetClipboardText(format), &error);
    if (!root) {
        ZWT_LOG(1, QStringLiteral("CM00_ClipboardCopy::TakeFromClipboard() [ERROR] %1").arg(error));
        return nullptr;
    }
    if (root->Name() != rootName)
        return nullptr;
    return root;
}

// Reduces the attribute to 0 or 1, so a value of 3 also gives 1.
short CM00_ClipboardCopy::ReadPartFlag(const CXmlElement& root, const QString& name)
{
    return CM00_KSXElement::ReadInt(root.Attribute(name)) != 0 ? 1 : 0;
}

void CM00_ClipboardCopy::ReportEmptiedNames()
{
    CMessageAlert(nullptr, 390, 389, MessageType::kWarning);
}
