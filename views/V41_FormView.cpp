/*
 * Edits the sort keys in m_working, a list of copies in which the key at index i belongs to grid
 * row i + 1. The base class handles selection, moving and removal and changes the list through
 * SwapEntries and RemoveEntry; adding, changing and pasting go through InsertKey or UpdateKeyRow,
 * so list and grid change together. Apply hands the working list to the document and revert loads
 * it again. The test applies pending edits first, then optionally extracts rows, sorts them,
 * writes the files and starts the display script.
 */
#include "views/V41_FormView.h"

#include "ui_V41_FormView.h"

#include "core/MessageAlert.h"
#include "core/RunFileCheck.h"
#include "core/RunLocks.h"
#include "core/ShowFilesLauncher.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E60_CheckFieldNames.h"
#include "engine/E62_CreateSelectRecordFile.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E62_SelectRecord.h"
#include "engine/E63_CreateSortRecordFile.h"
#include "engine/E63_SortRecord.h"
#include "model/KSX.h"
#include "model/M010201_Order.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M01_FileProcess.h"
#include "model/M03_CopySortKeys.h"
#include "model/M03_SortKeys.h"
#include "model/SortKeyDialogValues.h"
#include "views/GridCtrl.h"

#include <QDialog>

namespace {

constexpr int kCols = 4;
const QString kTestName = QStringLiteral("ソートテスト");

// Shared by all views of this class and empty until SetSortKeyDialog installs a dialog, so callers
// test it before use.
CV41_FormView::SortKeyDialog& Dialog()
{
    static CV41_FormView::SortKeyDialog dialog;
    return dialog;
}

// Kept outside the view, so the user's choice survives closing it and holds for the next view
// until the program ends. It starts out on.
bool& TestOption()
{
    static bool option = true;
    return option;
}

} // namespace

CV41_FormView::CV41_FormView(const SFormViewContext& context, QWidget* parent)
    : CCellSelectionListView(EFormView::V41, context, parent), m_ui(std::make_unique<Ui::V41_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    // Comes before anything that uses Grid(), such as BuildGrid below.
    AttachGrid(m_ui->c1316);
    connect(m_ui->c1037, &QPushButton::clicked, this, &CV41_FormView::OnUp);
    connect(m_ui->c1038, &QPushButton::clicked, this, &CV41_FormView::OnDown);
    connect(m_ui->c1039, &QPushButton::clicked, this, &CV41_FormView::OnDelete);
    connect(m_ui->c1040, &QPushButton::clicked, this, &CV41_FormView::OnAdd);
    connect(m_ui->c1041, &QPushButton::clicked, this, &CV41_FormView::OnChange);
    connect(m_ui->c1042, &QPushButton::clicked, this, &CV41_FormView::OnApply);
    connect(m_ui->c1043, &QPushButton::clicked, this, &CV41_FormView::OnRevert);
    connect(m_ui->c1044, &QPushButton::clicked, this, &CV41_FormView::OnTest);
    // The option belongs to the test, not to the style sheet: it is never an edit.
    connect(m_ui->c1319, &QCheckBox::clicked, this, [this] { SetSortTestOption(m_ui->c1319->isChecked()); });
    connect(this, &CFormViewBase::ModifiedChanged, this, &CV41_FormView::UpdateButtons);
    // The rows are made from the working list, so it has to be filled before BuildGrid.
    LoadWorkingList();
    ShowSortTestOption();
    BuildGrid();
    SetModified(false);
}

CV41_FormView::~CV41_FormView() = default;

void CV41_FormView::SetSortKeyDialog(SortKeyDialog dialog) { Dialog() = std::move(dialog); }

bool CV41_FormView::SortTestOption() { return TestOption(); }

void CV41_FormView::SetSortTestOption(bool on) { TestOption() = on; }

void CV41_FormView::ShowSortTestOption()
{
    // setChecked emits no clicked signal, so showing the option does not write it back.
    m_ui->c1319->setChecked(SortTestOption());
    UpdateButtons();
}

void CV41_FormView::LoadWorkingList()
{
    SetModified(false);
    m_working.keys.clear();
    if (CKSX* doc = Document()) {
        // The keys are copied, so edits leave the document alone until ApplyToModel.
        for (const auto& key : doc->m_pSortKeys->m_aField)
            m_working.keys.push_back(std::make_unique<CM0301_Field>(*key, true));
    }
    // Row numbers and part flags left from the old list would refer to keys that are gone.
    ClearSelection();
    ClearPartFlags();
    m_aTestRecords.clear();
}

