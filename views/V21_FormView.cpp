/*
 * Shows the processed columns in a grid and edits them in m_working, a list separate from the
 * document. Grid row n stands for entry n - 1, because row 0 holds the titles; every insertion,
 * swap and removal has to keep the two in step. Commands change the entry, redraw its row, mark
 * the view modified and then recompute the buttons. ApplyToModel gives the list to the document,
 * while a revert reads it from there again and rebuilds the grid.
 */
#include "views/V21_FormView.h"

#include "ui_V21_FormView.h"

#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M01_FileProcess.h"
#include "model/M0402_NewField.h"
#include "model/M04_CopyTextProcess.h"
#include "model/M04_TextProcess.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M07_IfDefinitions.h"
#include "model/NewFieldDialogValues.h"
#include "views/GridCtrl.h"
#include "views/MainFrm.h"

#include <QDialog>

namespace {

// Has to agree with the titles in BuildGrid and the tab-separated parts of RowText.
constexpr int kCols = 6;

CV21_FormView::ColumnDialog& Dialog()
{
    // One dialog function shared by all instances of the view. As a local static it is constructed
    // on first use, so it can be set before any view exists.
    static CV21_FormView::ColumnDialog dialog;
    return dialog;
}

// True when the text starts with a decimal number above zero.
bool StartsWithPositiveNumber(const QString& text)
{
    // Looks only at the leading digits and converts nothing, so a long number cannot overflow.
    // "07x" gives true; "00", "x7" and an empty text give false.
    bool nonZero = false;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9')
            break;
        nonZero = nonZero || c != u'0';
    }
    return nonZero;
}

} // namespace

CV21_FormView::CV21_FormView(const SFormViewContext& context, QWidget* parent)
    : CCellSelectionListView(EFormView::V21, context, parent), m_ui(std::make_unique<Ui::V21_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    AttachGrid(m_ui->c1313);
    connect(m_ui->c1045, &QPushButton::clicked, this, &CV21_FormView::OnUp);
    connect(m_ui->c1046, &QPushButton::clicked, this, &CV21_FormView::OnDown);
    connect(m_ui->c1047, &QPushButton::clicked, this, &CV21_FormView::OnDelete);
    connect(m_ui->c1048, &QPushButton::clicked, this, &CV21_FormView::OnAdd);
    connect(m_ui->c1049, &QPushButton::clicked, this, &CV21_FormView::OnChange);
    connect(m_ui->c1050, &QPushButton::clicked, this, &CV21_FormView::OnApply);
    connect(m_ui->c1051, &QPushButton::clicked, this, &CV21_FormView::OnRevert);
    connect(this, &CFormViewBase::ModifiedChanged, this, &CV21_FormView::UpdateButtons);
    // The list is loaded before BuildGrid, which makes its rows from m_working.
    LoadWorkingList();
    BuildGrid();
    SetModified(false);
    UpdateButtons();
}

// Defined here because the header only forward-declares the types held by unique_ptr, and deleting
// them needs the full definitions.
CV21_FormView::~CV21_FormView() = default;

void CV21_FormView::SetColumnDialog(ColumnDialog dialog) { Dialog() = std::move(dialog); }

void CV21_FormView::LoadWorkingList()
{
    SetModified(false);
    m_working.fields.clear();
    if (CKSX* doc = Document()) {
        for (const auto& field : doc->m_pTextProcess->m_aNewField)
            m_working.fields.push_back(std::make_unique<CM0402_NewField>(*field));
    }
    // Row numbers selected in the old list would point at other columns, or none, in the new one.
    ClearSelection();
    ClearPartFlags();
}

