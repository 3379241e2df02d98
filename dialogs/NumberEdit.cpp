#include "dialogs/NumberEdit.h"

CNumberEdit::CNumberEdit(QWidget* parent) : QLineEdit(parent) {}

QString CNumberEdit::ToAsciiDigits(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c.unicode() >= u'０' && c.unicode() <= u'９')
            c = QChar(u'0' + (c.unicode() - u'０'));
    }
    return out;
}

bool CNumberEdit::GetNumber(int& value) const
{
    const QString digits = ToAsciiDigits(text()).trimmed();
    if (digits.isEmpty())
        return false;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return false;
    }
    bool ok = false;
    const int number = digits.toInt(&ok);
    if (ok)
        value = number;
    return ok;
}

void CNumberEdit::focusOutEvent(QFocusEvent* event)
{
    const QString converted = ToAsciiDigits(text());
    // setText does not emit textEdited: the owner hears the change through textChanged, as for
    // any text set, whether or not a digit was replaced.
    if (converted == text())
        emit textChanged(converted);
    else
        setText(converted);
    QLineEdit::focusOutEvent(event);
}
