#pragma once
// The form view of "一括実行": which outputs the batch run writes (table-format text, tagged
// text, layout document from a template) and the run itself, framed by the output checks, the
// progress window, the milestone lines and the completion report. The settings are a working
// copy until the silent commit (leaving the view, saving, or the run button). Opening the view
// completes the output table's column list, and marks the style sheet modified where that changed
// a list the table writes by (列抽出、列名変更 on); an entry whose column nothing makes any more
// stays in it and is shown as missing, and the run fails naming it, as the automatic run does.
#include "model/M0804_TemplateDoc.h"
#include "model/M0808_OutputTable.h"
#include "views/RunFormViewBase.h"

#include <functional>
#include <memory>

namespace Ui {
class V62_FormView;
}
class CE65_CreateOutDateCheckFile;
class CM08_Execution;

class CV62_FormView : public CRunFormViewBase {
    Q_OBJECT
public:
    explicit CV62_FormView(const SFormViewContext& context, QWidget* parent = nullptr);
    ~CV62_FormView() override;

    void UpdateControlStates() override;
    void DoAction() override;

    // Shows the completion report of a successful run with tagged text or a document: the
    // run.s output-data-check results. Until one is installed nothing is shown.
    using CompletionLauncher = std::function<void(QWidget* parent, const CE65_CreateOutDateCheckFile& totals)>;
    static void SetCompletionLauncher(CompletionLauncher launcher);

protected:
    void ApplyToModel() override;

private:
    CM08_Execution* Execution() const;
    void LoadSettings();
    void SetControls();
    void OnSeparator(short flag);
    void OnColumnDialog();
    // The output table's columns to write that nothing makes: the run would fail naming the
    // first. The view shows them beside the column list's button.
    QStringList MissingColumns() const;
    void ShowMissingColumns();

    std::unique_ptr<Ui::V62_FormView> m_ui;
    OutputTableViewValues m_table;
    short m_nTextOutput = 0;
    QString m_strTextFName;
    short m_nTextEncoding = 3;
    short m_nTextOpen = 0;
    short m_nDocOutput = 0;
    QString m_strDocFName;
    short m_nDocOpen = 0;
    LayoutDocViewValues m_template;
};
