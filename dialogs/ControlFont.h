#pragma once
// The fixed font of the extended controls: 9 points of "ＭＳ ゴシック", which the program
// substitutes by a Japanese Gothic font of the system (views/Fonts).
#include <QFont>

namespace ControlFont {
inline QFont Gothic9()
{
    QFont font(QStringLiteral("ＭＳ ゴシック"));
    font.setPointSize(9);
    return font;
}
} // namespace ControlFont
