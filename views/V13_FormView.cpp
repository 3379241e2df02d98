/*
 * Edits the list of input files, their common format and record numbers, and the choice of used
 * columns, all in the working state m_files until it is applied. The grid mirrors the file list:
 * row 0 is the header and row r shows file r - 1, so each change to one has to be made to the
 * other in the same order. Adding and changing a file share ChooseAndReadFile, and the result
 * enters the list only after a check by m_files. UpdateButtons derives what is enabled from the
 * grid, the selection and the modified flag, and runs after each edit.
 */
#include "views/V13_FormView.h"

#include "ui_V13_FormView.h"

#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/NumberFormat.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "dialogs/D111_Dialog.h"
#include "dialogs/D112_Dialog.h"
#include "dialogs/DialogRunner.h"
#include "dialogs/FileDialogEx.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M01_FileProcess.h"
#include "model/M0808_OutputTable.h"
#include "model/M08_Execution.h"
#include "views/MainFrm.h"

#include <QFileInfo>
#include <QRegularExpressionValidator>

namespace {
constexpr int kCut = 57635, kCopy = 57634, kPaste = 57637, kDelete = 32836;

// One title for each of the six grid columns; BuildGrid, WriteRow, MoveSelectedRow and
// SaveColumnWidths use the same column numbers and have to change with it.
const char* const kHeaders[] = {"No", "名前", "シート", "サイズ", "更新日時", "フォルダ"};

// Backslashes become slashes first, so that QFileInfo can split the path on any platform:
// D:\data\in.csv gives D:/data. Trailing slashes are cut, but a lone / is kept.
QString FolderOf(const QString& path)
{
    QString folder = QFileInfo(QString(path).replace(u'\\', u'/')).path();
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

// The validator also admits full-width digits, so the text is passed through ToAsciiDigits before
// it is parsed.
int ReadNumber(const QLineEdit* edit)
{
    return int(CZWTINI::ParseNumber(CNumberEdit::ToAsciiDigits(edit->text())));
}
} // namespace

// m_files is built from OrgDB() and FldFormat(), which need Document(); that works here because
// the base class is constructed before the members. Both pointers are null when there is no
// document or no process.
CV13_FormView::CV13_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(EFormView::V13, context, parent), m_ui(std::make_unique<Ui::V13_FormView>()),
      m_files(OrgDB(), FldFormat())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    m_files.LoadFromModel();

    // The pattern also matches empty text, so a number can be cleared. The two edits share one
    // validator, which the view owns.
    const auto digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9０-９]*")), this);
    m_ui->c1009->setValidator(digits);
    m_ui->c1010->setValidator(digits);
    // clicked is used because setChecked does not emit it; ShowSettings can therefore set the
    // radio buttons without coming back into OnFormat.
    connect(m_ui->c1002, &QRadioButton::clicked, this, [this] { OnFormat(CM010101_Order::kExcel); });
    connect(m_ui->c1003, &QRadioButton::clicked, this, [this] { OnFormat(CM010101_Order::kTab); });
    connect(m_ui->c1000, &QRadioButton::clicked, this, [this] { OnFormat(CM010101_Order::kComma); });
    connect(m_ui->c1001, &QRadioButton::clicked, this, [this] { OnFormat(CM010101_Order::kOther); });
    // textEdited reports typing only, not setText, so showing stored values does not mark the view
    // as modified.
    connect(m_ui->c1008, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_files.m_values.delimiter = text;
        SetModified(true);
        UpdateButtons();
    });
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_ui->c1009), static_cast<QLineEdit*>(m_ui->c1010)}) {
        connect(edit, &QLineEdit::textEdited, this, [this] {
            m_files.m_values.titleRec = ReadNumber(m_ui->c1009);
            m_files.m_values.firstRec = ReadNumber(m_ui->c1010);
            SetModified(true);
            UpdateButtons();
        });
    }
    connect(m_ui->c1016, &QPushButton::clicked, this, &CV13_FormView::OnAdd);
    connect(m_ui->c1031, &QPushButton::clicked, this, &CV13_FormView::OnChange);
    connect(m_ui->c1015, &QPushButton::clicked, this, &CV13_FormView::OnDelete);
    connect(m_ui->c1012, &QPushButton::clicked, this, [this] { MoveSelectedRow(-1); });
    connect(m_ui->c1013, &QPushButton::clicked, this, [this] { MoveSelectedRow(+1); });
    connect(m_ui->c1017, &QPushButton::clicked, this, &CV13_FormView::OnSelectFields);
    connect(m_ui->c1019, &QPushButton::clicked, this, &CV13_FormView::OnApply);
    connect(m_ui->c1018, &QPushButton::clicked, this, &CV13_FormView::OnRevert);
    connect(Grid(), &CGridCtrl::SelChange, this, &CV13_FormView::UpdateButtons);
    // A double click on any cell of a file's row, its No included, changes that file as 変更 does.
    connect(Grid(), &CGridCtrl::DblClick, this, [this](int row, int) {
        // The header row stands for no file. For other rows the selection is set first, because
        // OnChange takes its row from the selection.
        if (row < 1)
            return;
        Grid()->SelectOnlyRow(row);
        OnChange();
    });
    // Apply and revert depend on the modified flag, so the buttons are also updated when only that
    // flag changes.
    connect(this, &CFormViewBase::ModifiedChanged, this, &CV13_FormView::UpdateButtons);

    // ShowSettings updates the buttons while the grid has no files yet. The UpdateButtons at the
    // end is needed to lock the format once BuildGrid has added rows.
    ShowSettings();
    BuildGrid();
    SetModified(false);
    UpdateButtons();
}

