#pragma once
// Small text helpers shared by the whole program.
#include <QString>

// Removes one leading and then one trailing double quote.
QString StripQuotes(const QString& text);
// Every backslash followed by "n" becomes CR LF.
QString ReplaceNewLineMark(const QString& text);
// CR LF, a lone CR and a lone LF each become `replacement` once.
QString ReplaceLineBreaks(const QString& text, const QString& replacement);
