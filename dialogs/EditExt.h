#pragma once
// A one-line edit in the controls' fixed font.
#include <QLineEdit>

class CEditExt : public QLineEdit {
    Q_OBJECT
public:
    explicit CEditExt(QWidget* parent = nullptr);
};