QString CV21_FormView::RowText(const CM0402_NewField& field, bool checkInputs) const
{
    // Only the first input column is shown, but one invalid name among all of them is enough to
    // blank the cell when `checkInputs` is set.
    QString input = field.GetInFieldCount() > 0 ? field.GetInField(0).m_strName : QString();
    for (int i = 0; checkInputs && i < field.GetInFieldCount(); ++i) {
        if (!IsValidInputName(field.GetInField(i).m_strName))
            input.clear();
    }
    const CStringSelectionValues selection = field.m_pStringSelection->GetValues();
    const bool selects = selection.from.flag != 0 || selection.to.flag != 0 || selection.xtract.flag != 0;
    const auto& tables = field.m_pConversionTable->m_aFile;
    const CAdditionalWordValues words = field.m_pAdditionalWord->GetValues();
    const bool adds = !words.prefix.word.isEmpty() || !words.suffix.word.isEmpty();
    // The cells are joined with tabs, the form AddItem takes and UpdateColumnRow splits again. A
    // prefix A and a suffix B appear as "A●B", where the dot stands for the column's own data.
    return QStringList{QString::number(field.m_nNum),
                       field.GetName(),
                       input,
                       selects ? QStringLiteral("あり") : QStringLiteral("なし"),
                       tables.empty() ? QString() : tables.front()->GetDisplayName(),
                       adds ? words.prefix.word + QStringLiteral("●") + words.suffix.word : QStringLiteral("なし")}
        .join(u'\t');
}

void CV21_FormView::BuildGrid()
{
    CGridCtrl* grid = Grid();
    grid->SetRedraw(false);
    grid->SetCols(kCols);
    // Leaves just the title row, so a rebuild after a revert does not add to the old rows.
    grid->SetRows(1);
    grid->SetFixedCols(3);
    // Widths measured from sample texts serve only when no stored widths could be restored.
    if (!RestoreGridWidths(*grid)) {
        grid->SetSharedWidths(grid->fontMetrics().horizontalAdvance(QStringLiteral("No.00")),
                              grid->fontMetrics().horizontalAdvance(QStringLiteral("変換テーブル.txt")));
    }
    const QStringList titles = {"No", "加工列名", "入力列名", "文字抽出", "変換テーブル", "文字付加"};
    for (int c = 0; c < kCols; ++c) {
        grid->SetCellAlignment(0, c, CGridCtrl::kCenter);
        grid->SetTextMatrix(0, c, titles[c]);
    }
    grid->SetRow(-1);
    // Names are shown unchecked here, so an invalid input column stays readable; the check applies
    // when a row is inserted or updated.
    for (const auto& field : m_working.fields)
        grid->AddItem(RowText(*field, false));
    grid->SetRedraw(true);
    Renumber();
}

void CV21_FormView::SaveColumnWidths() { SaveGridWidths(*Grid(), kCols); }

QStringList CV21_FormView::ColumnNames() const
{
    QStringList names;
    for (const auto& field : m_working.fields)
        names.append(field->GetName());
    return names;
}

void CV21_FormView::UpdateButtons()
{
    const QList<int>& rows = SelectedRows();
    // 0 stands for no selection or several rows, which disables both moves. Up needs a row above,
    // hence 2 or more; down needs a row below.
    const int one = rows.size() == 1 ? rows.first() : 0;
    m_ui->c1045->setEnabled(one >= 2);
    m_ui->c1046->setEnabled(one >= 1 && one < DataRowCount());
    m_ui->c1047->setEnabled(!rows.isEmpty());
    // Several selected rows would leave the insertion point unclear.
    m_ui->c1048->setEnabled(rows.size() <= 1);
    m_ui->c1049->setEnabled(rows.size() == 1 || SelectedCellRows().size() == 1);
    m_ui->c1050->setEnabled(IsModified());
    m_ui->c1051->setEnabled(IsModified());
    emit CommandsChanged(); // the frame's copy, paste and delete follow the selection
}

// ---- names ----

bool CV21_FormView::IsNameTaken(const QString& name) const
{
    // The working list comes first, as it also holds names the document does not have yet.
    if (ColumnNames().contains(name))
        return true;
    const CKSX* doc = Document();
    if (doc != nullptr && doc->m_pFileProcess->m_pFldFormat->GetOrderIndex(name) >= 0)
        return true;
    const CZWTINI& ini = *Ini();
    return QStringList{ini.GetSysFldReservedNameDbRecNo(),        ini.GetSysFldReservedNameOutRecNo(),
                       ini.GetSysFldIntermediateNameDbFileNo(),   ini.GetSysFldIntermediateNameDbRecNo(),
                       ini.GetSysFldIntermediateNameDbEndRecNo(), ini.GetSysFldIntermediateNameOutRecNo(),
                       ini.GetSysFldIntermediateNameOutEndRecNo()}
        .contains(name);
}

