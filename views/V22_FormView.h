#pragma once
// The form view of "全列テスト": every processed column of the document, with its first input
// column, tested on one sample record or one original record; the grid shows the first input's
// value and the processed value of each column. The only thing the view changes is the test
// settings (kind, sample record, record number), written at once and never marking the document
// modified; there is nothing to apply. A failed test leaves the previous results in the grid.
#include "views/FormViewBase.h"

#include <memory>

namespace Ui {
class V22_FormView;
}
class CE22_TestAllField;
class CM0101_OrgDB;
class CM0404_TestAllField;
class CV221_Dialog;
class CV222_Dialog;

class CV22_FormView : public CFormViewBase {
    Q_OBJECT
public:
    explicit CV22_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV22_FormView() override;

    int ApplyIfModified(bool) override { return 0; }
    void SaveColumnWidths() override;

    // Runs the test with the current settings and shows its results; a CColumnTestStep::Result.
    int ExecTestAllField();

    CM0404_TestAllField& TestSettings() const;
    const CM0101_OrgDB& OrgDB() const;
    bool HasProcessedColumns() const;
    short GetTestDB() const { return m_nTestDB; }

protected:
    bool AsksBeforeApply() const override { return false; }

private:
    void InitRadios();
    void BuildGrid();
    void ShowTestPane();
    void ChooseTestDB(short testDB);
    void ShowResults(const CE22_TestAllField& test);

    std::unique_ptr<Ui::V22_FormView> m_ui;
    short m_nTestDB = 0;
    CV221_Dialog* m_pSamplePane = nullptr;
    CV222_Dialog* m_pRecordPane = nullptr;
};
