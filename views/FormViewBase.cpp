/*
 * Carries the edit cycle shared by the form views: a view marks itself modified, ApplyIfModified
 * decides whether to ask, and Apply runs the check, the copy into the document and the refill
 * through virtual hooks. Return values follow one rule, 0 to go on and nonzero to stay. Column
 * widths live in a static table per view class, so they outlast the single view.
 */
#include "views/FormViewBase.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "dialogs/ConfirmationDlg.h"
#include "dialogs/DialogRunner.h"
#include "model/KSX.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"

#include <array>

CFormViewBase::CFormViewBase(EFormView kind, const SFormViewContext& context, QWidget* parent)
    : QWidget(parent), m_eKind(kind), m_context(context), m_pFrame(context.frame)
{
    setObjectName(ClassName(kind));
}

CFormViewBase::~CFormViewBase() = default;

QString CFormViewBase::ClassName(EFormView kind)
{
    static const char* const names[] = {"CV00_FormView", "CV10_FormView", "CV11_FormView", "CV12_FormView",
                                        "CV13_FormView", "CV20_FormView", "CV21_FormView", "CV22_FormView",
                                        "CV30_FormView", "CV31_FormView", "CV41_FormView", "CV50_FormView",
                                        "CV51_FormView", "CV52_FormView", "CV53_FormView", "CV60_FormView",
                                        "CV61_FormView", "CV62_FormView"};
    const int i = int(kind);
    // The names follow the order of EFormView: V13 has the value 4 and gives names[4],
    // "CV13_FormView". Count and values outside the enum give an empty string.
    return (i >= 0 && i < int(EFormView::Count)) ? QString::fromLatin1(names[i]) : QString();
}

// The QPointer turns null once the frame is destroyed, which the raw pointer in m_context does
// not.
CMainFrame* CFormViewBase::Frame() const { return m_pFrame.data(); }

QWidget* CFormViewBase::DialogParent()
{
    if (CMainFrame* frame = Frame())
        return frame;
    return this;
}

void CFormViewBase::SetModified(bool modified)
{
    // ModifiedChanged goes out on real changes only, so views may call this on every keystroke.
    if (m_bModified == modified)
        return;
    m_bModified = modified;
    emit ModifiedChanged(modified);
}

int CFormViewBase::ApplyIfModified(bool ask)
{
    if (!m_bModified)
        return 0;
    CKSX* doc = Document();
    CM0916_ShowDialog* showDialog = doc && doc->m_pInitial ? &doc->m_pInitial->m_ShowDialog : nullptr;
    if (ask && AsksBeforeApply() && showDialog && showDialog->GetConfirmation() == 1) {
        CConfirmationDlg dlg(DialogParent(), showDialog);
        switch (CDialogRunner::Exec(dlg)) {
        case CConfirmationDlg::kYes: return Apply() == 0 ? 0 : 1;
        // No lets the frame go on without touching the document; the modified flag stays set.
        case CConfirmationDlg::kNo: return 0;
        default: return 1;
        }
    }
    return Apply() == 0 ? 0 : 1;
}

int CFormViewBase::Apply()
{
    if (CheckBeforeApply() != 0)
        return 1;
    // A failed check has already returned, so the document is written only with checked values.
    ApplyToModel();
    SetModified(false);
    if (CKSX* doc = Document())
        doc->m_bModified = true;
    RefreshFromModel();
    return 0;
}

bool CFormViewBase::AskRevert(int textId, int captionId)
{
    CMessageAlert alert(DialogParent(), textId, captionId, MessageType::kYesNo);
    return alert.m_nResult == MessageAnswer::kYes;
}

bool CFormViewBase::HandlesCommand(int id) const
{
    (void)id;
    return false;
}

void CFormViewBase::OnCommand(int id) { (void)id; }

QList<int>& CFormViewBase::ColumnWidths(EFormView kind)
{
    static std::array<QList<int>, size_t(EFormView::Count)> widths;
    return widths[size_t(kind)];
}

void CFormViewBase::SaveGridWidths(const CGridCtrl& grid, int count)
{
    if (!grid.IsLaidOut())
        return; // widths made before any layout are guesses: the next view computes its own
    QList<int> widths;
    for (int c = 0; c < count && c < grid.GetCols(); ++c)
        widths.append(grid.GetColWidth(c));
    ColumnWidths(m_eKind) = widths;
}

bool CFormViewBase::RestoreGridWidths(CGridCtrl& grid) const
{
    const QList<int>& widths = ColumnWidths(m_eKind);
    // An empty list or a first width of 0 counts as nothing saved, and the caller sets its
    // defaults.
    if (widths.isEmpty() || widths.first() == 0)
        return false;
    // SetColWidth also cancels shared widths still waiting for the first show, so the restored
    // ones survive it.
    for (int c = 0; c < widths.size(); ++c)
        grid.SetColWidth(c, widths[c]);
    return true;
}
