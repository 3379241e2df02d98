#pragma once
// "ZWT:開く　不明ファイル": a file the style sheet being opened names is missing. 参照 picks a
// replacement, which must carry exactly the missing file's name (case included; message 237
// otherwise), so that a moved job folder is found again. Results: 6 use GetNewFName(), 7 keep the
// name, 2 (キャンセル, Esc, close box) stop opening. はい is open only with a new file name.
#include <QDialog>
#include <memory>

namespace Ui {
class D110_Dialog;
}

class CD110_Dialog : public QDialog {
    Q_OBJECT
public:
    CD110_Dialog(QWidget* parent, const QString& ksxPath, const QString& missingPath, short kind, int number);
    ~CD110_Dialog() override;

    QString GetNewFName() const { return m_strNewFName; }
    void OnBrowse();

    void accept() override {}
    void reject() override { done(2); }

private:
    void SetNewFName(const QString& path);

    std::unique_ptr<Ui::D110_Dialog> m_ui;
    QString m_strMissingPath;
    QString m_strNewFName;
};