// Files read here and never applied go with the view; the style sheet's own files stay.
CV13_FormView::~CV13_FormView() = default;

CGridCtrl* CV13_FormView::Grid() const { return m_ui->c1309; }

CM0101_OrgDB* CV13_FormView::OrgDB() const
{
    CKSX* doc = Document();
    return doc && doc->m_pFileProcess ? doc->m_pFileProcess->m_pOrgDB.get() : nullptr;
}

CM0102_FldFormat* CV13_FormView::FldFormat() const
{
    CKSX* doc = Document();
    return doc && doc->m_pFileProcess ? doc->m_pFileProcess->m_pFldFormat.get() : nullptr;
}

void CV13_FormView::ShowSettings()
{
    const SOrgDBViewValues& v = m_files.m_values;
    m_ui->c1002->setChecked(v.format == CM010101_Order::kExcel);
    m_ui->c1003->setChecked(v.format == CM010101_Order::kTab);
    m_ui->c1000->setChecked(v.format == CM010101_Order::kComma);
    m_ui->c1001->setChecked(v.format == CM010101_Order::kOther);
    // For the other formats the delimiter is a format name such as csv, which must not appear in
    // the box. The box keeps its old text, and OnFormat reads it again when the user returns to
    // kOther.
    if (v.format == CM010101_Order::kOther)
        m_ui->c1008->setText(v.delimiter);
    // A number of 0 or less means not set and is shown as an empty box.
    m_ui->c1009->setText(v.titleRec > 0 ? QString::number(v.titleRec) : QString());
    m_ui->c1010->setText(v.firstRec > 0 ? QString::number(v.firstRec) : QString());
    UpdateButtons();
}