// Joins one part for each grid column with tabs. A second key in descending order without a table
// gives 2, its name, 降順 and an empty last cell. An order other than kDescending reads 昇順, and of
// several tables the first is shown.
QString CV41_FormView::RowText(const CM0301_Field& key)
{
    const QString table = key.GetTableCount() > 0 ? key.GetTable(0)->GetDisplayName() : QString();
    return QStringList{QString::number(key.GetNum()), key.GetName(),
                       key.GetOrder() == CM0301_Field::kDescending ? QStringLiteral("降順") : QStringLiteral("昇順"), table}
        .join(u'\t');
}

void CV41_FormView::BuildGrid()
{
    CGridCtrl* grid = Grid();
    grid->SetRedraw(false);
    grid->SetCols(kCols);
    grid->SetRows(1);
    grid->SetFixedCols(1);
    if (!RestoreGridWidths(*grid)) {
        grid->SetSharedWidths(grid->fontMetrics().horizontalAdvance(QStringLiteral("No.00")),
                              grid->fontMetrics().horizontalAdvance(QStringLiteral("ソート用変換テーブル")));
    }
    const QStringList titles = {"No", "入力列名", "昇順／降順", "ソート用変換テーブル"};
    for (int c = 0; c < kCols; ++c) {
        grid->SetCellAlignment(0, c, CGridCtrl::kCenter);
        grid->SetTextMatrix(0, c, titles[c]);
    }
    grid->SetRow(-1);
    for (const auto& key : m_working.keys)
        grid->AddItem(RowText(*key));
    grid->SetRedraw(true);
    Renumber();
}

void CV41_FormView::SaveColumnWidths() { SaveGridWidths(*Grid(), kCols); }

void CV41_FormView::UpdateButtons()
{
    const QList<int>& rows = SelectedRows();
    // Rows count from 1 because row 0 is the header, so 0 here means that not exactly one row is
    // selected. With 3 data rows, row 1 enables only down, row 2 both directions and row 3 only
    // up.
    const int one = rows.size() == 1 ? rows.first() : 0;
    m_ui->c1037->setEnabled(one >= 2);
    m_ui->c1038->setEnabled(one >= 1 && one < DataRowCount());
    m_ui->c1039->setEnabled(!rows.isEmpty());
    // A new key goes after the selected row or to the end, so several selected rows would give no
    // clear place.
    m_ui->c1040->setEnabled(rows.size() <= 1);
    // Selected cells are enough for a change as long as they lie in a single row.
    m_ui->c1041->setEnabled(rows.size() == 1 || SelectedCellRows().size() == 1);
    m_ui->c1042->setEnabled(IsModified());
    m_ui->c1043->setEnabled(IsModified());
    emit CommandsChanged(); // the frame's copy, paste and delete follow the selection
}

// ---- columns ----

bool CV41_FormView::IsKnownColumn(const QString& name) const
{
    const CKSX* doc = Document();
    if (name.isEmpty() || doc == nullptr)
        return false;
    const CM010201_Order* order = doc->m_pFileProcess->m_pFldFormat->FindOrder(name);
    // A column that is in the format but has m_nKSX below 1 counts as unknown.
    return order != nullptr && order->m_nKSX >= 1;
}

QStringList CV41_FormView::KnownColumns() const
{
    QStringList names;
    if (const CKSX* doc = Document()) {
        // Goes through IsKnownColumn, so the names offered to a paste and the check before apply
        // follow the same rule.
        for (const auto& order : doc->m_pFileProcess->m_pFldFormat->m_aOrder)
            if (IsKnownColumn(order->GetName()))
                names.append(order->GetName());
    }
    return names;
}

int CV41_FormView::CheckColumnNames()
{
    // Stops at the first unknown name, so the user gets one message however many keys are wrong.
    for (const auto& key : m_working.keys) {
        if (!IsKnownColumn(key->GetName())) {
            CMessageAlert(DialogParent(), 390, 389, MessageType::kWarning);
            return 1;
        }
    }
    return 0;
}

// ---- rows ----

