#pragma once
// "ZWT:スタイル文自動生成完了": the input records of a finished automatic generation and the
// style statement made for each, and the next step the user picks: 1 show the statements,
// 2 run the test, 3 just close (also Escape and the close box). The dialog always ends with 2;
// the caller reads the pick from Result(). Enter does nothing.
#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class D121_Dialog;
}
class CE12_AutoCreateKSX;

class CD121_Dialog : public QDialog {
    Q_OBJECT
public:
    enum Result { kShowStatements = 1, kTestRun = 2, kClose = 3 };
    CD121_Dialog(QWidget* parent, const CE12_AutoCreateKSX& run);
    // The run's two lists, pairwise by index.
    CD121_Dialog(QWidget* parent, const QStringList& labels, const QStringList& names);
    ~CD121_Dialog() override;

    int Result() const { return m_nResult; }
    void accept() override {}
    void reject() override;

private:
    void End(int result);

    std::unique_ptr<Ui::D121_Dialog> m_ui;
    int m_nResult = kClose;
};
