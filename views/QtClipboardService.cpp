/*
 * Moves text between the program and the system clipboard through QMimeData; GetData leans on
 * HasFormat, so an absent format gives no value while an empty text gives an empty string.
 */
#include "views/QtClipboardService.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

bool CQtClipboardService::HasFormat(int format) const
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    return format == kUnicodeText ? data->hasText() : data->hasFormat(MimeType(format));
}

std::optional<QString> CQtClipboardService::GetData(int format)
{
    if (!HasFormat(format))
        return std::nullopt;
    // No null check here: HasFormat has already returned false for a null pointer.
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (format == kUnicodeText)
        return data->text();
    return QString::fromUtf8(data->data(MimeType(format)));
}

bool CQtClipboardService::SetData(int format, const QString& text)
{
    auto* data = new QMimeData;
    if (format == kUnicodeText)
        data->setText(text);
    else
        data->setData(MimeType(format), text.toUtf8());
    QGuiApplication::clipboard()->setMimeData(data); // the clipboard takes the data
    return true;
}