void CV41_FormView::InsertKey(std::unique_ptr<CM0301_Field> key)
{
    // Row r is index r - 1, so a selected row number used as an index is the place just after that
    // row. With 3 keys and row 2 selected, the key goes to index 2 and grid row 3. With no
    // selection the index is 3, and -1 appends the item as row 4.
    const int first = SelectedRows().isEmpty() ? 0 : SelectedRows().first();
    const int index = first > 0 ? first : int(m_working.keys.size());
    // Taken before the move below, which leaves key null.
    const QString text = RowText(*key);
    m_working.keys.insert(m_working.keys.begin() + index, std::move(key));
    const int row = index + 1;
    Grid()->AddItem(text, first > 0 ? row : -1);
    // The new row becomes the selection, so keys that OnEditPaste inserts one after another keep
    // their order.
    SelectRow(row);
    Grid()->ShowCell(row, 0);
    Renumber();
    SelectionFromGrid();
    RebuildSelectedRows();
}

void CV41_FormView::UpdateKeyRow(int row)
{
    // Splits the same text that AddItem receives, so a changed row looks like a newly built one.
    SetRowCells(row, RowText(*m_working.keys[size_t(row - 1)]).split(u'\t'));
}

// Takes list indices from 0, not grid rows. The pointers change places and the key objects stay
// where they are.
void CV41_FormView::SwapEntries(int first, int second)
{
    std::swap(m_working.keys[size_t(first)], m_working.keys[size_t(second)]);
}

// Destroys the key and moves the later ones down by one index.
void CV41_FormView::RemoveEntry(int index) { m_working.keys.erase(m_working.keys.begin() + index); }

// ---- commands ----

void CV41_FormView::OnUp()
{
    // Off while the move runs; UpdateButtons then decides by the new position, so it stays off
    // once the row is at the top.
    m_ui->c1037->setEnabled(false);
    MoveSelectedRow(-1);
    UpdateButtons();
}

void CV41_FormView::OnDown()
{
    m_ui->c1038->setEnabled(false);
    MoveSelectedRow(+1);
    UpdateButtons();
}

void CV41_FormView::OnDelete()
{
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    m_ui->c1039->setEnabled(false);
    // The question gets the name of the first selected key, even when several rows are selected.
    const int answer = AskDelete(150, 149, m_working.keys[size_t(rows.first() - 1)]->GetName());
    if (answer == MessageAnswer::kYes)
        RemoveSelectedRows();
    UpdateButtons();
}

void CV41_FormView::OnAdd()
{
    m_ui->c1040->setEnabled(false);
    CKSX* doc = Document();
    // With no dialog installed, a click leaves a log line and changes nothing.
    if (!Dialog()) {
        ZWT_LOG(1, QStringLiteral("CV41_FormView: no sort key dialog to open"));
    } else if (doc != nullptr) {
        CSortKeyDialogValues values;
        if (Dialog()(*doc, values, DialogParent()) == QDialog::Accepted) {
            // Built after acceptance, so a cancelled dialog leaves no key behind. It is
            // constructed with the document's sort keys but stays in the working list until apply.
            auto key = std::make_unique<CM0301_Field>(doc->m_pSortKeys.get());
            key->SetFromDialog(values);
            InsertKey(std::move(key));
            SetModified(true);
        }
    }
    UpdateButtons();
}

void CV41_FormView::OnChange()
{
    int index = -1;
    // A single selected row wins over selected cells because it is tested second: with cells in
    // row 3 and row 1 selected, index ends as 0. With neither, it stays -1 and the method returns.
    if (SelectedCellRows().size() == 1)
        index = SelectedCellRows().first() - 1;
    if (SelectedRows().size() == 1)
        index = SelectedRows().first() - 1;
    CKSX* doc = Document();
    if (index < 0 || index >= int(m_working.keys.size()) || doc == nullptr)
        return;
    m_ui->c1041->setEnabled(false);
    if (!Dialog()) {
        ZWT_LOG(1, QStringLiteral("CV41_FormView: no sort key dialog to open"));
    } else {
        CM0301_Field& key = *m_working.keys[size_t(index)];
        // The dialog edits separate values, and the key takes them over on acceptance.
        CSortKeyDialogValues values = key.GetDialogValues();
        if (Dialog()(*doc, values, DialogParent()) == QDialog::Accepted) {
            key.SetFromDialog(values);
            UpdateKeyRow(index + 1);
            SetModified(true);
        }
    }
    UpdateButtons();
}

void CV41_FormView::OnGridDblClick(int row)
{
    // Row 0 is the header, which has no key to change.
    if (row >= 1)
        OnChange();
}

