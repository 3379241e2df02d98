#pragma once
// The form view of a flow condition: its name (shared by every node of its definition), And or
// Or, and its comparisons in a grid, edited in copies and applied together. Comparisons are made
// and changed in the flow condition dialog, copied and pasted between style sheets, and checked
// for known columns before they are applied.
#include "model/M070101_Group.h"
#include "views/FormViewBase.h"

#include <memory>

namespace Ui {
class V53_FormView;
}
class CGridCtrl;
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

    // The grid's text of one comparison: No, column, object, target, method (TAB-separated).
    static QString RowText(int row, const CM0200_FieldItem& field);

protected:
    int CheckBeforeApply() override;
    void ApplyToModel() override;

private:
    CM0503_If* Node() const;
    CM0701_If* Definition() const;
    CGridCtrl* Grid() const;
    void Load();
    void Show();
    void BuildGrid();
    void Renumber();
    void UpdateButtons();
    void Edit();
    void InsertField(std::unique_ptr<CM07010101_Field> field);
    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnRevert();
    void OnCopy();
    void OnPaste();
    QStringList KnownColumns() const;
    int FirstSelected() const;

    std::unique_ptr<Ui::V53_FormView> m_ui;
    CM070101_Group::FieldList m_aFields;
    QList<int> m_aCopiedRows;
    QString m_strAcceptedName;
    short m_nLogicalOperator = 0;
};