void CV13_FormView::UpdateButtons()
{
    CGridCtrl& grid = *Grid();
    // n counts the header row too, so an empty list has n = 1 and the last file is in row n - 1.
    const int n = grid.GetRows();
    const QList<int> selected = grid.GetSelectedRows();
    const int s = int(selected.size());
    const int f = s > 0 ? selected.first() : 0;
    const SOrgDBViewValues& v = m_files.m_values;

    // Format and record numbers apply to all files in the list, so they are open only while it is
    // empty.
    const bool open = n <= 1;
    for (QWidget* w : {static_cast<QWidget*>(m_ui->c1002), static_cast<QWidget*>(m_ui->c1003),
                       static_cast<QWidget*>(m_ui->c1000), static_cast<QWidget*>(m_ui->c1001),
                       static_cast<QWidget*>(m_ui->c1009), static_cast<QWidget*>(m_ui->c1010)})
        w->setEnabled(open);
    const bool delimiterOpen = open && v.format == CM010101_Order::kOther;
    // Holds whether the box was enabled before this call, not whether it had the focus. The focus
    // moves there only when the box has just opened; otherwise typing in a record number with
    // kOther chosen would lose the focus at each key.
    const bool hadFocus = m_ui->c1008->isEnabled();
    m_ui->c1008->setEnabled(delimiterOpen);
    if (delimiterOpen && !hadFocus)
        m_ui->c1008->setFocus();

    // With three files n is 4: row 1 cannot move up because f > 1 fails, and row 3 cannot move
    // down because 3 < 3 fails.
    m_ui->c1012->setEnabled(s == 1 && f > 1);
    m_ui->c1013->setEnabled(s == 1 && f > 0 && f < n - 1);
    m_ui->c1015->setEnabled(s > 0 && f > 0);
    // A new file goes below the selected row, so at most one row may be selected. A first data
    // record is required, and for kOther a delimiter as well.
    m_ui->c1016->setEnabled(s <= 1 && v.firstRec > 0 && (v.format != CM010101_Order::kOther || !v.delimiter.isEmpty()));
    m_ui->c1031->setEnabled(s == 1);
    m_ui->c1017->setEnabled(m_files.ModelHasFields() || n > 1);
    m_ui->c1019->setEnabled(IsModified());
    m_ui->c1018->setEnabled(IsModified());
    emit CommandsChanged(); // the frame's copy, paste and delete follow the selection
}

// Builds the grid anew from m_files, both at the start and after a revert. Cutting it to one row
// drops the old file rows and leaves the header to be written again.
void CV13_FormView::BuildGrid()
{
    CGridCtrl& grid = *Grid();
    grid.SetRedraw(false);
    grid.SetSelectionMode(CGridCtrl::kSelectRows);
    grid.SetCols(6);
    grid.SetRows(1);
    grid.SetFixedCols(1);
    // Without stored widths, the columns are sized from sample texts measured in the grid's own
    // font.
    if (!RestoreGridWidths(grid)) {
        const QFontMetrics metrics = grid.fontMetrics();
        grid.SetSharedWidths(metrics.horizontalAdvance(QStringLiteral("No.000")),
                             metrics.horizontalAdvance(QStringLiteral("2026/01/01 00:00:00")));
    }
    for (int c = 0; c < 6; ++c) {
        grid.SetTextMatrix(0, c, QString::fromUtf8(kHeaders[c]));
        grid.SetCellAlignment(0, c, CGridCtrl::kCenter);
    }
    grid.clearSelection();
    for (int i = 0; i < m_files.GetFileCount(); ++i) {
        grid.AddItem(QString());
        WriteRow(grid.GetRows() - 1, *m_files.GetFile(i));
    }
    grid.clearSelection();
    grid.SetRedraw(true);
    // WriteRow leaves column 0 alone, so the numbers are filled in once all rows exist.
    RenumberRows();
}

// Fills columns 1 to 5 from the file; column 0 belongs to RenumberRows, since it depends on the
// position and not on the file.
void CV13_FormView::WriteRow(int row, const CM010101_Order& file)
{
    CGridCtrl& grid = *Grid();
    const QString path = QString(file.GetFName()).replace(u'\\', u'/');
    grid.SetTextMatrix(row, 1, QFileInfo(path).fileName());
    grid.SetTextMatrix(row, 2, file.GetSheet());
    grid.SetTextMatrix(row, 3, FormatThousands(file.m_nSizeKB) + QStringLiteral("KB"));
    grid.SetTextMatrix(row, 4, file.m_strLastWrite);
    grid.SetTextMatrix(row, 5, FolderOf(file.GetFName()));
    grid.SetCellAlignment(row, 3, CGridCtrl::kRight);
}

// Puts the row below the first selected one, or at the end without a selection. OnAdd derives the
// list index from the same selection, so it must not change in between: with row 2 selected the
// new row is 3, and the file has index 2.
void CV13_FormView::AddInputFileRow(const CM010101_Order& file)
{
    CGridCtrl& grid = *Grid();
    const QList<int> selected = grid.GetSelectedRows();
    int row = grid.GetRows();
    if (selected.isEmpty()) {
        grid.AddItem(QStringLiteral("0"));
    } else {
        row = selected.first() + 1;
        grid.AddItem(QStringLiteral("0"), row);
    }
    WriteRow(row, file);
    // The new row becomes the only selected one, so files added one after another stay in the
    // order they were added.
    grid.clearSelection();
    grid.SetIsSelected(row, true);
    grid.ShowCell(row, 1);
}

