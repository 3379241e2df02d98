/*
 * Draws the marks on top of the finished text. paintEvent lets the base class paint first, then
 * asks LineEndMarks and EndMark for viewport points, and both get them from PositionOf as caret
 * rectangles. No positions are kept between paints, so each paint works from the document and
 * scroll offset of that moment.
 */
#include "views/StyleEditCtrlEx.h"

#include <QPainter>
#include <QTextBlock>

namespace {
const QColor kMarkColour(255, 153, 0);
const QColor kEndColour(0, 150, 0);
const QString kEndText = QStringLiteral("[EOD]");
} // namespace

CStyleEditCtrlEx::CStyleEditCtrlEx(QWidget* parent) : CStyleEditCtrl(parent)
{
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setAutoFillBackground(true);
    setViewportMargins(0, 0, 10, 0);
}

QPoint CStyleEditCtrlEx::PositionOf(int pos) const
{
    QTextCursor c(document());
    c.setPosition(pos);
    return cursorRect(c).topLeft();
}

QList<QPoint> CStyleEditCtrlEx::LineEndMarks() const
{
    QList<QPoint> marks;
    const int height = viewport()->height();
    // The last block is left out because no line break follows it.
    for (QTextBlock block = firstVisibleBlock(); block.isValid() && block.next().isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(contentOffset());
        if (box.top() > height)
            break;
        // A block's length counts its separator: "abc" starting at position 10 has length 4, so
        // the arrow sits at 10 + 4 - 1 = 13, just behind the "c".
        const QPoint end = PositionOf(block.position() + block.length() - 1);
        if (end.y() < 0 || end.y() > height || (block.length() > 1 && end.x() <= 0))
            continue;
        marks.append(end);
    }
    return marks;
}

QPoint CStyleEditCtrlEx::EndMark() const
{
    // An empty document still counts one character, the final separator, which is also why the
    // last caret position is the count minus one.
    if (document()->characterCount() <= 1)
        return {0, 0};
    return PositionOf(document()->characterCount() - 1);
}

void CStyleEditCtrlEx::paintEvent(QPaintEvent* event)
{
    CStyleEditCtrl::paintEvent(event);
    QPainter painter(viewport());
    painter.setPen(QPen(kMarkColour, 1));
    const QRect client = viewport()->rect();
    for (const QPoint& p : LineEndMarks()) {
        const int x = p.x();
        const int y = p.y();
        // The arrow covers x + 2 to x + 7 and reaches down to y + 12; one that would be cut off is
        // not drawn.
        if (x + 2 < client.left() || x + 7 > client.right() || y + 12 > client.bottom())
            continue;
        painter.drawLine(x + 5, y + 3, x + 5, y + 12);
        painter.drawLine(x + 5, y + 12, x + 2, y + 7);
        painter.drawLine(x + 5, y + 12, x + 7, y + 7);
    }
    const QPoint end = EndMark();
    if (client.contains(end)) {
        painter.setPen(kEndColour);
        const QRect box(end, QSize(fontMetrics().horizontalAdvance(kEndText) + 2, fontMetrics().height()));
        painter.drawText(box.intersected(client), Qt::AlignLeft | Qt::AlignTop, kEndText);
    }
}