void CV41_FormView::OnEditCopy()
{
    // Has to come before the flags are read; they stand for name, order and conversion table, in
    // that order.
    SetCopyParts();
    CM03_CopySortKeys copy;
    copy.m_nName = PartFlags()[0];
    copy.m_nOrder = PartFlags()[1];
    copy.m_nConversionTable = PartFlags()[2];
    if (copy.Copy(m_working.keys, SelectedRows(), SelectedCellRows()) != 0)
        ZWT_LOG(1, QStringLiteral("CV41_FormView::OnEditCopy() [ERROR] the sort keys were not copied"));
    UpdateButtons();
}

void CV41_FormView::OnEditPaste()
{
    CM03_CopySortKeys copy;
    if (copy.Paste(Document()) != 0) {
        UpdateButtons();
        return;
    }
    bool pasted = false;
    // Whole keys become new rows, while partial copies overwrite the chosen parts of the selected
    // rows and do nothing when no row is selected.
    if (copy.IsWhole()) {
        // InsertKey goes by the first selected row. With rows 2 and 4 selected, keeping row 4
        // alone puts the new keys after row 4 and not after row 2.
        KeepLastSelectedRow(); // the insertion point
        CM03_CopySortKeys::KeyList keys;
        copy.AppendCopies(keys, KnownColumns()); // says once when a name was emptied
        for (auto& key : keys) {
            InsertKey(std::move(key));
            pasted = true;
        }
    } else if (!SelectedRows().isEmpty() && copy.GetCount() > 0) {
        std::vector<CM0301_Field*> targets;
        for (const int row : SelectedRows())
            targets.push_back(m_working.keys[size_t(row - 1)].get());
        copy.PasteInto(targets, KnownColumns());
        for (const int row : SelectedRows())
            UpdateKeyRow(row);
        pasted = true;
        // Warns about a pasted name that is not a known column, but the paste stands;
        // CheckColumnNames tests the name again before an apply.
        if (copy.m_nName == 1 && !IsKnownColumn(copy.GetField(0)->GetName()))
            CMessageAlert(DialogParent(), 390, 389, MessageType::kWarning);
    }
    // A whole paste that yields no keys leaves the view unmodified.
    if (pasted)
        SetModified(true);
    UpdateButtons();
}

QAbstractButton* CV41_FormView::DeleteButton() const { return m_ui->c1039; }

// ---- apply and revert ----

int CV41_FormView::CheckBeforeApply() { return CheckColumnNames(); }

void CV41_FormView::ApplyToModel()
{
    if (CKSX* doc = Document())
        doc->m_pSortKeys->SetFromView(m_working);
}

void CV41_FormView::RefreshFromModel()
{
    // The selection is read back first because the button states are worked out from the selected
    // rows.
    SelectionFromGrid();
    RebuildSelectedRows();
    UpdateButtons();
}

void CV41_FormView::OnApply()
{
    m_ui->c1042->setEnabled(false);
    Apply();
    UpdateButtons();
}

void CV41_FormView::OnRevert()
{
    m_ui->c1043->setEnabled(false);
    if (AskRevert(193, 192)) {
        // Has to precede BuildGrid, which restores the saved widths.
        SaveColumnWidths();
        LoadWorkingList();
        // Shows the current test option again; a revert does not change it, since it is no part of
        // the document.
        ShowSortTestOption();
        BuildGrid();
        SelectionFromGrid();
        RebuildSelectedRows();
        SetModified(false);
    }
    UpdateButtons();
}

// ---- the sort test ----

void CV41_FormView::OnTest()
{
    m_ui->c1044->setEnabled(false);
    ApplyIfModified(true);
    if (!IsModified()) // the test runs only on keys that are in the document
        ExecUnitTest();
    m_ui->c1044->setEnabled(true);
}

int CV41_FormView::ExecUnitTest()
{
    // The test ends with its milestone line instead of an end line.
    ZWT_LOG(2, QStringLiteral("CV41_FormView::ExecUnitTest() [START]"));
    bool cancelled = false;
    const int result = RunUnitTest(cancelled);
    // Called first so that it runs whatever cancelled holds. It is also reached when RunUnitTest
    // fails before opening the progress window.
    cancelled = CZWTApp::Instance()->CloseProgress() || cancelled;
    CRecordTestSteps::LogEnd(kTestName, result, cancelled);
    return cancelled ? 0 : result;
}

