#pragma once
// The form view of "入力ファイル": the format all input files share, the title and first data
// record numbers, the ordered list of input files, and the columns the style sheet uses. Every
// file added or changed is read whole and checked (CV13_InputFiles) before it enters the list.
// Edits stay in the working state until applied; format and record numbers can only change
// while the list is empty.
#include "views/FormViewBase.h"
#include "views/V13_InputFiles.h"

#include <memory>

namespace Ui {
class V13_FormView;
}
class CGridCtrl;
class QLineEdit;

class CV13_FormView : public CFormViewBase {
    Q_OBJECT
public:
    explicit CV13_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV13_FormView() override;

    const CV13_InputFiles& Working() const { return m_files; }
    CGridCtrl* Grid() const;
    void SaveColumnWidths() override;

    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

protected:
    void ApplyToModel() override;
    void RefreshFromModel() override;

private:
    CM0101_OrgDB* OrgDB() const;
    CM0102_FldFormat* FldFormat() const;
    void ShowSettings();
    void UpdateButtons();
    void BuildGrid();
    void AddInputFileRow(const CM010101_Order& file);
    void WriteRow(int row, const CM010101_Order& file);
    void RenumberRows();
    void ReadEdits();
    void OnFormat(short format);
    void OnAdd();
    void OnChange();
    void OnDelete();
    void MoveSelectedRow(int step);
    void OnSelectFields();
    void OnApply();
    void OnRevert();
    // The file dialog and what follows it up to a read file; null when the command ends.
    std::unique_ptr<CM010101_Order> ChooseAndReadFile(const QString& folder);
    QString InitialFolder() const;
    QLineEdit* FocusedEdit() const;

    std::unique_ptr<Ui::V13_FormView> m_ui;
    CV13_InputFiles m_files;
};
