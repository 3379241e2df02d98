#pragma once
// Clipboard access with up to three attempts, because another program may hold the clipboard
// for a moment. These never report: they give empty text or false.
#include <QString>

QString GetClipboardText(int format);
bool SetClipboardText(const QString& text, int format);
bool IsClipboardDataAvailable(int format);
