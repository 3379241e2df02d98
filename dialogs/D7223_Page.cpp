/*
 * Edits three rows, each with a switch and a file path, in the page's own copy of the values. A
 * click on a check box changes only the switch, so the path survives switching off and on again;
 * the path changes through the row's save dialog. The browse buttons follow the check boxes.
 */
#include "dialogs/D7223_Page.h"

#include "dialogs/FileDialogEx.h"
#include "dialogs/TextRoom.h"

#include "ui_D7223_Page.h"

CD7223_Page::CD7223_Page(const Rows& rows, QWidget* parent)
    : QWidget(parent), m_ui(std::make_unique<Ui::D7223_Page>()), m_rows(rows)
{
    m_ui->setupUi(this);
    for (int row = 0; row < 3; ++row) {
        Check(row)->setChecked(m_rows[row].output == 1);
        Edit(row)->SetPathName(m_rows[row].fname);
        TextRoom::WidenBoxFor(*Edit(row), m_rows[row].fname);
        // clicked reports only the user's clicks, so the setChecked above does not come back here.
        // The row is captured by value, as the loop variable is gone by then.
        connect(Check(row), &QCheckBox::clicked, this, [this, row](bool on) {
            m_rows[row].output = on ? 1 : 0;
            UpdateButtons();
        });
        connect(Browse(row), &QPushButton::clicked, this, [this, row] { OnBrowse(row); });
    }
    UpdateButtons();
}

CD7223_Page::~CD7223_Page() = default;

// The three lookups turn a row number into its widget; the row must be 0 to 2, as it is not
// checked.
QCheckBox* CD7223_Page::Check(int row) const
{
    QCheckBox* boxes[] = {m_ui->c1268, m_ui->c1009, m_ui->c1012};
    return boxes[row];
}

CEditFName* CD7223_Page::Edit(int row) const
{
    CEditFName* edits[] = {m_ui->c1269, m_ui->c1270, m_ui->c1271};
    return edits[row];
}

QPushButton* CD7223_Page::Browse(int row) const
{
    QPushButton* buttons[] = {m_ui->c1272, m_ui->c1273, m_ui->c1274};
    return buttons[row];
}

void CD7223_Page::UpdateButtons()
{
    for (int row = 0; row < 3; ++row)
        Browse(row)->setEnabled(Check(row)->isChecked());
}

void CD7223_Page::OnBrowse(int row)
{
    // Disabled while the save dialog is open; UpdateButtons restores it from the check box on
    // either outcome.
    Browse(row)->setEnabled(false);
    // The first argument goes with the row: 19, 20 and 21 for rows 0, 1 and 2.
    CFileDialogEx dlg(static_cast<short>(19 + row), false, QStringLiteral("tsv"), m_rows[row].fname,
                      QStringLiteral("タブ区切りファイル (*.tsv)|*.tsv||"), this);
    // With any other result the row keeps its path.
    if (dlg.DoModal() == 1) {
        m_rows[row].fname = dlg.GetPathName();
        Edit(row)->SetPathName(m_rows[row].fname);
    }
    UpdateButtons();
}
