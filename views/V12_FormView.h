#pragma once
// The form view of "スタイル文自動生成": the sample document the user finished in the layout
// application and the section to read, and the run that turns its record blocks into style
// statements. Path, section and the document's section names are a working copy that the
// silent commit (leaving the view, saving, or the execute button) copies into the style sheet.
// The completion report's pick moves the tree to the new statements or to the test run; that
// switch happens after the run has returned, so the view is never destroyed inside its handler.
#include "model/M0104_LayoutDoc.h"
#include "views/RunFormViewBase.h"

#include <memory>

namespace Ui {
class V12_FormView;
}
class CM01_FileProcess;

class CV12_FormView : public CRunFormViewBase {
    Q_OBJECT
public:
    explicit CV12_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV12_FormView() override;

    // Execute needs an input file, the three sample records, a document and a section.
    void UpdateButtons();
    void UpdateControlStates() override { UpdateButtons(); }
    void DoAction() override;

protected:
    void ApplyToModel() override;

private:
    CM01_FileProcess* FileProcess() const;
    void LoadFromModel();
    // Acts on the completion report's pick: 1 the first top-level statement, 2 the test run.
    void GoToPick(int pick);

    std::unique_ptr<Ui::V12_FormView> m_ui;
    LayoutDocViewValues m_doc;
};