QString CV21_FormView::MakeUniqueName(const QString& name) const
{
    // Needs a document, because the suffix comes from its text process.
    const QString suffix = Document()->m_pTextProcess->m_pNewName->m_strSuffix;
    QString candidate = name;
    int counter = 0;     // one counter for the whole renaming
    qsizetype found = 0; // where the suffix was last found; a longer suffix is never found
    // With the suffix "~", a taken "Name" becomes "Name~1". If that is taken too, the numbered
    // branch counts up from the base "Name" to "Name~2" and so on. A taken "Name~5" starts again
    // at "Name~1", since the counter begins at 0 and not at the number found.
    while (IsNameTaken(candidate)) {
        for (qsizetype i = candidate.size() - 1; i >= 0; --i) {
            if (QString(candidate[i]) == suffix) {
                found = i;
                break;
            }
        }
        const QString base = candidate.left(found);
        // A suffix at the very start leaves no base name, so such a name is treated as unnumbered.
        if (found > 0 && StartsWithPositiveNumber(candidate.mid(found + suffix.size()))) {
            // This inner loop tests only the working list; the outer one tests DB columns and
            // reserved names too. As the counter is not reset, each further round tries a higher
            // number.
            do
                candidate = base + suffix + QString::number(++counter);
            while (ColumnNames().contains(candidate));
        } else {
            candidate = candidate + suffix + u'1';
        }
    }
    return candidate;
}

bool CV21_FormView::IsValidInputName(const QString& name) const
{
    const CZWTINI& ini = *Ini();
    // Five of the seven names in IsNameTaken are accepted here; the other two are reserved but do
    // not count as intermediate inputs.
    if (QStringList{ini.GetSysFldIntermediateNameDbFileNo(), ini.GetSysFldIntermediateNameDbRecNo(),
                    ini.GetSysFldIntermediateNameDbEndRecNo(), ini.GetSysFldIntermediateNameOutRecNo(),
                    ini.GetSysFldIntermediateNameOutEndRecNo()}
            .contains(name))
        return true;
    const CKSX* doc = Document();
    const CM010201_Order* order = doc != nullptr ? doc->m_pFileProcess->m_pFldFormat->FindOrder(name) : nullptr;
    // A DB column that exists but has no use order is not a valid input.
    return order != nullptr && order->m_nKSX >= 1;
}

QString CV21_FormView::IsSelectionInUse() const
{
    const CKSX* doc = Document();
    if (doc == nullptr)
        return QString();
    for (const int row : SelectedCellRows()) {
        // Skips the title row and rows without an entry, which would index outside the list.
        if (row < 1 || row > int(m_working.fields.size()))
            continue;
        const QString name = m_working.fields[size_t(row - 1)]->GetName();
        if (doc->m_pStyleDefinitions->IsFieldUsed(name) || doc->m_pIfDefinitions->IsFieldUsed(name))
            return name;
    }
    return QString();
}

int CV21_FormView::CheckInputColumns()
{
    for (const auto& field : m_working.fields) {
        for (int i = 0; i < field->GetInFieldCount(); ++i) {
            if (!IsValidInputName(field->GetInField(i).m_strName)) {
                // Returns at the first invalid name, so the message appears once however many
                // there are.
                CMessageAlert(DialogParent(), 390, 389, MessageType::kWarning);
                return 1;
            }
        }
    }
    return 0;
}

// ---- rows ----

void CV21_FormView::InsertColumn(std::unique_ptr<CM0402_NewField> field)
{
    // The new column goes below the first selected row. Rows count from 1 and entries from 0, so
    // selected row 2 gives index 2 and grid row 3. Without a selection it goes to the end, which
    // AddItem is told with -1.
    const int first = SelectedRows().isEmpty() ? 0 : SelectedRows().first();
    const int index = first > 0 ? first : int(m_working.fields.size());
    // Built before the move, after which `field` is empty.
    const QString text = RowText(*field, true);
    m_working.fields.insert(m_working.fields.begin() + index, std::move(field));
    const int row = index + 1;
    Grid()->AddItem(text, first > 0 ? row : -1);
    // Selecting the new row makes it the insertion point for the next call, so columns pasted one
    // after another keep their order.
    SelectRow(row);
    Grid()->ShowCell(row, 0);
    Renumber();
    SelectionFromGrid();
    RebuildSelectedRows();
}

