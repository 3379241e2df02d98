#pragma once
// A number box: full-width digits ("０".."９") become ASCII digits when the box loses the focus
// (the text is written back even when nothing changed, as a change the owner sees); other
// characters stay. Dialogs read it with GetNumber, which converts the same way, so a number typed
// in full-width digits is a number also when Enter ends the dialog before the focus moved.
#include <QLineEdit>

class CNumberEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CNumberEdit(QWidget* parent = nullptr);
    static QString ToAsciiDigits(const QString& text);
    // False for an empty box, anything but optional blanks around ASCII or full-width digits,
    // and a value beyond the range of int.
    bool GetNumber(int& value) const;

protected:
    void focusOutEvent(QFocusEvent* event) override;
};
