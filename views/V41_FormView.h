#pragma once
// The form view of "ソート": the style sheet's sort keys in a grid, one row per key with its
// column, direction and first conversion table. Keys are added, changed, reordered, deleted,
// copied and pasted (whole or by parts) in a working list of copies; the document takes the list
// only on apply or when the frame commits the view.
//
// Its test sorts all records of all input files with the keys in the document, after the row
// extraction while the process-wide option is on, writes the sort test file and has the
// file-display script show it with the row-extraction file and the monthly log.
//
// One key is edited in the sort key dialog, reached through SetSortKeyDialog so that the view
// does not depend on how the dialog is built.
#include "model/SortViewValues.h"
#include "views/CellSelectionListView.h"
#include "views/RecordTestSteps.h"

#include <QStringList>
#include <functional>
#include <memory>

namespace Ui {
class V41_FormView;
}
class CKSX;
struct CSortKeyDialogValues;

class CV41_FormView : public CCellSelectionListView {
    Q_OBJECT
public:
    explicit CV41_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV41_FormView() override;

    // Opens the sort key dialog on `values` (empty for a new key); QDialog::Accepted when the
    // values were filled. Until one is installed add and change only log.
    using SortKeyDialog = std::function<int(CKSX& ksx, CSortKeyDialogValues& values, QWidget* parent)>;
    static void SetSortKeyDialog(SortKeyDialog dialog);

    // Run the row extraction before the sort test; 1 when the program starts, kept for the process.
    static bool SortTestOption();
    static void SetSortTestOption(bool on);

    void SaveColumnWidths() override;

    const CSortViewValues& WorkingList() const { return m_working; }

    // A DB column the style sheet uses (case-sensitive); an empty name is not known.
    bool IsKnownColumn(const QString& name) const;
    // 0 when every key names a known column; else 1 after message 390.
    int CheckColumnNames();
    // The sort test on the keys in the document; 0 on success or cancel, 1 on failure.
    int ExecUnitTest();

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
    QStringList KnownColumns() const;
    static QString RowText(const CM0301_Field& key);
    void InsertKey(std::unique_ptr<CM0301_Field> key);
    void UpdateKeyRow(int row);
    void ShowSortTestOption();
    void OnUp();
    void OnDown();
    void OnDelete();
    void OnAdd();
    void OnChange();
    void OnApply();
    void OnRevert();
    void OnTest();
    void OnEditCopy() override;
    void OnEditPaste() override;
    // The steps under the progress window; `cancelled` is set when the user cancelled.
    int RunUnitTest(bool& cancelled);

    std::unique_ptr<Ui::V41_FormView> m_ui;
    CSortViewValues m_working;
    CRecordTestSteps::RecordList m_aTestRecords;
};
