#pragma once
// The form view of a style statement: its name, its text in the statement editor and the style
// sheet's word-wrap choice. Edits stay in the view until applied (apply button, or the commit
// entry the frame calls before it leaves the view). It also serves the find-and-replace engine
// (CStyleBunViewAccess), switches the find-and-replace states back and forth on Undo, and turns
// a click on a column reference into the column-processing dialog through a launcher.
//
// The view names its node by id: after an undo of a find-and-replace run it may show another
// statement, the tree's current one.
#include "model/M0602_UndoStyleBun.h"
#include "prepare/StyleBunViewAccess.h"
#include "views/FormViewBase.h"

#include <functional>
#include <memory>

namespace Ui {
class V52_FormView;
}
class CM0501_StyleBun;
class CM0602_StyleBun;
class CStyleEditCtrlEx;

class CV52_FormView : public CFormViewBase, public CStyleBunViewAccess {
    Q_OBJECT
public:
    explicit CV52_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV52_FormView() override;

    // The frame's commit entry: No leaves the view.
    int ApplyIfModified(bool ask) override { return ApplyIfModified(ask, false); }
    // The find-and-replace engine's: with `stayOnNo`, No keeps the user on the view too.
    int ApplyIfModified(bool ask, bool stayOnNo) override;

    // Editing helpers of the palette and the find-and-replace engine.
    void InsertFieldName(const QString& name);
    void SetEditSel(int start, int end) override;
    void GetEditSel(int& start, int& end) const override;
    QString GetEditText() const override;
    void ReplaceSelText(const QString& storedText) override;
    QString GetStyleBunText(bool selectionOnly) const override;
    void SetStyleBunText(const QString& storedText, int start, int end) override;
    void EmptyUndoBuffer() override;
    CM0602_UndoStyleBun::ViewState GetUndoState() const override;

    int ShownNodeId() const { return m_nNodeId; }
    int FlowNodeId() const override { return m_nNodeId; }
    CStyleEditCtrlEx* Editor() const;

    // Opens the column-processing dialog for a clicked reference (the name as shown); true when
    // the style sheet's processed columns changed. Until one is installed a click only logs.
    using ReferenceLauncher = std::function<bool(CV52_FormView& view, const QString& name)>;
    static void SetReferenceLauncher(ReferenceLauncher launcher);

    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

protected:
    int CheckBeforeApply() override;
    void ApplyToModel() override;
    void RefreshFromModel() override {}
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    CM0501_StyleBun* Node() const;
    CM0602_StyleBun* Definition() const;
    void Load();
    void Fill();
    void SetWrapMode();
    void OnChange();
    void UpdateButtons();
    int Validate();
    void OnApply();
    void OnRevert();
    void OnUndo();
    void SwitchFindReplaceStates();
    void OnReferencePress(int position);
    // Inserting a branch or a condition splits the statement at the caret or the selection.
    void SplitStyleBun(bool branch);
    bool NameHasFocus() const;

    std::unique_ptr<Ui::V52_FormView> m_ui;
    int m_nNodeId = 0;
    short m_nWordWrap = 1;
    QString m_strName;
    QString m_strAppliedName;
    QString m_strText;
    bool m_bFilling = false;
};