void CV13_FormView::RenumberRows()
{
    for (int row = 1; row < Grid()->GetRows(); ++row)
        Grid()->SetTextMatrix(row, 0, QString::number(row));
}

// Copies the boxes into m_values without setting the modified flag. The delimiter is read only for
// kOther, because the other formats keep their format name there.
void CV13_FormView::ReadEdits()
{
    if (m_files.m_values.format == CM010101_Order::kOther)
        m_files.m_values.delimiter = m_ui->c1008->text();
    m_files.m_values.titleRec = ReadNumber(m_ui->c1009);
    m_files.m_values.firstRec = ReadNumber(m_ui->c1010);
}

void CV13_FormView::OnFormat(short format)
{
    // Indexed by the format value, so the order has to follow the constants of CM010101_Order.
    // kOther has no entry here and takes the text of the delimiter box.
    static const QString names[] = {QStringLiteral("xls"), QStringLiteral("tsv"), QStringLiteral("csv")};
    if (format != m_files.m_values.format) {
        m_files.m_values.format = format;
        m_files.m_values.delimiter = format == CM010101_Order::kOther ? m_ui->c1008->text() : names[format];
        SetModified(true);
    }
    ShowSettings();
}

// Tries the folder of the first file in the list, then that of the saved style sheet, then one
// derived from the system folder. Without any of them the result is empty.
QString CV13_FormView::InitialFolder() const
{
    if (m_files.GetFileCount() > 0)
        return FolderOf(m_files.GetFile(0)->GetFName());
    if (Document() && !Document()->GetPathName().isEmpty())
        return FolderOf(Document()->GetPathName());
    return Ini() ? FolderOf(Ini()->GetSysFolder()) : QString();
}

// Returns a file that has been read but is not yet in the list; the caller owns it. A cancelled
// dialog or a failed step returns null, and the file list is unchanged.
std::unique_ptr<CM010101_Order> CV13_FormView::ChooseAndReadFile(const QString& folder)
{
    const short format = m_files.m_values.format;
    static const struct {
        short purpose;
        const char* extension;
        const char* filter;
    } kinds[] = {
        {0, "xls", "Excel ファイル (*.xls)|*.xls;*.xlsx;*.xlsm||"},
        {3, "txt", "タブ区切りファイル (*.txt;*.tab;*.tsv)|*.txt;*.tab;*.tsv||"},
        {3, "txt", "カンマ区切りファイル (*.txt;*.csv)|*.txt;*.csv||"},
        {3, "txt", "その他区切りファイル (*.*)|*.*||"},
    };
    // The entries stand in the order of the format values. The clamp keeps an unexpected value
    // inside the table: 7 would use the last entry.
    const auto& kind = kinds[std::clamp<int>(format, 0, 3)];
    CFileDialogEx files(kind.purpose, true, QString::fromUtf8(kind.extension), QString(),
                        QString::fromUtf8(kind.filter), DialogParent());
    files.SetInitialFolder(folder);
    if (files.DoModal() != 1)
        return nullptr;
    const QString path = files.GetPathName();
    const bool excel = format == CM010101_Order::kExcel;
    // Only Excel files are tested here, before the sheet dialog needs to open the path.
    if (QString why; excel && CheckFileReadable(path, &why) != 0) {
        CMessageAlert::ShowCannotRead(path, why);
        return nullptr;
    }
    ReadEdits();
    short encoding = 0;
    QString sheet;
    // An Excel file needs a sheet and keeps encoding 0; a text file needs an encoding and keeps an
    // empty sheet name.
    if (excel) {
        CD111_Dialog sheets(DialogParent(), path);
        if (CDialogRunner::Exec(sheets) != 1)
            return nullptr;
        sheet = sheets.GetSheetName();
    } else if (CV13_InputFiles::ChooseEncoding(path, files.GetEncodingCode(), files.GetEncodingName(), encoding) != 0) {
        return nullptr;
    }
    std::unique_ptr<CM010101_Order> file = m_files.NewFile(path, sheet, encoding);
    // When reading fails, the unique_ptr frees the file object on return.
    if (file->LoadFile(CM010101_Order::kOpening) != 0)
        return nullptr;
    return file;
}

