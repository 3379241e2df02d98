// The main window's column-name palette, find-and-replace dialog and find-and-replace engine.
#include "core/ZWT.h"
#include "dialogs/D5211_Page.h"
#include "dialogs/D5212_Page.h"
#include "dialogs/D521_Dialog.h"
#include "dialogs/ReplaceStyleBunDlg.h"
#include "model/KSX.h"
#include "model/M0501_StyleBun.h"
#include "model/M05_ProcedureFlow.h"
#include "prepare/E01_FindReplaceProc.h"
#include "views/MainFrm.h"
#include "views/TreeProcessView.h"
#include "views/V52_FormView.h"

#include <QTreeWidgetItem>

CZWTINI* CMainFrame::GetINI() const
{
    CZWTApp* app = m_pApp ? m_pApp : CZWTApp::Instance();
    return app ? app->GetINI() : nullptr;
}

// ---- palette ----

CD521_Dialog* CMainFrame::GetPalette() const { return m_pPalette.data(); }

void CMainFrame::ShowPalette()
{
    if (!m_pPalette) {
        m_pPalette = new CD521_Dialog(this);
        // Beside the statement editor rather than over it.
        m_pPalette->move(geometry().right() - m_pPalette->sizeHint().width() - 24, geometry().top() + 80);
    }
    m_bPaletteAutoHidden = false;
    m_pPalette->Create();
    UpdateCommands();
}

void CMainFrame::OnPalette()
{
    if (m_pPalette && m_pPalette->isVisible()) {
        m_pPalette->hide(); // hidden by the user: the visibility rule leaves it hidden
        m_bPaletteAutoHidden = false;
        UpdateCommands();
        return;
    }
    ShowPalette();
}

void CMainFrame::RefreshPalettePage(int page)
{
    if (!m_pPalette)
        return;
    if (page == 0)
        m_pPalette->InputPage()->RefreshList();
    else
        m_pPalette->ProcessedPage()->RefreshList();
}

void CMainFrame::SetPaletteInsertTarget(int target)
{
    // A find that moves to another statement shows a new statement view; the target stays on
    // the replace dialog the user is working in.
    if (target == 1 && IsReplaceBusy())
        return;
    if (m_pPalette)
        m_pPalette->SetInsertTarget(target);
}

bool CMainFrame::IsFindReplaceCommandEnabled(int id, bool& checked) const
{
    if (id == 32806)
        checked = m_pPalette && m_pPalette->isVisible();
    return IsPaletteWanted();
}

// ---- replace dialog and engine ----

CReplaceStyleBunDlg* CMainFrame::GetReplaceDlg() const { return m_pReplaceDlg.data(); }

void CMainFrame::OnReplace()
{
    if (!m_pReplaceDlg)
        m_pReplaceDlg = new CReplaceStyleBunDlg(this);
    m_bReplaceAutoHidden = false;
    m_pReplaceDlg->Create();
}

bool CMainFrame::IsReplaceBusy() const { return m_pReplaceDlg && (m_pReplaceDlg->IsBusy() || m_pReplaceDlg->IsUndo()); }

void CMainFrame::SetReplaceUndoFlag(bool on)
{
    if (m_pReplaceDlg)
        m_pReplaceDlg->SetUndoFlag(on);
}

void CMainFrame::DisableReplace()
{
    if (m_pReplaceDlg)
        m_pReplaceDlg->DisableReplace();
}

CE01_FindReplaceProc* CMainFrame::CreateFindReplaceProc()
{
    m_pFindReplaceProc.reset();
    CKSX* doc = Document();
    if (!m_pReplaceDlg || !doc)
        return nullptr;
    m_pFindReplaceProc = std::make_unique<CE01_FindReplaceProc>(this, doc->m_pProcedureFlow.get(),
                                                                doc->m_pStyleDefinitions.get(), m_pReplaceDlg->Settings());
    return m_pFindReplaceProc.get();
}

void CMainFrame::DropFindReplaceProc()
{
    m_pFindReplaceProc.reset();
    if (m_pReplaceDlg)
        m_pReplaceDlg->ApplyTagTemplate();
}

CStyleBunViewAccess* CMainFrame::GetStyleBunView()
{
    return qobject_cast<CV52_FormView*>(GetLiveView(EFormView::V52));
}

int CMainFrame::GetSelectedNodeId() const
{
    const CM0501_StyleBun* statement = m_pTree->GetCurrentStyleBun();
    return statement ? statement->GetItemId() : 0;
}

void CMainFrame::SelectNode(int nodeId)
{
    // An ordinary selection: the shown view is asked first (the engine has applied it), then
    // the node's view replaces it before this returns.
    const CKSX* doc = Document();
    CM0500_StyleItem* node = doc && doc->m_pProcedureFlow ? doc->m_pProcedureFlow->FindItem(nodeId) : nullptr;
    if (node && node->m_pTreeItem)
        m_pTree->setCurrentItem(static_cast<QTreeWidgetItem*>(node->m_pTreeItem));
}
