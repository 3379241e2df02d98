#pragma once
// "ZWT:PT-K7 起動確認": PT-K7 still has documents open; retry (4), end PT-K7 (7) or cancel (2).
// Enter does nothing; Escape and the close box cancel.
#include <QDialog>
#include <memory>

namespace Ui {
class PTK7_Dialog;
}

class CPTK7_Dialog : public QDialog {
    Q_OBJECT
public:
    enum Result { kCancel = 2, kRetry = 4, kEndApplication = 7 };
    explicit CPTK7_Dialog(QWidget* parent = nullptr);
    ~CPTK7_Dialog() override;

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    std::unique_ptr<Ui::PTK7_Dialog> m_ui;
};
