/*
 * Connects six buttons and two list widgets to a CColumnUseLists object that holds the real state.
 * A click reads the selected rows, lets m_lists change itself, then refills the widgets from it
 * with the selection that came back. Bind must run before the other methods, since it sets the
 * list pointers and buttons they rely on.
 */
#include "dialogs/ColumnUseDialog.h"

#include "dialogs/ListBoxExt.h"
#include "model/M010201_Order.h"

#include <QPushButton>
#include <QSignalBlocker>

CColumnUseDialog::CColumnUseDialog(QWidget* parent, CColumnUseLists lists) : QDialog(parent), m_lists(std::move(lists))
{
}

void CColumnUseDialog::Bind(CListBoxExt* left, CListBoxExt* right)
{
    m_pLeft = left;
    m_pRight = right;
    // Appending in name order makes index 0 c1131 and index 5 c1136. The first Show already
    // updates all six, so they are gathered before it.
    for (int id = 1131; id <= 1136; ++id)
        m_aButtons.append(findChild<QPushButton*>(QStringLiteral("c%1").arg(id)));
    Show({}, true, true);

    Run(m_aButtons[0], [this] { Show(m_lists.Take(Selected(m_pLeft), Selected(m_pRight)), true, true); });
    Run(m_aButtons[1], [this] { Show(m_lists.TakeAll(Selected(m_pLeft), Selected(m_pRight)), true, true); });
    Run(m_aButtons[2], [this] { Show(m_lists.Return(Selected(m_pRight)), true, true); });
    Run(m_aButtons[3], [this] {
        Show({m_lists.ReturnAll(Selected(m_pLeft)), {}, -1}, true, true);
    });
    Run(m_aButtons[4], [this] {
        const QList<int> moved = m_lists.Move(Selected(m_pRight), -1);
        // A move leaves the left list alone, so that widget isn't refilled and keeps its
        // selection.
        Show({{}, moved, -1}, false, true);
    });
    Run(m_aButtons[5], [this] {
        const QList<int> moved = m_lists.Move(Selected(m_pRight), +1);
        Show({{}, moved, -1}, false, true);
    });
    connect(m_pLeft, &QListWidget::itemSelectionChanged, this, &CColumnUseDialog::UpdateButtons);
    connect(m_pRight, &QListWidget::itemSelectionChanged, this, &CColumnUseDialog::UpdateButtons);
}

void CColumnUseDialog::Run(QPushButton* button, const std::function<void()>& operation)
{
    connect(button, &QPushButton::clicked, this, [this, button, operation] {
        button->setEnabled(false);
        operation();
        // This state is temporary: UpdateButtons sets the final one from the lists as they now
        // stand.
        button->setEnabled(true);
        UpdateButtons();
    });
}

void CColumnUseDialog::Show(const CColumnUseLists::Selection& selection, bool left, bool right)
{
    if (left)
        Fill(m_pLeft, m_lists.Left(), selection.left);
    if (right)
        Fill(m_pRight, m_lists.Right(), selection.right);
    if (selection.scrollTo >= 0 && selection.scrollTo < m_pRight->count())
        m_pRight->scrollToItem(m_pRight->item(selection.scrollTo), QAbstractItemView::PositionAtTop);
    UpdateButtons();
}

void CColumnUseDialog::Fill(CListBoxExt* list, const CColumnUseLists::List& columns, const QList<int>& selected)
{
    // Without the blocker, clearing and selecting would fire itemSelectionChanged and run
    // UpdateButtons on a half-filled list; Show calls it once at the end instead.
    const QSignalBlocker blocker(list);
    list->setUpdatesEnabled(false);
    list->clear();
    for (qsizetype i = 0; i < columns.size(); ++i) {
        list->addItem(columns[i]->GetName());
        list->item(int(i))->setSelected(selected.contains(int(i)));
    }
    list->setUpdatesEnabled(true);
    list->AdjustHorizontalExtent();
}

QList<int> CColumnUseDialog::Selected(const CListBoxExt* list)
{
    QList<int> out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->isSelected())
            out.append(i);
    return out;
}

void CColumnUseDialog::UpdateButtons()
{
    const QList<int> right = Selected(m_pRight);
    m_aButtons[0]->setEnabled(!Selected(m_pLeft).isEmpty());
    m_aButtons[1]->setEnabled(m_pLeft->count() > 0);
    m_aButtons[2]->setEnabled(!right.isEmpty());
    m_aButtons[3]->setEnabled(m_pRight->count() > 0);
    m_aButtons[4]->setEnabled(CColumnUseLists::CanMove(right, m_pRight->count(), -1));
    m_aButtons[5]->setEnabled(CColumnUseLists::CanMove(right, m_pRight->count(), +1));
}
