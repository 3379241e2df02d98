/*
 * Measures the entries in the list's current font and keeps the widest as a number, which
 * HorizontalExtent returns until the next measuring.
 */
#include "dialogs/ListBoxExt.h"

#include <QFontMetrics>

CListBoxExt::CListBoxExt(QWidget* parent) : QListWidget(parent)
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void CListBoxExt::AdjustHorizontalExtent()
{
    const QFontMetrics metrics(font());
    int width = 0;
    for (int i = 0; i < count(); ++i)
        width = std::max(width, metrics.horizontalAdvance(item(i)->text()) + metrics.averageCharWidth());
    m_nExtent = width;
}
