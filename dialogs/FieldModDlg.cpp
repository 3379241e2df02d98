/*
 * Shows the table's column list in a grid and writes the grid back on OK. Fill puts m_aField[i] in
 * row i + 1, and accept reads the rows in the same order, so the rows must not be reordered in
 * between. Validate judges the copied flags and names, and the table is touched only after it
 * passes. The table is held by reference and must outlive the dialog.
 */
#include "dialogs/FieldModDlg.h"

#include "ui_FieldModDlg.h"

#include "core/MessageAlert.h"
#include "core/UiServices.h"
#include "model/M0808_OutputTable.h"
#include "views/GridCtrl.h"

#include <QHeaderView>
#include <QStyle>

namespace {
constexpr int kNameCol = 3, kOutputCol = 2;
const QString kMissing = QStringLiteral("（不明）");
}

CFieldModDlg::CFieldModDlg(CM0808_OutputTable& table, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::FieldModDlg>()), m_table(table)
{
    m_ui->setupUi(this);
    connect(m_ui->c1, &QPushButton::clicked, this, &CFieldModDlg::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CFieldModDlg::reject);
    Fill();
}

CFieldModDlg::~CFieldModDlg() = default;

CGridCtrl* CFieldModDlg::Grid() const { return m_ui->c1354; }

void CFieldModDlg::Fill()
{
    CGridCtrl& grid = *Grid();
    grid.SetRedraw(false);
    grid.SetCols(4);
    grid.SetRows(static_cast<int>(m_table.m_aField.size()) + 1);
    grid.SetFixedCols(2);
    const QStringList headers{QStringLiteral("No"), QStringLiteral("フィールド名"), QStringLiteral("出力"),
                              QStringLiteral("変更フィールド名")};
    for (int c = 0; c < 4; ++c)
        grid.SetTextMatrix(0, c, headers[c]);
    grid.SetColCheckBox(kOutputCol, true);
    for (int r = 1; r <= static_cast<int>(m_table.m_aField.size()); ++r) {
        const CM080801_Field& field = *m_table.m_aField[r - 1];
        grid.SetTextMatrix(r, 0, QString::number(r));
        // The mark is added to the displayed text only; m_strName stays as it was, so that
        // IsMissing still recognises the entry in accept.
        grid.SetTextMatrix(r, 1, m_table.IsMissing(field.m_strName) ? field.m_strName + kMissing : field.m_strName);
        grid.SetCellChecked(r, kOutputCol, field.m_nOutput != 0);
        grid.SetTextMatrix(r, kNameCol, field.m_strModName);
    }
    grid.SetEditable(true);
    SetWidths();
    grid.SetRedraw(true);
}

void CFieldModDlg::SetWidths()
{
    CGridCtrl& grid = *Grid();
    const QFontMetrics metrics = grid.fontMetrics();
    const int padding = 2 * metrics.averageCharWidth();
    const int longest = metrics.horizontalAdvance(QString(24, u'字')); // longer names scroll
    int widths[] = {20, 220, 40, 220};
    // Starts with the frame and a scroll bar's width, so that a vertical scroll bar takes no room
    // from the columns.
    int total = 2 * grid.frameWidth() + grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid);
    for (int c = 0; c < 4; ++c) {
        widths[c] = std::max(widths[c], grid.horizontalHeader()->sectionSizeHint(c));
        // A text of 180 pixels with 16 of padding asks for 196, so a column starting at 220 stays
        // at 220; one of 300 asks for 316 and gets it unless `longest` is smaller. The header's
        // size is not capped.
        for (int r = 1; r < grid.GetRows(); ++r)
            widths[c] = std::max(widths[c], std::min(longest, metrics.horizontalAdvance(grid.GetTextMatrix(r, c)) + padding));
        grid.SetColWidth(c, widths[c]);
        total += widths[c];
    }
    grid.setMinimumWidth(total);
}

// Stops at the first failure, in the order: no output ticked, an empty name, a repeated name.
// Names of columns without output are checked too.
int CFieldModDlg::Validate(const QList<short>& flags, const QStringList& names)
{
    const auto fail = [this](int textId, int row) {
        CMessageAlert(this, textId, textId - 1, MessageType::kError);
        // Row 0 is the header, so 0 serves as "no cell to select" when the fault belongs to the
        // whole grid.
        if (row > 0)
            Grid()->Select(row, kNameCol);
        return 1;
    };
    if (!flags.contains(short(1)))
        return fail(380, 0);
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isEmpty())
            return fail(378, i + 1);
    // The upper row of the first equal pair is selected: with the names A, B, C, B it is row 2.
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            if (names[i] == names[j])
                return fail(382, i + 1);
    return 0;
}

void CFieldModDlg::accept()
{
    CGridCtrl& grid = *Grid();
    grid.SetRedraw(false);
    QList<short> flags;
    QStringList names;
    for (int r = 1; r < grid.GetRows(); ++r) {
        flags.append(grid.GetCellChecked(r, kOutputCol) ? 1 : 0);
        names.append(grid.GetTextMatrix(r, kNameCol));
    }
    const int failed = Validate(flags, names);
    grid.SetRedraw(true); // a refused OK leaves the grid drawn with the user's edits
    if (failed != 0)
        return;
    // The flags must be written before the removal below, which reads them. Removing entries first
    // would shift the indexes that tie fields to rows.
    for (size_t k = 0; k < m_table.m_aField.size() && k < size_t(names.size()); ++k) {
        m_table.m_aField[k]->m_nOutput = flags[int(k)];
        m_table.m_aField[k]->m_strModName = names[int(k)];
    }
    // A missing column the user was shown and left unticked is given up.
    std::erase_if(m_table.m_aField, [this](const std::unique_ptr<CM080801_Field>& field) {
        return field->m_nOutput == 0 && m_table.IsMissing(field->m_strName);
    });
    QDialog::accept();
}
