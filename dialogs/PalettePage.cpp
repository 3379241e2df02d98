/*
 * Fills a palette page's list with names from the frame's document and remembers the selected one,
 * which a double click inserts into the palette's target.
 */
#include "dialogs/PalettePage.h"

#include "dialogs/D521_Dialog.h"
#include "dialogs/ListBoxExt.h"
#include "views/MainFrm.h"

CPalettePage::CPalettePage(CD521_Dialog* palette) : QWidget(palette), m_pPalette(palette) {}

void CPalettePage::ConnectList()
{
    connect(List(), &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> selected = List()->selectedItems();
        m_strChosen = selected.isEmpty() ? QString() : selected.first()->text();
    });
    connect(List(), &QListWidget::itemDoubleClicked, this, [this] { m_pPalette->InsertIntoTarget(m_strChosen); });
    RefreshList();
}

void CPalettePage::RefreshList()
{
    // Refilling would emit itemSelectionChanged; with the list's signals blocked the lambda does
    // not run, so the old choice is cleared by hand below.
    const QSignalBlocker block(List());
    List()->clear();
    CMainFrame* frame = m_pPalette->Frame();
    List()->addItems(Names(frame != nullptr ? frame->Document() : nullptr, frame != nullptr ? frame->GetINI() : nullptr));
    List()->AdjustHorizontalExtent();
    m_strChosen.clear();
}
