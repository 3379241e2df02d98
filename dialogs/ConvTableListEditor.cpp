/*
 * Keeps a vector of table entries and a grid in step: row 0 is the header, and the entry at index
 * k is shown in row k + 1. The buttons and the double click lead to the On... methods, which
 * change both sides and then set the buttons again where the selection or the order may have
 * changed. New entries come from the factory and must pass PrepareEntry before they reach the
 * list, so a cancelled or failed command leaves the entries as they were. Column widths are shared
 * by all editors through one static list.
 */
#include "dialogs/ConvTableListEditor.h"

#include "core/Decryption.h"
#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "dialogs/D2131_Dialog.h"
#include "dialogs/EncodingChoice.h"
#include "dialogs/FileDialogEx.h"
#include "model/M00_KSXElement.h"
#include "model/M030100_ConvTable.h"
#include "model/M030100_ConvTableFile.h"
#include "views/GridCtrl.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>

namespace {
constexpr int kColumns = 5;
constexpr int kNumberWidth = 20; // pixels of the No column

// Kept for the rest of the program's run; empty until a grid on screen was closed.
QList<int>& KeptWidths()
{
    static QList<int> widths;
    return widths;
}

// Disables a button while its command runs.
class CBusyButton {
public:
    explicit CBusyButton(QPushButton* button) : m_pButton(button) { m_pButton->setEnabled(false); }
    // Enables the button whatever the selection is. OnMove and OnDelete therefore close the
    // guard's scope before they call UpdateButtons, which would otherwise be overruled here.
    ~CBusyButton() { m_pButton->setEnabled(true); }
    CBusyButton(const CBusyButton&) = delete;
    CBusyButton& operator=(const CBusyButton&) = delete;

private:
    QPushButton* m_pButton;
};
} // namespace

CConvTableListEditor::CConvTableListEditor(const Controls& controls, Factory factory, const CKSX* document,
                                           QWidget* dialogParent)
    : QObject(dialogParent), m_c(controls), m_factory(std::move(factory)), m_pDocument(document),
      m_pDialogParent(dialogParent), m_opener([](const QString& path) {
          return OpenWithAssociatedProgram(path, [] { CMessageAlert::ShowNoProgramForFile(); });
      })
{
    connect(m_c.grid, &CGridCtrl::SelChange, this, &CConvTableListEditor::UpdateButtons);
    connect(m_c.grid, &CGridCtrl::DblClick, this, [this](int row, int) { OnDblClick(row); });
    connect(m_c.up, &QPushButton::clicked, this, [this] { OnMove(-1); });
    connect(m_c.down, &QPushButton::clicked, this, [this] { OnMove(+1); });
    connect(m_c.remove, &QPushButton::clicked, this, &CConvTableListEditor::OnDelete);
    connect(m_c.add, &QPushButton::clicked, this, &CConvTableListEditor::OnAdd);
    connect(m_c.rdb, &QPushButton::clicked, this, &CConvTableListEditor::OnRdb);
    connect(m_c.edit, &QPushButton::clicked, this, &CConvTableListEditor::OnEdit);
}

CConvTableListEditor::~CConvTableListEditor() = default;

void CConvTableListEditor::SetEntries(Entries entries)
{
    m_aEntries = std::move(entries);
    FillGrid();
}

CConvTableListEditor::Entries CConvTableListEditor::TakeEntries()
{
    Entries entries = std::move(m_aEntries);
    // The list has to be empty before FillGrid runs, which then leaves just the header row.
    m_aEntries.clear();
    FillGrid();
    return entries;
}

void CConvTableListEditor::ForgetColumnWidths() { KeptWidths().clear(); }