void CV21_FormView::UpdateColumnRow(int row)
{
    // `row` counts from 1 and must have an entry.
    SetRowCells(row, RowText(*m_working.fields[size_t(row - 1)], true).split(u'\t'));
}

void CV21_FormView::SwapEntries(int first, int second)
{
    // Takes indexes from 0, not grid rows, as RemoveEntry does.
    std::swap(m_working.fields[size_t(first)], m_working.fields[size_t(second)]);
}

void CV21_FormView::RemoveEntry(int index) { m_working.fields.erase(m_working.fields.begin() + index); }

// ---- commands ----

void CV21_FormView::OnUp()
{
    // Disabled while the command runs; UpdateButtons then sets the state from the new selection.
    // The other commands follow the same pattern, so each path after the disabling has to end in
    // UpdateButtons.
    m_ui->c1045->setEnabled(false);
    MoveSelectedRow(-1);
    UpdateButtons();
}

void CV21_FormView::OnDown()
{
    m_ui->c1046->setEnabled(false);
    MoveSelectedRow(+1);
    UpdateButtons();
}

void CV21_FormView::OnDelete()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    m_ui->c1047->setEnabled(false);
    // The question names only the first selected column, even when several will be deleted.
    const int answer = AskDelete(154, 153, m_working.fields[size_t(rows.first() - 1)]->GetName());
    if (answer == MessageAnswer::kYes) {
        // One column in use stops the whole deletion, so no part of the selection is removed.
        const QString used = IsSelectionInUse();
        if (!used.isEmpty())
            CMessageAlert(DialogParent(), 152, 151, MessageType::kError, used);
        else
            RemoveSelectedRows();
    }
    UpdateButtons();
}

void CV21_FormView::OnAdd()
{
    m_ui->c1048->setEnabled(false);
    CKSX* doc = Document();
    if (!Dialog()) {
        ZWT_LOG(1, QStringLiteral("CV21_FormView: no column-processing dialog to open"));
    } else if (doc != nullptr) {
        CNewFieldDialogValues values;
        if (Dialog()(*doc, values, ColumnNames(), 0, false, DialogParent()) == QDialog::Accepted) {
            auto field = std::make_unique<CM0402_NewField>(doc->m_pTextProcess.get());
            // The field is filled before InsertColumn, which makes the row text from it. If the
            // dialog is cancelled, no field is created.
            field->SetFromDialog(values);
            InsertColumn(std::move(field));
            SetModified(true);
        }
    }
    UpdateButtons();
}

void CV21_FormView::OnChange()
{
    int page = 0;
    int index = -1;
    if (SelectedCellRows().size() == 1) {
        // The dialog opens on the page for the selected cell: grid columns 0 to 2 give page 0,
        // column 3 gives 1, 4 gives 2 and 5 gives 3.
        page = std::clamp(SelectedCellCols().first() - 2, 0, 3);
        index = SelectedCellRows().first() - 1;
    }
    // A selected row takes precedence over a selected cell and opens the first page.
    if (SelectedRows().size() == 1) {
        page = 0;
        index = SelectedRows().first() - 1;
    }
    CKSX* doc = Document();
    if (index < 0 || index >= int(m_working.fields.size()) || doc == nullptr)
        return;
    m_ui->c1049->setEnabled(false);
    if (!Dialog()) {
        ZWT_LOG(1, QStringLiteral("CV21_FormView: no column-processing dialog to open"));
    } else {
        CM0402_NewField& field = *m_working.fields[size_t(index)];
        // The dialog edits these values and not the field, so a cancel leaves the column
        // unchanged.
        CNewFieldDialogValues values = field.GetDialogValues();
        // A column in use keeps its name: its references would otherwise point nowhere.
        const bool nameFixed = !IsSelectionInUse().isEmpty();
        if (Dialog()(*doc, values, ColumnNames(), page, nameFixed, DialogParent()) == QDialog::Accepted) {
            field.SetFromDialog(values);
            UpdateColumnRow(index + 1);
            SetModified(true);
        }
    }
    UpdateButtons();
}

