#pragma once
// The form view of a flow condition: its name (shared by every node of its definition), And or
// Or, and its comparisons in the shared condition list, edited in copies and applied together.
// Comparisons are made and changed in the flow condition dialog, copied and pasted between style
// sheets, and checked for known columns before they are applied.
#include "model/M070101_CopyGroup.h"
#include "model/M070101_Group.h"
#include "views/ConditionList.h"
#include "views/FormViewBase.h"

#include <memory>

namespace Ui {
class V53_FormView;
}
class CM0503_If;
class CM0701_If;

class CV53_FormView : public CFormViewBase {
    Q_OBJECT
public:
    explicit CV53_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV53_FormView() override;

    int ApplyIfModified(bool ask) override;
    void SaveColumnWidths() override;

    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

protected:
    int CheckBeforeApply() override;
    void ApplyToModel() override;

private:
    using ComparisonList = CConditionList<CM07010101_Field, CM070101_Group, CM070101_CopyGroup>;

    CM0503_If* Node() const;
    CM0701_If* Definition() const;
    void Load();
    void Show();
    void BuildGrid();
    void UpdateButtons();
    void OnRevert();
    QStringList KnownColumns() const;

    std::unique_ptr<Ui::V53_FormView> m_ui;
    ComparisonList* m_pList = nullptr; // a child of the view
    QString m_strAcceptedName;
    short m_nLogicalOperator = 0;
};