int CV41_FormView::RunUnitTest(bool& cancelled)
{
    // The caller passes its own __LINE__, so the log points to the step that failed and not to
    // this lambda. The result 1 lets a step fail in a single return statement.
    const auto fail = [](int line) {
        SetTraceLocation(__FILE__, line);
        WriteLog(1, QStringLiteral("CV41_FormView::ExecUnitTest() [ERROR]"));
        return 1;
    };
    CZWTApp* app = CZWTApp::Instance();
    const CZWTINI& ini = *Ini();
    // Read once, so the file check, the number of steps, the name check and the extraction agree
    // throughout the run.
    const bool extract = SortTestOption();
    const QString logPath = CShowFilesLauncher::MonthLogPath(ini);
    CKSX& doc = *Document();
    const auto run = extract ? CRunFileCheck::Run::kExtractAndSortTest : CRunFileCheck::Run::kSortTest;
    const CRunFileCheck files(*app, run);
    CRunLocks locks; // held until the test ends, however it ends
    if (files.CheckOutputs() != 0 || locks.Lock(files) != 0 || doc.CheckConvTables() != 0)
        return fail(__LINE__);
    // Extraction adds two StepProgress calls, one after selecting and one after writing its file,
    // which makes 6 instead of 4.
    app->ShowProgress(kTestName, QStringLiteral("ソートテストを実行しています..."), 0, extract ? 6 : 4, 1);
    CM0101_OrgDB& orgDB = *doc.m_pFileProcess->m_pOrgDB;
    // The parts are bit flags: the sort keys are checked in both modes, the extraction conditions
    // only when they will be used.
    const int parts = CE60_CheckFieldNames::kSortKeys | (extract ? CE60_CheckFieldNames::kRecordSelection : 0);
    if (orgDB.ReloadOrgDB() != 0 || CE60_CheckFieldNames(doc, ini).ExecProc(parts) != 0)
        return fail(__LINE__);
    // The reload may replace the records, so they are gathered after it.
    if (app->StepProgress() || CRecordTestSteps::GatherRecords(orgDB, m_aTestRecords) || app->StepProgress()) {
        cancelled = true;
        return 0;
    }
    // Stays empty without extraction but is still passed to the script, so that the sorted file
    // and the log keep their places in the argument list.
    QString extractedFile;
    // Declared outside the block, so the extraction object lives until the sort and its file are
    // done.
    std::unique_ptr<CE62_SelectRecord> selection;
    if (extract) {
        selection = std::make_unique<CE62_SelectRecord>(m_aTestRecords);
        if (selection->ExecProc() != 0)
            return fail(__LINE__);
        if (app->StepProgress()) {
            cancelled = true;
            return 0;
        }
        app->SetProgress(QStringLiteral("中間ファイルを出力しています..."), 0, 1, 1);
        extractedFile = CE62_IntermediateColumns::ResolvePath(ini.GetText(CZWTINI::kExeShowFilesSortedRecFname1));
        CE62_CreateSelectRecordFile file(selection.get());
        if (file.ExecUnitTest(extractedFile) != 0)
            return fail(__LINE__);
        // From here on the test works on the extracted rows. The swap waits until the file is
        // written, because the selection was built from the earlier list.
        m_aTestRecords = selection->m_aSelectRecords;
        if (app->StepSubProgress() || app->StepProgress()) {
            cancelled = true;
            return 0;
        }
    }
    // Built after the possible extraction, so it sorts the extracted rows when there are any to
    // take over.
    CE63_SortRecord sort(m_aTestRecords);
    if (sort.ExecProc() != 0)
        return fail(__LINE__);
    // A cancelled sort can return 0, so m_bCancelled has to be looked at even after ExecProc
    // reports no error.
    if (sort.m_bCancelled || app->StepProgress()) {
        cancelled = true;
        return 0;
    }
    app->SetProgress(QStringLiteral("中間ファイルを出力しています..."), 0, 1, 1);
    CE63_CreateSortRecordFile sortFile(m_aTestRecords, &sort);
    if (sortFile.ExecUnitTest() != 0)
        return fail(__LINE__);
    // A cancel pressed until the window closes still keeps the script from starting.
    if (app->StepSubProgress() || app->StepProgress() || app->CloseProgress()) {
        cancelled = true;
        return 0;
    }
    const QString sortedFile = CE62_IntermediateColumns::ResolvePath(ini.GetText(CZWTINI::kExeShowFilesSortedRecFname2));
    // Runs after the progress window has closed; if the script does not start, the test fails
    // although its files exist.
    if (CShowFilesLauncher::Start(ini, ini.GetText(CZWTINI::kExeShowFilesSortedRecOption),
                                  {extractedFile, sortedFile, logPath}) != 0)
        return fail(__LINE__);
    return 0;
}
