#pragma once
// The form view of "サンプル作成": the sample document and its section, which records go into the
// sample text (sample records and input record numbers), which columns are typeset in which
// order, and whether the typeset sample replaces the document's section text or is appended to
// it; and the run that makes the sample database, the sample tagged text, its result log and
// the typeset sample, ending in the completion report. A working copy, committed silently.
#include "model/M0104_LayoutDoc.h"
#include "views/RunFormViewBase.h"

#include <QList>
#include <functional>
#include <memory>

namespace Ui {
class V11_FormView;
}
class CM01_FileProcess;
class CM010201_Order;
class CRunLocks;

class CV11_FormView : public CRunFormViewBase {
    Q_OBJECT
public:
    explicit CV11_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV11_FormView() override;

    void UpdateControlStates() override;
    void DoAction() override;

    // The typesetting-column dialog: gets the used columns and the typesetting columns; on
    // QDialog::Accepted `layout` holds the new typesetting columns in order. Until one is
    // installed the button does nothing.
    using ColumnUseDialog =
        std::function<int(const QList<CM010201_Order*>& used, QList<CM010201_Order*>& layout, QWidget* parent)>;
    static void SetColumnUseDialog(ColumnUseDialog dialog);

    // Cut, copy, paste and delete act on the record-number edit while it has the focus.
    bool HandlesCommand(int id) const override;
    bool IsCommandEnabled(int id, bool& checked) const override;
    void OnCommand(int id) override;

protected:
    void ApplyToModel() override;

private:
    CM01_FileProcess* FileProcess() const;
    void LoadSettings();
    // The used columns by use order, and of those the typesetting columns by position.
    void BuildColumnLists();
    void SetControls();
    void OnLayoutMode(short mode);
    void OnColumnDialog();
    enum Outcome { kDone, kFailed, kCancelled };
    // The stages of a run under its progress window, and the report after the last; the run's
    // locks are given back before the report.
    int RunStages(CM01_FileProcess& process, CRunLocks& locks);

    std::unique_ptr<Ui::V11_FormView> m_ui;
    LayoutDocViewValues m_doc;
    short m_nAve = 0, m_nMin = 0, m_nMax = 0;
    QString m_strNum;
    short m_nLayoutOutput = 0;
    QList<CM010201_Order*> m_aUsed;
    QList<CM010201_Order*> m_aLayout;
};