void CV13_FormView::OnAdd()
{
    // Disabled while the dialogs run, so that the command cannot be started again from the button;
    // UpdateButtons sets the final state.
    m_ui->c1016->setEnabled(false);
    std::unique_ptr<CM010101_Order> file = ChooseAndReadFile(InitialFolder());
    if (file && m_files.CheckInputFile(*file) == 0) {
        const QList<int> selected = Grid()->GetSelectedRows();
        // The row number of the selected file, counted from 1, is also the index just after it,
        // counted from 0. Without a selection the file goes to the end.
        const int index = selected.isEmpty() ? m_files.GetFileCount() : selected.first();
        // Taken before the move: moving the unique_ptr leaves the object where it is, so the
        // reference can still fill the grid row while m_files keeps the file.
        const CM010101_Order& added = *file;
        m_files.InsertInputFile(index, std::move(file));
        m_files.CreateFieldsFromTitle();
        AddInputFileRow(added);
        RenumberRows();
        SetModified(true);
    }
    m_ui->c1016->setEnabled(true);
    UpdateButtons();
}

void CV13_FormView::OnChange()
{
    const QList<int> selected = Grid()->GetSelectedRows();
    if (selected.isEmpty())
        return;
    const int row = selected.first();
    m_ui->c1031->setEnabled(false);
    // The dialog opens in the folder of the file to be replaced. That file stays in the list until
    // the new one has been read and has passed the check.
    std::unique_ptr<CM010101_Order> file = ChooseAndReadFile(FolderOf(m_files.GetFile(row - 1)->GetFName()));
    if (file && m_files.CheckReplacement(row - 1, *file) == 0) {
        const CM010101_Order& added = *file;
        m_files.ReplaceInputFile(row - 1, std::move(file));
        m_files.CreateFieldsFromTitle();
        WriteRow(row, added);
        SetModified(true);
    }
    m_ui->c1031->setEnabled(true);
    UpdateButtons();
}

void CV13_FormView::OnDelete()
{
    CGridCtrl& grid = *Grid();
    QList<int> selected = grid.GetSelectedRows();
    if (selected.isEmpty() || selected.first() < 1)
        return;
    m_ui->c1015->setEnabled(false);
    // For one file the question names its path, for several it gives their number.
    const int answer = selected.size() < 2
        ? CMessageAlert(this, 130, 129, MessageType::kYesNo, m_files.GetFile(selected.first() - 1)->GetFName()).m_nResult
        : CMessageAlert(this, 191, 129, MessageType::kYesNo, QString::number(selected.size())).m_nResult;
    if (answer == MessageAnswer::kYes) {
        // The selection lands on the row that moves up into the first gap. With five files and
        // rows 2 and 4 deleted, four grid rows remain and row 2 is selected; if only row 5 goes,
        // the limit gives row 4.
        int row = selected.first();
        // From the last row up, so the rows still to go keep their numbers.
        for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
            m_files.RemoveInputFile(*it - 1);
            grid.RemoveItem(*it);
        }
        grid.clearSelection();
        if (grid.GetRows() > 1)
            grid.SetIsSelected(std::min(row, grid.GetRows() - 1), true);
        RenumberRows();
        SetModified(true);
    }
    m_ui->c1015->setEnabled(true);
    UpdateButtons();
}

void CV13_FormView::MoveSelectedRow(int step)
{
    CGridCtrl& grid = *Grid();
    const QList<int> selected = grid.GetSelectedRows();
    if (selected.size() != 1)
        return;
    const int c = selected.first();
    // The target must be a file row too: 0 is the header, and GetRows() is one past the end.
    const int t = c + step;
    if (c < 1 || t < 1 || t >= grid.GetRows())
        return;
    // Only columns 1 to 5 change places; column 0 numbers the position and stays correct without
    // renumbering.
    for (int col = 1; col < 6; ++col) {
        const QString text = grid.GetTextMatrix(c, col);
        grid.SetTextMatrix(c, col, grid.GetTextMatrix(t, col));
        grid.SetTextMatrix(t, col, text);
    }
    // The selection follows the file, so pressing the button again moves the same file on.
    grid.SetIsSelected(c, false);
    grid.SetIsSelected(t, true);
    m_files.SwapInputFiles(c - 1, t - 1);
    SetModified(true);
    UpdateButtons();
}

