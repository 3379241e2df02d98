#pragma once
// The form view of "行抽出": And or Or and the row-extraction conditions in the shared condition
// list, edited in copies and applied together, each condition on a used input column or the
// DB record number. Its test extracts rows from all records of all input files with the settings
// in the document, writes them to the row-extraction test file and has the file-display script
// show that file and the monthly log.
#include "model/M02_CopyRecordSelection.h"
#include "model/M02_RecordSelection.h"
#include "views/ConditionList.h"
#include "views/FormViewBase.h"
#include "views/RecordTestSteps.h"

#include <memory>

namespace Ui {
class V31_FormView;
}

class CV31_FormView : public CFormViewBase {
    Q_OBJECT
public:
    explicit CV31_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV31_FormView() override;

    void SaveColumnWidths() override;

    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

    // The row-extraction test on the settings in the document; 0 on success or cancel, 1 on failure.
    int ExecUnitTest();

protected:
    int CheckBeforeApply() override;
    void ApplyToModel() override;

private:
    using RecordConditionList = CConditionList<CM0201_Field, CM02_RecordSelection, CM02_CopyRecordSelection>;

    CM02_RecordSelection* Selection() const;
    void Load();
    void Show();
    void BuildGrid();
    void UpdateButtons();
    void OnRevert();
    void OnTest();
    // The steps under the progress window; `cancelled` is set when the user cancelled.
    int RunUnitTest(bool& cancelled);
    QStringList KnownColumns() const;

    std::unique_ptr<Ui::V31_FormView> m_ui;
    RecordConditionList* m_pList = nullptr; // a child of the view
    short m_nLogicalOperator = 0;
    CRecordTestSteps::RecordList m_aTestRecords;
};
