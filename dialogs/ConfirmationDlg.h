#pragma once
// "内容が変更されています。現画面の設定内容を適用させますか？": はい (6) applies the view's edits,
// いいえ (7) drops them, キャンセル (2), Escape and the close box stay on the view. The check box
// switches the question off: はい and いいえ write "keep asking" back into the style sheet's
// show_dialog element (not a modification of the document); キャンセル writes nothing.
#include <QDialog>
#include <memory>

namespace Ui {
class ConfirmationDlg;
}
class CM0916_ShowDialog;

class CConfirmationDlg : public QDialog {
    Q_OBJECT
public:
    enum Result { kYes = 6, kNo = 7, kCancel = 2 };
    // The element is read now and written when the dialog ends with Yes or No; it must outlive
    // the dialog's one modal run.
    CConfirmationDlg(QWidget* parent, CM0916_ShowDialog* showDialog);
    ~CConfirmationDlg() override;

    void reject() override { done(kCancel); }
    short KeepAsking() const { return m_nKeepAsking; }

private:
    void Answer(int result);

    std::unique_ptr<Ui::ConfirmationDlg> m_ui;
    CM0916_ShowDialog* m_pShowDialog;
    short m_nKeepAsking = 1;
};
