#pragma once
// The sort key dialog: one key's DB column, direction and conversion tables. It works on its own
// copy of the key's values; the caller takes them back on OK.
//
// The column list holds the columns the style sheet uses, in their order of use 1, 2, 3 ... up to
// the first missing number. A stored name is selected ignoring case; a name the list lacks stays
// the key's name with nothing selected, and OK is enabled whenever there is a name.
#include "model/SortKeyDialogValues.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class D411_Dialog;
}
class CConvTableListEditor;
class CKSX;

class CD411_Dialog : public QDialog {
    Q_OBJECT
public:
    CD411_Dialog(const CKSX& document, CSortKeyDialogValues values, QWidget* parent = nullptr);
    ~CD411_Dialog() override;

    // Runs the dialog on `values` and leaves the dialog's values there; QDialog::Accepted on OK.
    // The sort view's way to the dialog.
    static int Edit(const CKSX& document, CSortKeyDialogValues& values, QWidget* parent);
    // The used DB columns in their order of use, up to the first missing number.
    static QStringList ColumnOrder(const CKSX& document);
    // The values after OK (the tables only until taken).
    CSortKeyDialogValues TakeValues();

    void accept() override;
    void reject() override;

private:
    void FillColumnList();
    void UpdateButtons();

    std::unique_ptr<Ui::D411_Dialog> m_ui;
    CSortKeyDialogValues m_values;
    CConvTableListEditor* m_pEditor = nullptr; // a child of the dialog
};