void CConvTableListEditor::FillGrid()
{
    CGridCtrl& grid = *m_c.grid;
    grid.SetRedraw(false);
    grid.SetCols(kColumns);
    // Cutting the grid down to one row drops the rows of an earlier fill; the loop below adds one
    // row for each entry.
    grid.SetRows(1);
    grid.SetFixedCols(1);
    grid.SetSelectionMode(CGridCtrl::kSelectRows);
    const QList<int>& kept = KeptWidths();
    // A first width of 0 marks the kept list as unusable, and the defaults apply instead.
    if (!kept.isEmpty() && kept.first() != 0) {
        for (int c = 0; c < kept.size() && c < kColumns; ++c)
            grid.SetColWidth(c, kept[c]);
    } else { // the defaults follow the grid's width, known once it is shown
        // The No column gets at least 20 pixels, or the width of "No00" where the font makes that
        // wider.
        grid.SetSharedWidths(qMax(kNumberWidth, grid.fontMetrics().horizontalAdvance(QStringLiteral("No00"))),
                             grid.fontMetrics().horizontalAdvance(QStringLiteral("テーブル名")));
    }
    const QStringList headers = {QStringLiteral("No"), QStringLiteral("テーブル名"), QStringLiteral("内　容"),
                                 QStringLiteral("形　式"), QStringLiteral("フォルダ")};
    for (int c = 0; c < kColumns; ++c) {
        grid.SetTextMatrix(0, c, headers[c]);
        grid.SetCellAlignment(0, c, CGridCtrl::kCenter);
    }
    for (size_t k = 0; k < m_aEntries.size(); ++k) {
        grid.AddItem(QString());
        ShowEntry(int(k) + 1, *m_aEntries[k]);
    }
    grid.SetRedraw(true);
    // The order of the closing calls matters little to the numbers, but UpdateButtons has to come
    // after the rows exist, since it reads the selection from the grid.
    Renumber();
    UpdateButtons();
}

void CConvTableListEditor::SaveColumnWidths()
{
    // Widths of a grid that was never laid out are not the user's, so an earlier kept list stays
    // in place.
    if (!m_c.grid->IsLaidOut())
        return;
    QList<int> widths;
    for (int c = 0; c < kColumns; ++c)
        widths.append(m_c.grid->GetColWidth(c));
    KeptWidths() = widths;
}

void CConvTableListEditor::ShowEntry(int row, const CM030100_ConvTableFile& entry)
{
    CGridCtrl& grid = *m_c.grid;
    grid.SetTextMatrix(row, 0, QString::number(row));
    grid.SetTextMatrix(row, 1, entry.GetName());
    grid.SetTextMatrix(row, 2, entry.GetContents());
    grid.SetTextMatrix(row, 3, entry.GetForm());
    grid.SetTextMatrix(row, 4, entry.GetFolder());
}

void CConvTableListEditor::Renumber()
{
    // Starts at 1 to spare the header. Needed after each insertion or removal, because the rows
    // below it move while their No text moves with them.
    for (int row = 1; row < m_c.grid->GetRows(); ++row)
        m_c.grid->SetTextMatrix(row, 0, QString::number(row));
}

QList<int> CConvTableListEditor::SelectedRows() const { return m_c.grid->GetSelectedRows(); }

// Clears the old selection first, so that the given row is the single one selected; the move
// buttons and OnEdit work only on exactly one row.
void CConvTableListEditor::SelectOnly(int row)
{
    m_c.grid->clearSelection();
    m_c.grid->SetIsSelected(row, true);
    m_c.grid->SetRow(row);
    m_c.grid->ShowCell(row, 1);
}

void CConvTableListEditor::UpdateButtons()
{
    const QList<int> rows = SelectedRows();
    const int s = int(rows.size());
    // With nothing selected r is 0, which is no entry's row. With three entries and row 3
    // selected, the up button is on (3 > 1) and the down button is off (3 < 3 fails).
    const int r = rows.value(0, 0);
    const int last = int(m_aEntries.size());
    m_c.up->setEnabled(s == 1 && r > 1);
    m_c.down->setEnabled(s == 1 && r >= 1 && r < last);
    m_c.remove->setEnabled(s > 0);
    // Adding needs no selection, but several selected rows would leave the place of insertion
    // open.
    m_c.add->setEnabled(s <= 1);
    m_c.rdb->setEnabled(s <= 1);
    m_c.edit->setEnabled(s == 1);
}

