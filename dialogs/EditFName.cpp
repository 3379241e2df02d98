#include "dialogs/EditFName.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionFrame>

CEditFName::CEditFName(QWidget* parent) : QLineEdit(parent) { setReadOnly(true); }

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
    const int room = std::max(0, inner.width() - 4);
    setText(fontMetrics().elidedText(m_strPathName, Qt::ElideMiddle, room));
    setCursorPosition(0);
}