void CV21_FormView::OnGridDblClick(int row)
{
    // A double click on the title row does nothing.
    if (row >= 1)
        OnChange();
}

void CV21_FormView::OnEditCopy()
{
    // Sets the part flags from the selection, so it has to run before they are read below.
    SetCopyParts();
    CM04_CopyTextProcess copy;
    copy.m_nStringSelection = PartFlags()[0];
    copy.m_nConversionTable = PartFlags()[1];
    copy.m_nAdditionalWord = PartFlags()[2];
    // Copies from the working list, so changes not yet applied are included.
    if (copy.Copy(m_working.fields, SelectedRows(), SelectedCellRows()) != 0)
        ZWT_LOG(1, QStringLiteral("CV21_FormView::OnEditCopy() [ERROR] the columns were not copied"));
    UpdateButtons();
}

void CV21_FormView::OnEditPaste()
{
    CM04_CopyTextProcess copy;
    if (copy.Paste(Document()) != 0) {
        UpdateButtons();
        return;
    }
    bool pasted = false;
    bool unknown = false;
    // Whole columns are inserted as new rows; copied parts are written into the columns already
    // selected.
    if (copy.IsWhole()) {
        KeepLastSelectedRow(); // the insertion point
        for (int k = 0; k < copy.GetCount(); ++k) {
            const CM0402_NewField& source = *copy.GetNewField(k);
            // An invalid input does not stop the paste. It is only remembered, so that one warning
            // follows after all columns are in.
            for (int i = 0; i < source.GetInFieldCount(); ++i)
                unknown = unknown || !IsValidInputName(source.GetInField(i).m_strName);
            auto column = std::make_unique<CM0402_NewField>(source);
            // The name is settled just before each insertion, so it also avoids the columns
            // inserted earlier in this loop.
            column->m_strName = MakeUniqueName(column->m_strName);
            CM04_CopyTextProcess::PrepareTables(*column);
            InsertColumn(std::move(column));
            pasted = true;
        }
    } else if (!SelectedRows().isEmpty() && copy.GetCount() > 0) {
        std::vector<CM0402_NewField*> targets;
        for (const int row : SelectedRows())
            targets.push_back(m_working.fields[size_t(row - 1)].get());
        // Changes the entries in place, so their rows are redrawn afterwards and no renumbering is
        // needed.
        copy.PasteInto(targets);
        for (const int row : SelectedRows())
            UpdateColumnRow(row);
        pasted = true;
    }
    if (pasted)
        SetModified(true);
    if (unknown)
        CMessageAlert(DialogParent(), 390, 389, MessageType::kWarning);
    UpdateButtons();
}

QAbstractButton* CV21_FormView::DeleteButton() const { return m_ui->c1047; }

// ---- apply and revert ----

int CV21_FormView::CheckBeforeApply() { return CheckInputColumns(); }

void CV21_FormView::ApplyToModel()
{
    CKSX* doc = Document();
    if (doc == nullptr)
        return;
    doc->m_pTextProcess->SetFromView(m_working);
    // Comes after the handover, so that the page is refreshed when the document already has the
    // new list.
    if (CMainFrame* frame = Frame())
        frame->RefreshPalettePage(1);
}

void CV21_FormView::RefreshFromModel()
{
    // Leaves m_working and the grid rows alone; only the selection and the buttons are brought up
    // to date.
    SelectionFromGrid();
    RebuildSelectedRows();
    UpdateButtons();
}

void CV21_FormView::OnApply()
{
    m_ui->c1050->setEnabled(false);
    Apply();
    UpdateButtons();
}

void CV21_FormView::OnRevert()
{
    m_ui->c1051->setEnabled(false);
    if (AskRevert(195, 194)) {
        // Saved before the rebuild, because BuildGrid restores the stored widths and the user's
        // current ones would be lost.
        SaveColumnWidths();
        // The list has to be reloaded before BuildGrid, and the selection is read from the grid
        // only once its new rows exist.
        LoadWorkingList();
        UpdateButtons();
        BuildGrid();
        SelectionFromGrid();
        RebuildSelectedRows();
        SetModified(false);
    }
    // Also reached when the user declines, where it enables the revert button again.
    UpdateButtons();
}
