#pragma once
// The program's images, drawn for it and compiled in (resources/icons): the tree's images by
// their index, the toolbar's 13 buttons by their place, and the window icon.
#include <QFile>
#include <QIcon>

namespace Icons {
QIcon Tree(int index);    // null for the indexes no item shows
QIcon Toolbar(int index);
QIcon Application();
} // namespace Icons
