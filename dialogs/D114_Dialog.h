#pragma once
// "ZWT:サンプル作成完了": the record and byte totals a finished sample creation read and wrote,
// and its result log, which "詳細表示(&D)" opens with the desktop's program (message 229 when
// nothing can open it; the dialog stays). Enter does nothing; "閉じる(&C)", Escape and the close
// box end it with 2.
#include <QDialog>
#include <functional>
#include <memory>

namespace Ui {
class D114_Dialog;
}
class CE11_CreateSampleLog;

class CD114_Dialog : public QDialog {
    Q_OBJECT
public:
    CD114_Dialog(QWidget* parent, const CE11_CreateSampleLog& log);
    CD114_Dialog(QWidget* parent, qint64 inputRecords, qint64 inputBytes, qint64 outputRecords, qint64 outputBytes,
                 const QString& logPath);
    ~CD114_Dialog() override;

    void accept() override {}
    void reject() override { done(2); }
    int OnShowDetail();
    // Tests: what opens a file (the desktop's program by default); 0 when opened.
    void SetOpener(std::function<int(const QString&)> opener) { m_opener = std::move(opener); }

private:
    std::unique_ptr<Ui::D114_Dialog> m_ui;
    QString m_strLogPath;
    std::function<int(const QString&)> m_opener;
};
