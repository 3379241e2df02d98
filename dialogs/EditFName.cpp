/*
 * Keeps the full path in m_strPathName and derives the displayed text from it, again after each
 * resize. The box's text() may therefore be shortened; code that needs the path must use
 * GetPathName.
 */
#include "dialogs/EditFName.h"

#include <QFontMetrics>
#include <QPalette>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>

CEditFName::CEditFName(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
    // Nobody types here: the box is drawn on the window's colour, not as a white field to type into.
    QPalette shown = palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        shown.setBrush(group, QPalette::Base, shown.brush(group, QPalette::Window));
    setPalette(shown);
}

void CEditFName::SetPathName(const QString& path)
{
    m_strPathName = path;
    setToolTip(path);
    ShowPath();
}

void CEditFName::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    ShowPath();
}

bool CEditFName::HasControlId() const
{
    // "c12" matches; "c", "c0" and "c012" do not.
    static const QRegularExpression id(QStringLiteral("^c[1-9][0-9]*$"));
    return id.match(objectName()).hasMatch();
}

void CEditFName::ShowPath()
{
    if (!HasControlId()) {
        setText(m_strPathName);
        return;
    }
    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect inner = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
    // An inner width of 200 pixels leaves 196 for the text; a box narrower than 4 pixels gives 0,
    // not a negative width.
    const int room = std::max(0, inner.width() - 4);
    setText(fontMetrics().elidedText(m_strPathName, Qt::ElideMiddle, room));
    // setText leaves the cursor at the end, which could scroll the start of the path out of view.
    setCursorPosition(0);
}