// Returns 0 when the entry is ready and 1 on failure. The steps depend on each other: the table is
// loaded only after SetTableInfo succeeded, and only then is it asked for.
int CConvTableListEditor::PrepareEntry(CM030100_ConvTableFile& entry) const
{
    if (entry.SetTableInfo() != 0 || entry.LoadTable(true) != 0)
        return 1;
    CM030100_ConvTable* table = entry.GetTable();
    // A table already in memory may be older than its file, so a changed file is read again. An
    // entry without a table object passes as ready.
    if (table != nullptr && table->IsFileChanged() && table->Reload(entry) != 0)
        return 1;
    return 0;
}

void CConvTableListEditor::InsertEntry(std::unique_ptr<CM030100_ConvTableFile> entry)
{
    const QList<int> rows = SelectedRows();
    // A selected row number is also the index just behind that entry: row 2 holds index 1, so the
    // new entry gets index 2 and row 3. With no selection and four entries it gets index 4 and row
    // 5.
    const int at = rows.isEmpty() ? int(m_aEntries.size()) : rows.first(); // index of the new entry
    // Taken before the move. The entry itself stays where it is on the heap when its unique_ptr
    // changes hands, so this reference remains valid for ShowEntry.
    const CM030100_ConvTableFile& shown = *entry;
    // The vector grows before the grid does, so an UpdateButtons call set off by the new selection
    // already counts the new entry.
    m_aEntries.insert(m_aEntries.begin() + at, std::move(entry));
    const int row = at + 1;
    m_c.grid->AddItem(QString(), row);
    ShowEntry(row, shown);
    SelectOnly(row);
    Renumber();
}

QString CConvTableListEditor::TableFilter()
{
    return QStringLiteral("ZWT 変換テーブル (*.rep;*.txt)|*.rep;*.txt|その他 (*.*)|*.*||");
}

void CConvTableListEditor::OnAdd()
{
    ZWT_TRACE("CConvTableListEditor::OnAdd");
    {
        // The button stays disabled through the file dialog, decryption and loading, and the guard
        // turns it on again on every way out of the block.
        CBusyButton busy(m_c.add);
        const CZWTINI& ini = CM00_KSXElement::Settings();
        CFileDialogEx dlg(9, true, QStringLiteral("rep"), QString(), TableFilter(), m_pDialogParent);
        const QString folder = ini.MakeAbsolutePath(ini.GetSysTableFolder());
        // Without a subfolder the dialog starts in the system table folder itself.
        dlg.SetInitialFolder(m_strAddSubFolder.isEmpty() ? folder : folder + u'/' + m_strAddSubFolder);
        if (dlg.DoModal() != 1)
            return UpdateButtons();
        const QString chosen = dlg.GetPathName();
        // The working copy lies in a folder of this process, never beside the user's own files.
        const QString workCopy =
            CDecryption::WorkCopyPath(ini.MakeAbsolutePath(ini.GetUsrFolder()), QFileInfo(chosen).fileName());
        struct RemoveAtEnd {
            QString path;
            ~RemoveAtEnd() { QFile::remove(path); }
        } removeAtEnd{workCopy};
        // Declared after removeAtEnd and so destroyed before it: the working copy is deleted only
        // once this object is gone. The deletion also happens on each early return below.
        CDecryption decryption(chosen, workCopy);
        if (decryption.DecryptFile() != 0) {
            decryption.ShowFailure(chosen);
            return UpdateButtons();
        }
        short encoding = 0;
        // Any answer other than kTaken ends the command before an entry is made.
        if (CEncodingChoice::Choose(chosen, workCopy, dlg.GetEncodingCode(), dlg.GetEncodingName(), encoding) !=
            CEncodingChoice::kTaken)
            return UpdateButtons();
        std::unique_ptr<CM030100_ConvTableFile> entry = m_factory();
        // The entry records the file the user chose, not the working copy, which is removed when
        // this block ends.
        entry->m_strFName = chosen;
        entry->m_nEncoding = encoding;
        if (PrepareEntry(*entry) != 0) {
            ZWT_TRACE_ERROR();
            return UpdateButtons();
        }
        InsertEntry(std::move(entry));
    }
    UpdateButtons();
}

