#pragma once
// The form view of "テスト実行": the records of a test run (ticked sample records and record
// numbers of the input files), its test tagged text, an optional test document from a template,
// and the run itself. Like the batch run view it keeps a working copy that the silent commit
// copies into the style sheet.
#include "model/M0104_LayoutDoc.h"
#include "views/RunFormViewBase.h"

#include <memory>

namespace Ui {
class V61_FormView;
}
class CM08_Execution;

class CV61_FormView : public CRunFormViewBase {
    Q_OBJECT
public:
    explicit CV61_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV61_FormView() override;

    void UpdateControlStates() override;
    void DoAction() override;

    // Cut, copy, paste and delete act on the record-number edit while it has the focus.
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

protected:
    void ApplyToModel() override;

private:
    CM08_Execution* Execution() const;
    void LoadSettings();
    void SetControls();
    void OnSampleFlag(short& flag, bool checked);

    std::unique_ptr<Ui::V61_FormView> m_ui;
    short m_nSampleInput = 0;
    int m_nOrgDBNum = 0;
    short m_nAve = 0, m_nMin = 0, m_nMax = 0;
    QString m_strRecords;
    QString m_strTextFName;
    short m_nTextEncoding = 3;
    short m_nTextOpen = 0;
    short m_nDocOutput = 0;
    QString m_strDocFName;
    short m_nDocOpen = 0;
    LayoutDocViewValues m_template;
};
