#pragma once
// "ZWT:列抽出、列名変更": which columns of the output table are written and under which names.
// It edits the table element's column list directly: OK checks the grid (some column output, no
// empty name, no name twice, output or not; case counts), writes the flags and names back and
// ends with 1; a refused OK keeps the user's edits and writes nothing; Cancel changes nothing.
// A column that nothing makes any more is shown "（不明）" after its name; OK with its output
// unticked takes its entry out of the list, the only way such an entry leaves it.
#include <QDialog>
#include <memory>

namespace Ui {
class FieldModDlg;
}
class CGridCtrl;
class CM0808_OutputTable;

class CFieldModDlg : public QDialog {
    Q_OBJECT
public:
    CFieldModDlg(CM0808_OutputTable& table, QWidget* parent = nullptr);
    ~CFieldModDlg() override;

    CGridCtrl* Grid() const;
    void accept() override;

private:
    void Fill();
    // The grid's widths in pixels, each widened to its header and its longest text (up to 24
    // characters), and the grid as wide as all of them: every column opens whole.
    void SetWidths();
    // 0 when the grid passes; else the message is shown and the cell selected.
    int Validate(const QList<short>& flags, const QStringList& names);

    std::unique_ptr<Ui::FieldModDlg> m_ui;
    CM0808_OutputTable& m_table;
};
