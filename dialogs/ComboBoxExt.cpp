/*
 * Measures the entries in the box's own font, which the constructor sets beforehand, and widens
 * the drop-down view to fit while leaving the closed box's width alone.
 */
#include "dialogs/ComboBoxExt.h"

#include "dialogs/ControlFont.h"

#include <QAbstractItemView>
#include <QFontMetrics>

CComboBoxExt::CComboBoxExt(QWidget* parent) : QComboBox(parent) { setFont(ControlFont::Gothic9()); }

void CComboBoxExt::AdjustDroppedWidth()
{
    const QFontMetrics metrics(font());
    int width = 1;
    for (int i = 0; i < count(); ++i)
        width = std::max(width, metrics.horizontalAdvance(itemText(i)) + metrics.averageCharWidth());
    m_nDroppedWidth = width + 20;
    view()->setMinimumWidth(m_nDroppedWidth);
}
