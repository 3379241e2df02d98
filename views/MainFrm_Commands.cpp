// The frame's process menu (jump to a step of the job), the options and the manuals.
#include "views/MainFrm.h"

#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/ZWT.h"
#include "dialogs/D722_Dialog.h"
#include "model/KSX.h"
#include "views/TreeProcessView.h"

#include <QFileInfo>

namespace {
struct SProcessItem {
    int id;
    CTreeProcessView::FixedItem item;
    // False leaves keyboard focus where it is, so the step is selected without the tree taking
    // over the keys.
    bool focusTree;
};
// Two ids may lead to one step: 32855 and 32833 both select kTestRun, but only the first moves
// focus to the tree.
const SProcessItem kProcessItems[] = {
    {32847, CTreeProcessView::kInputFile, true},     {32848, CTreeProcessView::kSample, true},
    {32849, CTreeProcessView::kAutoGenerate, true},  {32850, CTreeProcessView::kExtract, true},
    {32851, CTreeProcessView::kSort, true},          {32852, CTreeProcessView::kNewFieldList, true},
    {32853, CTreeProcessView::kTestAllField, true},  {32884, CTreeProcessView::kStyle, true},
    {32855, CTreeProcessView::kTestRun, true},       {32856, CTreeProcessView::kBatchRun, true},
    {32833, CTreeProcessView::kTestRun, false},      {32834, CTreeProcessView::kBatchRun, false},
};

// Returns null for an id outside the table, so callers also use it as a membership test.
const SProcessItem* ProcessItem(int id)
{
    for (const SProcessItem& p : kProcessItems) {
        if (p.id == id)
            return &p;
    }
    return nullptr;
}
} // namespace

bool CMainFrame::IsFrameMenuCommand(int id) const
{
    // Must accept the same ids as the dispatch in OnFrameMenuCommand; an id accepted here alone
    // would do nothing there.
    return ProcessItem(id) || (id >= 32858 && id <= 32861) || id == 32873 || id == 32886;
}

void CMainFrame::OnFrameMenuCommand(int id)
{
    // The four option ids become pages 0 to 3: 32860 - 32858 opens page 2.
    if (ProcessItem(id))
        OnProcessMenu(id);
    else if (id >= 32858 && id <= 32861)
        OnOptions(id - 32858);
    else if (id == 32873)
        OnHelpGuide();
    else if (id == 32886)
        OnHelpReference();
}

void CMainFrame::OnProcessMenu(int id)
{
    const SProcessItem* p = ProcessItem(id);
    if (!p || !m_pTree)
        return;
    // The tree's own selection change asks the shown view first; a refusal keeps the old item.
    m_pTree->setCurrentItem(m_pTree->GetFixedItem(p->item));
    if (p->focusTree)
        m_pTree->setFocus(Qt::OtherFocusReason);
}

void CMainFrame::OnOptions(int page)
{
    CKSX* doc = Document();
    CZWTApp* app = App();
    if (!doc || !app || !app->GetINI())
        return;
    // True only while the document has no path and neither it nor the frame reports a change.
    const bool excelEditable = doc->GetPathName().isEmpty() && !doc->m_bModified && !IsModified();
    CD722_Dialog dlg(this, page, *doc, *app->GetINI(), excelEditable);
    if (dlg.DoModal() != 1)
        return;
    UpdatePaletteVisibility();
    UpdateReplaceDlgVisibility();
    UpdateCommands();
}

void CMainFrame::OnHelpGuide()
{
    CZWTApp* app = App();
    // Without an INI the path is empty, which fails the isFile test in OpenManual and ends in the
    // missing-file message.
    OpenManual(app && app->GetINI() ? app->GetINI()->GetHelpGuide() : QString(), 291, 290,
               QStringLiteral("ユーザーズガイド"));
}

void CMainFrame::OnHelpReference()
{
    CZWTApp* app = App();
    OpenManual(app && app->GetINI() ? app->GetINI()->GetHelpReference() : QString(), 293, 292,
               QStringLiteral("リファレンス"));
}

void CMainFrame::OpenManual(const QString& path, int missingText, int missingCaption, const QString& name)
{
    // Holds copies of both strings and names no parent window, so the callback depends on neither
    // this frame nor the caller's arguments.
    const auto failed = [path, name] { CMessageAlert(nullptr, 1063, 1062, MessageType::kError, path, name); };
    if (!QFileInfo(path).isFile())
        CMessageAlert(this, missingText, missingCaption, MessageType::kError, path);
    else if ((m_documentOpener ? m_documentOpener(path) : OpenWithDesktop(path, failed)) != 0)
        failed();
}
