#pragma once
// "ZWT:新旧列名変換": pairs each column the style sheet uses with a column of the file whose layout
// changed. One row per used column, those without a column of the same name first; column 1 of a
// row is a drop-down of "(不明)" and the file's columns no other row has. OK with unpaired rows asks
// message 170 (No keeps the dialog open); after OK (1) Answer() gives the new definitions and the
// old and new names. The grid's column widths are kept for the session.
#include "core/FieldRemapping.h"

#include <QDialog>
#include <memory>

namespace Ui {
class D133_Dialog;
}
class QComboBox;

class CD133_Dialog : public QDialog {
    Q_OBJECT
public:
    // The request must outlive the dialog.
    CD133_Dialog(QWidget* parent, const SFieldRemapRequest& request);
    ~CD133_Dialog() override;

    int GetUnassignedCount() const { return m_remapping.GetUnassignedCount(); }
    // The cell text of a row's column (grid rows count from 1).
    static QString CellText(int column, const QString& name);
    // The results, after OK.
    SFieldRemapAnswer Answer() const { return m_remapping.BuildAnswer(); }

    void accept() override;
    void reject() override;

private:
    void FillChoices();
    void OnChosen(int row, QComboBox* combo);
    void SaveWidths();

    std::unique_ptr<Ui::D133_Dialog> m_ui;
    const SFieldRemapRequest& m_request;
    CFieldRemapping m_remapping;
};