void CV13_FormView::OnSelectFields()
{
    m_ui->c1017->setEnabled(false);
    // The pointers are borrowed from m_files, which keeps ownership, so m_aField must not be
    // rebuilt while the dialog is using them.
    QList<CM010201_Order*> all;
    for (const auto& o : m_files.m_aField)
        all.append(o.get());
    CD112_Dialog dialog(DialogParent(), all, m_files.m_aUnused, m_files.m_aUsed);
    // The output table is asked by column name, so the pointers are turned into names first.
    // Without a document the dialog runs without this information.
    if (const CKSX* doc = Document()) {
        QStringList names;
        for (const CM010201_Order* o : all)
            names.append(o->GetName());
        dialog.SetOutputTableColumns(doc->m_pExecution->m_pOutputTable->TakenOutWhenUnused(names));
    }
    // With any other result the selection in m_files and the modified flag stay as they were.
    if (CDialogRunner::Exec(dialog) == 1) {
        m_files.SetFieldSelection(dialog.GetAvailable(), dialog.GetUsed());
        SetModified(true);
    }
    m_ui->c1017->setEnabled(true);
    UpdateButtons();
}

void CV13_FormView::ApplyToModel()
{
    // The model is written first, so that the palette refresh comes after the new state is in
    // place.
    m_files.ApplyToModel(Document());
    if (CMainFrame* frame = Frame())
        frame->RefreshPalettePage(0);
}

// After an apply the definitions are fresh copies of the style sheet's.
void CV13_FormView::RefreshFromModel() { m_files.ReloadFieldsFromModel(); }

void CV13_FormView::OnApply()
{
    m_ui->c1019->setEnabled(false);
    Apply();
    // The apply button comes back only if the view is still modified after Apply.
    UpdateButtons();
}

void CV13_FormView::OnRevert()
{
    m_ui->c1018->setEnabled(false);
    if (AskRevert(142, 141)) {
        // BuildGrid restores the stored widths, so the current ones are saved first; otherwise a
        // revert would also undo column widths the user has just set.
        SaveColumnWidths();
        m_files.LoadFromModel();
        ShowSettings();
        BuildGrid();
        SetModified(false);
    }
    UpdateButtons();
}

void CV13_FormView::SaveColumnWidths() { SaveGridWidths(*Grid(), 6); }

QLineEdit* CV13_FormView::FocusedEdit() const
{
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_ui->c1008), static_cast<QLineEdit*>(m_ui->c1009),
                            static_cast<QLineEdit*>(m_ui->c1010)})
        if (edit->hasFocus())
            return edit;
    return nullptr;
}

bool CV13_FormView::HandlesCommand(int id) const
{
    return id == kCut || id == kCopy || id == kPaste || id == kDelete;
}

bool CV13_FormView::IsCommandEnabled(int id, bool& checked) const
{
    (void)checked;
    // While one of the three edits has the focus, all four commands are enabled and belong to it.
    // Otherwise only delete remains, and only for a selected file row.
    if (FocusedEdit())
        return true;
    if (id == kDelete) {
        const QList<int> selected = Grid()->GetSelectedRows();
        return !selected.isEmpty() && selected.first() > 0;
    }
    return false;
}

void CV13_FormView::OnCommand(int id)
{
    QLineEdit* edit = FocusedEdit();
    switch (id) {
    case kCut:
        if (edit)
            edit->cut();
        return;
    case kCopy:
        if (edit)
            edit->copy();
        return;
    case kPaste:
        if (edit)
            edit->paste();
        return;
    case kDelete:
        // Goes through the button, so the question in OnDelete is asked here too, and nothing
        // happens while the button is disabled.
        if (!edit)
            return m_ui->c1015->click();
        // Without a selection the character after the cursor is marked and then deleted: with the
        // cursor after 12 in 123, the 3 goes. At the end of the text nothing is removed.
        if (!edit->hasSelectedText())
            edit->cursorForward(true);
        edit->del();
        return;
    default:
        return;
    }
}
