#pragma once
// The single-column test pane of typed data: テスト runs the owner's test on whatever its input
// field holds (one line per input column); nothing is stored in the test settings.
#include <QWidget>
#include <memory>

namespace Ui {
class D2103_Dialog;
}
class CTestOneFieldOwner;

class CD2103_Dialog : public QWidget {
    Q_OBJECT
public:
    explicit CD2103_Dialog(CTestOneFieldOwner& owner, QWidget* parent = nullptr);
    ~CD2103_Dialog() override;

private:
    std::unique_ptr<Ui::D2103_Dialog> m_ui;
    CTestOneFieldOwner& m_owner;
};
