#pragma once
// "ZWT:ファイル収集完了": where the file collection's result log lies; "詳細表示(&D)" opens it
// with the desktop's program (message 229 when nothing can open it; the dialog stays).
// Enter does nothing; "閉じる(&C)", Escape and the close box end it with 2.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class D7131_Dialog;
}
class CZWTINI;

class CD7131_Dialog : public QDialog {
    Q_OBJECT
public:
    CD7131_Dialog(QWidget* parent, const CZWTINI* ini);
    ~CD7131_Dialog() override;

    void accept() override {}
    void reject() override { done(2); }
    QString LogPath() const;
    int OnShowDetail();
    // Tests: what opens a file (the desktop's program by default); 0 when opened.
    void SetOpener(std::function<int(const QString&)> opener) { m_opener = std::move(opener); }

private:
    std::unique_ptr<Ui::D7131_Dialog> m_ui;
    const CZWTINI* m_pIni;
    std::function<int(const QString&)> m_opener;
};
