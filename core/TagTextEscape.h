#pragma once
// The escaping of free texts for the style sheet's XML. Full-width marks stand in for what the
// file must not hold as is: "＜＞”＆" for the ASCII "<>\"&", "￥ｎ" for a line break, "￥ｔ"/"￥ｓ"
// for a tab/space at either end of the text; a full-width "＜＞”＆￥" already in the text gets
// a "￥" in front. UnescapeTagText(EscapeTagText(t)) == t, except that a lone CR or LF comes back
// as CR LF.
#include <QString>

QString EscapeTagText(const QString& text);
QString UnescapeTagText(const QString& text);
