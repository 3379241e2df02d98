/*
 * Shows the pairing held in m_remapping as a two-column grid and writes the user's picks back into
 * it. The constructor builds the rows once; after that a pick goes through OnChosen() into
 * m_remapping, and FillChoices() rebuilds the drop-downs from there. Both ways of closing save the
 * column widths in a file-wide array that the next dialog reads.
 */
#include "dialogs/D133_Dialog.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "ui_D133_Dialog.h"

#include <QComboBox>
#include <QSignalBlocker>
#include <array>

namespace {
const QString kUnknown = QStringLiteral("(不明)");
std::array<int, 2> g_savedWidths{0, 0};
} // namespace

CD133_Dialog::CD133_Dialog(QWidget* parent, const SFieldRemapRequest& request)
    : QDialog(parent), m_ui(std::make_unique<Ui::D133_Dialog>()), m_request(request), m_remapping(request)
{
    m_ui->setupUi(this);
    CGridCtrl& grid = *m_ui->c1310;
    grid.SetRedraw(false);
    grid.SetCols(2);
    grid.SetRows(m_remapping.GetRowCount() + 1);
    grid.SetFixedCols(0);
    // Zero stands for no saved width. Both columns then get the same width: a minimum width of 418
    // gives (418 - 18) / 2 = 200 each.
    if (g_savedWidths[0] != 0) {
        grid.SetColWidth(0, g_savedWidths[0]);
        grid.SetColWidth(1, g_savedWidths[1]);
    } else {
        const int half = (grid.minimumWidth() - 18) / 2;
        grid.SetColWidth(0, half);
        grid.SetColWidth(1, half);
    }
    grid.SetTextMatrix(0, 0, QStringLiteral("現KSX で使用中の入力列名"));
    grid.SetTextMatrix(0, 1, QStringLiteral("新ファイルの入力列名"));
    for (int row = 0; row < m_remapping.GetRowCount(); ++row) {
        const CM010201_Order& old = m_remapping.GetRow(row);
        grid.SetTextMatrix(row + 1, 0, CellText(old.m_nNum, old.m_strName));
        auto* combo = new QComboBox(&grid);
        combo->setObjectName(QStringLiteral("choice%1").arg(row + 1));
        combo->setAccessibleName(QStringLiteral("新ファイルの入力列名 %1").arg(row + 1));
        // Texts count the heading as row 0 while cell widgets count data rows from 0, so the first
        // used column has its text at row 1 and its combo at row 0.
        grid.setCellWidget(row, 1, combo);
        connect(combo, &QComboBox::activated, this, [this, row, combo] { OnChosen(row, combo); });
    }
    FillChoices();
    grid.SetRedraw(true);
    connect(m_ui->c1, &QPushButton::clicked, this, &CD133_Dialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD133_Dialog::reject);
}

CD133_Dialog::~CD133_Dialog() = default;

QString CD133_Dialog::CellText(int column, const QString& name)
{
    // Column 7 named ABC gives "列007：ABC". The number is 1-based, so callers holding a 0-based
    // index add 1.
    return QStringLiteral("列%1：%2").arg(column, 3, 10, QLatin1Char('0')).arg(name);
}

// Each row offers its own text, "(不明)" and the columns of the file that no row has yet, so a
// column can be given to one row only. Items carry the column (-1 for none), so a name with any
// character in it is one choice.
void CD133_Dialog::FillChoices()
{
    QList<int> taken;
    for (int row = 0; row < m_remapping.GetRowCount(); ++row)
        taken.append(m_remapping.GetAssignment(row));
    for (int row = 0; row < m_remapping.GetRowCount(); ++row) {
        auto* combo = qobject_cast<QComboBox*>(m_ui->c1310->cellWidget(row, 1));
        const QSignalBlocker blocker(combo);
        combo->clear();
        const int column = m_remapping.GetAssignment(row);
        // The row's current state goes first, so index 0 is always the right selection. With file
        // columns A, B, C and only row 0 paired, with B: row 0 lists B, "(不明)", A, C and row 1
        // lists "(不明)", A, C.
        if (column >= 0) {
            combo->addItem(CellText(column + 1, m_request.titleNames[column]), column);
            combo->addItem(kUnknown, -1);
        } else {
            combo->addItem(kUnknown, -1);
        }
        for (int c = 0; c < m_request.titleNames.size(); ++c)
            if (!m_request.titleNames[c].isEmpty() && !taken.contains(c))
                combo->addItem(CellText(c + 1, m_request.titleNames[c]), c);
        combo->setCurrentIndex(0);
    }
    m_ui->c1210->setText(QString::number(m_remapping.GetUnassignedCount()));
}

void CD133_Dialog::OnChosen(int row, QComboBox* combo)
{
    // Picking "(不明)" passes -1 and frees the column, which the refill then offers to the other
    // rows.
    m_remapping.SetAssignment(row, combo->currentData().toInt());
    FillChoices();
}

void CD133_Dialog::SaveWidths()
{
    g_savedWidths = {m_ui->c1310->GetColWidth(0), m_ui->c1310->GetColWidth(1)};
}

void CD133_Dialog::accept()
{
    SaveWidths();
    const int unassigned = m_remapping.GetUnassignedCount();
    if (unassigned > 0) {
        CMessageAlert ask(this, 170, 169, MessageType::kYesNo, QString::number(unassigned));
        if (ask.m_nResult != MessageAnswer::kYes)
            return;
    }
    done(1);
}

void CD133_Dialog::reject()
{
    SaveWidths();
    // 2 keeps Cancel distinct from the 1 of OK; Escape ends here too.
    done(2);
}
