#pragma once
// "中間ファイル": for the row-extraction, sort and column-processing results of test and batch
// runs, whether each is written and to which file. Paths are not checked here; the runs' output
// checks test them.
#include <QString>
#include <QWidget>
#include <array>
#include <memory>

namespace Ui {
class D7223_Page;
}
class QCheckBox;
class QPushButton;
class CEditFName;

class CD7223_Page : public QWidget {
    Q_OBJECT
public:
    struct Row {
        short output = 0; // 1: the file is written
        QString fname;
    };
    using Rows = std::array<Row, 3>; // record selection, sort file, string conversion

    explicit CD7223_Page(const Rows& rows, QWidget* parent = nullptr);
    ~CD7223_Page() override;
    const Rows& Values() const { return m_rows; }
    // The browse button of a row: the save dialog, then the row's path.
    void OnBrowse(int row);

private:
    void UpdateButtons();
    QCheckBox* Check(int row) const;
    CEditFName* Edit(int row) const;
    QPushButton* Browse(int row) const;

    std::unique_ptr<Ui::D7223_Page> m_ui;
    Rows m_rows;
};