// Unlike OnAdd there is no file to choose or decrypt: the entry is filled from the dialog's
// values. Cancel or a failed preparation returns before the list is touched.
void CConvTableListEditor::OnRdb()
{
    CD2131_Dialog dlg(m_pDialogParent, nullptr, m_pDocument);
    if (dlg.DoModal() != 1)
        return;
    std::unique_ptr<CM030100_ConvTableFile> entry = m_factory();
    entry->SetFromDialog(dlg.Values());
    if (PrepareEntry(*entry) != 0)
        return;
    InsertEntry(std::move(entry));
    UpdateButtons();
}

void CConvTableListEditor::OnDblClick(int row)
{
    // Row 0 is the header, and a row past the last entry has nothing behind it.
    if (row < 1 || row > int(m_aEntries.size()))
        return;
    const CM030100_ConvTableFile& old = *m_aEntries[size_t(row - 1)];
    // Only entries with m_nRdb equal to 1 can be opened in this dialog; a double click on another
    // row does nothing.
    if (old.m_nRdb != 1)
        return;
    CD2131_Dialog dlg(m_pDialogParent, &old, m_pDocument);
    if (dlg.DoModal() != 1)
        return;
    // The changed values go into a fresh entry, not into the old one, so a failed preparation
    // cannot leave a half-changed entry in the list.
    std::unique_ptr<CM030100_ConvTableFile> entry = m_factory();
    entry->SetFromDialog(dlg.Values());
    if (PrepareEntry(*entry) != 0)
        return; // the old entry stays
    m_aEntries[size_t(row - 1)] = std::move(entry);
    // Reads the entry through the vector, because the assignment above destroyed the object that
    // old refers to.
    ShowEntry(row, *m_aEntries[size_t(row - 1)]);
}

void CConvTableListEditor::OnEdit()
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    // Row numbers start at 1 and indexes at 0, hence the subtraction.
    const QString path = m_aEntries[size_t(rows.first() - 1)]->GetFilePath();
    if (m_opener(path) != 0)
        CMessageAlert::ShowNoProgramForFile();
}

// Swaps the selected entry with its neighbour; step is -1 for up and +1 for down. Row 3 with step
// -1 gives t = 2, so the texts of rows 3 and 2 and the entries at indexes 2 and 1 change places.
void CConvTableListEditor::OnMove(int step)
{
    const QList<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const int r = rows.first();
    const int t = r + step;
    // Checked here as well as in UpdateButtons, since this method is public and can be called
    // without the buttons.
    if (t < 1 || t > int(m_aEntries.size()))
        return;
    {
        CBusyButton busy(step < 0 ? m_c.up : m_c.down);
        m_c.grid->SetRedraw(false);
        // Starts at column 1: the number in column 0 belongs to the position, not to the entry, so
        // no Renumber is needed.
        for (int c = 1; c < kColumns; ++c) {
            const QString text = m_c.grid->GetTextMatrix(r, c);
            m_c.grid->SetTextMatrix(r, c, m_c.grid->GetTextMatrix(t, c));
            m_c.grid->SetTextMatrix(t, c, text);
        }
        std::swap(m_aEntries[size_t(r - 1)], m_aEntries[size_t(t - 1)]);
        // The selection follows the moved entry, so repeated clicks carry the same entry further.
        SelectOnly(t);
        m_c.grid->SetRedraw(true);
    }
    UpdateButtons();
}

void CConvTableListEditor::OnDelete()
{
    {
        CBusyButton busy(m_c.remove);
        // The selection is read afresh after each removal because the rows below move up by one
        // and a list taken beforehand would point at the wrong entries. The loop ends only when no
        // row is selected, so it relies on RemoveItem not selecting a neighbour.
        for (QList<int> rows = SelectedRows(); !rows.isEmpty(); rows = SelectedRows()) {
            const int row = rows.first();
            m_aEntries.erase(m_aEntries.begin() + (row - 1));
            m_c.grid->RemoveItem(row);
        }
        Renumber();
    }
    UpdateButtons();
}
