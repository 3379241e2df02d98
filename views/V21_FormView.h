#pragma once
// The form view of "処理内容一覧": every processed column of the style sheet in a grid, one row
// per column with a summary of its processing. Columns are added, changed, reordered, deleted,
// copied and pasted (whole or by parts) in a working list of deep copies; the document takes the
// list only on apply or when the frame commits the view.
//
// One column is edited in the column-processing dialog, reached through SetColumnDialog so that
// the view does not depend on how the dialog is built.
#include "model/NewFieldListValues.h"
#include "views/CellSelectionListView.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class V21_FormView;
}
class CKSX;
class CM0402_NewField;
struct CNewFieldDialogValues;

class CV21_FormView : public CCellSelectionListView {
    Q_OBJECT
public:
    explicit CV21_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV21_FormView() override;

    // Opens the column-processing dialog on `values` (empty for a new column) at `page` (0-3),
    // with the names of the view's processed columns and the name fixed for a column the
    // statements or conditions use; QDialog::Accepted when the values were filled. Until one is
    // installed add and change only log.
    using ColumnDialog = std::function<int(CKSX& ksx, CNewFieldDialogValues& values, const QStringList& columnNames,
                                           int page, bool nameFixed, QWidget* parent)>;
    static void SetColumnDialog(ColumnDialog dialog);

    void SaveColumnWidths() override;

    const CNewFieldListValues& WorkingList() const { return m_working; }

    // A free name for a pasted column: the copied name, else the name with the naming suffix and
    // a number (an existing "name~n" counts on from its base).
    QString MakeUniqueName(const QString& name) const;
    // A name of the working list, a DB column or one of the seven reserved column names.
    bool IsNameTaken(const QString& name) const;
    // An intermediate column name or a DB column the style sheet uses.
    bool IsValidInputName(const QString& name) const;
    // The name of the first processed column with a selected cell that a style statement or a
    // condition names; empty when none is.
    QString IsSelectionInUse() const;
    // 0 when every input column of the working list is valid; else 1 after message 390.
    int CheckInputColumns();

protected:
    int CheckBeforeApply() override;
    void ApplyToModel() override;
    void RefreshFromModel() override;
    void SwapEntries(int first, int second) override;
    QAbstractButton* DeleteButton() const override;
    void RemoveEntry(int index) override;
    void UpdateButtons() override;
    void OnGridDblClick(int row) override;

private:
    void LoadWorkingList();
    void BuildGrid();
    // "No, name, input, selection, table, words"; with `checkInputs` the input cell stays empty
    // when some input column is not valid.
    QString RowText(const CM0402_NewField& field, bool checkInputs) const;
    void InsertColumn(std::unique_ptr<CM0402_NewField> field);
    void UpdateColumnRow(int row);
    QStringList ColumnNames() const;
    void OnUp();
    void OnDown();
    void OnDelete();
    void OnAdd();
    void OnChange();
    void OnApply();
    void OnRevert();
    void OnEditCopy() override;
    void OnEditPaste() override;

    std::unique_ptr<Ui::V21_FormView> m_ui;
    CNewFieldListValues m_working;
};
