#pragma once
// Room for whole texts where a layout alone does not give it: a text box as wide as a text it
// must show (never wider than two thirds of its screen, beyond which it scrolls), and a window
// as wide as its title with the title bar's icon and buttons.
#include <QString>

class QLineEdit;
class QWidget;

namespace TextRoom {
// Makes `text` fit into `box` at its minimum width, up to two thirds of the screen.
void WidenBoxFor(QLineEdit& box, const QString& text);
// A path in a plain read-only box: all of it is the box's text (it scrolls, selects and copies
// whole), its start in sight, and the box as wide as WidenBoxFor makes it.
void ShowWholePath(QLineEdit& box, const QString& path);
// The width a title bar needs to show the window's title whole.
int TitleWidth(const QWidget& window);
// Keeps the window at least as wide as its title needs on a title bar.
void WidenWindowForTitle(QWidget& window);
} // namespace TextRoom
