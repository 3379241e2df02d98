#include "dialogs/TextRoom.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {
// The width at which `box` shows `text` whole, frame and margins included.
int BoxWidth(const QLineEdit& box, const QString& text)
{
    QStyleOptionFrame option;
    option.initFrom(&box);
    option.lineWidth = box.hasFrame() ? box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &box) : 0;
    option.state |= QStyle::State_Sunken;
    const QMargins margins = box.textMargins();
    // QLineEdit keeps 2 pixels on either side of its text and one for the cursor.
    const int inner = box.fontMetrics().horizontalAdvance(text) + 2 * 2 + 1 + margins.left() + margins.right();
    return box.style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(inner, box.fontMetrics().height()), &box).width();
}
} // namespace

void TextRoom::WidenBoxFor(QLineEdit& box, const QString& text)
{
    const QScreen* screen = box.screen();
    const int most = screen ? screen->availableGeometry().width() * 2 / 3 : BoxWidth(box, text);
    box.setMinimumWidth(std::max(box.minimumWidth(), std::min(BoxWidth(box, text), most)));
}

void TextRoom::ShowWholePath(QLineEdit& box, const QString& path)
{
    box.setReadOnly(true);
    box.setText(path);
    box.setCursorPosition(0);
    WidenBoxFor(box, path);
}

int TextRoom::TitleWidth(const QWidget& window)
{
    // Title bars set their text larger and bold, beside an icon and three buttons.
    const QFontMetrics metrics(window.font());
    return metrics.horizontalAdvance(window.windowTitle()) * 5 / 4 + 4 * 2 * metrics.height();
}

void TextRoom::WidenWindowForTitle(QWidget& window)
{
    window.setMinimumWidth(std::max(window.minimumWidth(), TitleWidth(window)));
}
