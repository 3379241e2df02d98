#pragma once
// The form view of a branch: its comment, which its tree label shows ("分岐" or "分岐(comment)"),
// and a fixed explanation. Any comment is accepted, an empty one too.
#include "views/FormViewBase.h"

#include <memory>

namespace Ui {
class V51_FormView;
}
class CM0502_Branch;

class CV51_FormView : public CFormViewBase {
    Q_OBJECT
public:
    explicit CV51_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV51_FormView() override;

    // No leaves the view without copying; Cancel keeps it.
    int ApplyIfModified(bool ask) override;

    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

protected:
    void ApplyToModel() override;

private:
    CM0502_Branch* Node() const;
    void Fill();
    void UpdateButtons();

    std::unique_ptr<Ui::V51_FormView> m_ui;
};
