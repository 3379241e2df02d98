/*
 * Edits a copy of one column's definition on four pages and tries it out before it is accepted.
 * The constructor fills the pages from m_values, and accept() reads them back after its checks, so
 * until then m_values stays as it came. A test starts in one of three panes, which call
 * ExecTestOneField(); this brings the conversion tables up to date, collects one value per input
 * column from the chosen source and sends them through RunChain() with the pages' current, unsaved
 * state.
 */
#include "dialogs/D210_Dialog.h"

#include "ui_D210_Dialog.h"

#include "core/MessageAlert.h"
#include "core/TextUtility.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "dialogs/ColumnTestStep.h"
#include "dialogs/D2101_Dialog.h"
#include "dialogs/D2102_Dialog.h"
#include "dialogs/D2103_Dialog.h"
#include "dialogs/D211_Page.h"
#include "dialogs/D212_Page.h"
#include "dialogs/D213_Page.h"
#include "dialogs/D214_Page.h"
#include "dialogs/DialogRunner.h"
#include "engine/E63_ConvTableProc.h"
#include "model/KSX.h"
#include "model/M010101_RecordList.h"
#include "model/M030100_ConvTable.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M0103_SampleDB.h"
#include "model/M01_FileProcess.h"
#include "model/M04020301_File.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "prepare/E21_TestOneField.h"

#include <QSignalBlocker>
#include <optional>

// The original name is read from m_values, not from the moved-from parameter, so m_values must
// stay declared before m_strOriginalName.
CD210_Dialog::CD210_Dialog(CKSX& ksx, CNewFieldDialogValues values, const QStringList& columnNames, QWidget* parent,
                           int firstPage, bool nameFixed)
    : QDialog(parent), m_ui(std::make_unique<Ui::D210_Dialog>()), m_ksx(ksx), m_values(std::move(values)),
      m_strOriginalName(m_values.name), m_bNameFixed(nameFixed)
{
    m_ui->setupUi(this);
    CM04_TextProcess* process = m_ksx.m_pTextProcess.get();
    for (const QString& name : columnNames) {
        auto field = std::make_unique<CM0402_NewField>(process);
        field->m_strName = name;
        if (m_pSelf == nullptr && !m_strOriginalName.isEmpty() && name == m_strOriginalName)
            m_pSelf = field.get();
        m_aCallerFields.push_back(std::move(field));
    }
    m_pTableOwner = std::make_unique<CM0402_NewField>(process);
    m_nTestDB = process->m_pTestOneField->m_nTestDB;

    CreatePages(firstPage);
    CreateTestPanes();
    connect(m_ui->c1217, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_strName = text;
        m_bNameEntered = true;
        UpdateControls();
    });
    // Set by hand because setText() sends no textChanged when the text stays the same, as with the
    // empty name of a new column.
    m_strName = m_values.name;
    m_ui->c1217->setText(m_strName);
    m_bNameEntered = true; // filling the field counts as a change
    m_ui->c1217->setVisible(!m_bNameFixed);
    m_ui->c1348->setVisible(m_bNameFixed);
    m_ui->c1348->setText(m_strName);

    // The order matters: with neither samples nor input files, kSampleDB becomes kOrgDB and then
    // kKeyboard. The other way round it would end at kOrgDB with no file to read.
    if (!HasSamples())
        m_nTestDB = kOrgDB;
    if (!HasInputFiles())
        m_nTestDB = kKeyboard;
    m_ui->c1036->setChecked(m_nTestDB == kSampleDB);
    m_ui->c1037->setChecked(m_nTestDB == kOrgDB);
    m_ui->c1030->setChecked(m_nTestDB == kKeyboard);
    ShowTestPane();
    ShowTestArea(false);
    UpdateControls();

    connect(m_ui->c1036, &QRadioButton::clicked, this, [this] { ChooseTestDB(kSampleDB); });
    connect(m_ui->c1037, &QRadioButton::clicked, this, [this] { ChooseTestDB(kOrgDB); });
    connect(m_ui->c1030, &QRadioButton::clicked, this, [this] { ChooseTestDB(kKeyboard); });
    connect(m_ui->c1216, &QPushButton::clicked, this, [this] { ShowTestArea(!m_bTestAreaShown); });
    connect(m_ui->c1, &QPushButton::clicked, this, &CD210_Dialog::accept);
    connect(m_ui->c2, &QPushButton::clicked, this, &CD210_Dialog::reject);
}

CD210_Dialog::~CD210_Dialog() = default;

int CD210_Dialog::Run(CKSX& ksx, CNewFieldDialogValues& values, const QStringList& columnNames, QWidget* parent)
{
    return Run(ksx, values, columnNames, parent, kCompoundPage, false, QString());
}

int CD210_Dialog::Run(CKSX& ksx, CNewFieldDialogValues& values, const QStringList& columnNames, QWidget* parent,
                      int firstPage, bool nameFixed, const QString& inputFieldName)
{
    // The values are moved in, so the caller's object has no usable content until TakeValues()
    // returns it below, whichever button closed the dialog.
    CD210_Dialog dlg(ksx, std::move(values), columnNames, parent, firstPage, nameFixed);
    dlg.SetInputFieldName(inputFieldName);
    const int result = CDialogRunner::Exec(dlg);
    values = dlg.TakeValues(); // the values as they came unless OK took the pages' state
    // The tables' list was the dialog's and goes with it: the files the values keep belong to
    // no list until a column takes them over.
    for (const auto& table : values.tables)
        table->m_pParent = nullptr;
    return result == QDialog::Accepted ? QDialog::Accepted : QDialog::Rejected;
}

void CD210_Dialog::CreatePages(int firstPage)
{
    const CM0102_FldFormat* fields = m_ksx.m_pFileProcess->m_pFldFormat.get();
    // MakeDefaultName() reads m_pPage211, so the page may use this callback only once the
    // assignment is done.
    m_pPage211 = new CD211_Page(fields, [this] { MakeDefaultName(); }, m_ui->c1031);
    m_pPage211->SetFromElement(m_values.num, m_values.delimiter2join, m_values.wDelimiter, m_values.inFields);
    m_pPage212 = new CD212_Page(m_ui->c1031);
    m_pPage212->SetFromElement(m_values.selection);
    m_pPage213 = new CD213_Page(&m_ksx, m_pTableOwner->m_pConversionTable.get(), m_ui->c1031);
    std::vector<std::unique_ptr<CM04020301_File>> copies; // the values keep theirs until OK
    for (const auto& table : m_values.tables)
        copies.push_back(std::make_unique<CM04020301_File>(*table));
    m_pPage213->SetFromElement(std::move(copies));
    m_pPage214 = new CD214_Page(m_ui->c1031);
    m_pPage214->SetFromElement(m_values.words);
    m_ui->c1031->addTab(m_pPage211, QStringLiteral("列名設定"));
    m_ui->c1031->addTab(m_pPage212, QStringLiteral("文字抽出"));
    m_ui->c1031->addTab(m_pPage213, QStringLiteral("変換テーブル"));
    m_ui->c1031->addTab(m_pPage214, QStringLiteral("文字の付加"));
    // A page outside 0 to 3, such as -1 or 4, opens the first page. The signal is connected after
    // the tabs are added and the index is set, so this setup does not count as the user leaving a
    // page.
    m_nPage = firstPage >= kCompoundPage && firstPage <= kWordPage ? firstPage : kCompoundPage;
    m_ui->c1031->setCurrentIndex(m_nPage);
    connect(m_ui->c1031, &QTabWidget::currentChanged, this, &CD210_Dialog::OnPageChange);
}

void CD210_Dialog::CreateTestPanes()
{
    CM0403_TestOneField& settings = *m_ksx.m_pTextProcess->m_pTestOneField;
    m_pSamplePane = new CD2101_Dialog(*this, settings, m_ui->c1211);
    m_pRecordPane = new CD2102_Dialog(*this, settings, *m_ksx.m_pFileProcess->m_pOrgDB, m_ui->c1211);
    m_pKeyboardPane = new CD2103_Dialog(*this, m_ui->c1211);
    // The three panes share one layout, and ShowTestPane() makes one of them visible at a time.
    for (QWidget* pane : {static_cast<QWidget*>(m_pSamplePane), static_cast<QWidget*>(m_pRecordPane),
                          static_cast<QWidget*>(m_pKeyboardPane)})
        m_ui->c1211->layout()->addWidget(pane);
}

void CD210_Dialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dialog can get several show events; the input column is preset at the first one only,
    // while pages cannot yet refuse to be left.
    if (m_bInitialised)
        return;
    if (!m_strInputFieldName.isEmpty())
        m_pPage211->SelectInputField(m_strInputFieldName);
    m_bInitialised = true; // from now on a page may refuse to be left
}

void CD210_Dialog::OnPageChange(int index)
{
    // The tab has already switched when this is called, so m_nPage still names the page being
    // left. If page 0 refuses a change to page 2, the tab is set back to 0 and m_nPage stays 0.
    // Pages 2 and 3 can always be left.
    if (index == m_nPage)
        return;
    const bool refused = m_bInitialised && ((m_nPage == kCompoundPage && !m_pPage211->CanLeave()) ||
                                            (m_nPage == kExtractionPage && !m_pPage212->CanLeave()));
    if (refused) {
        const QSignalBlocker blocker(m_ui->c1031);
        m_ui->c1031->setCurrentIndex(m_nPage);
        return;
    }
    m_nPage = index;
}

bool CD210_Dialog::HasSamples() const { return m_ksx.m_pFileProcess->m_pSampleDB->HasRecords(); }

bool CD210_Dialog::HasInputFiles() const { return !m_ksx.m_pFileProcess->m_pOrgDB->m_aOrder.empty(); }

void CD210_Dialog::UpdateControls()
{
    m_ui->c1->setEnabled(m_bNameEntered && !m_strName.isEmpty());
    m_ui->c1036->setEnabled(HasSamples());
    m_ui->c1037->setEnabled(HasInputFiles());
    // In the other two modes the field displays the values a test has read, so typing is allowed
    // for keyboard data only.
    m_ui->c1213->setReadOnly(m_nTestDB != kKeyboard);
}

void CD210_Dialog::ChooseTestDB(short kind)
{
    if (kind == m_nTestDB)
        return;
    // The choice is kept in the dialog for now; the sample and record panes pass it to the test
    // settings through GetTestDB() when they are used.
    m_nTestDB = kind;
    m_bNameEntered = true;
    ShowTestPane();
    UpdateControls();
}

void CD210_Dialog::ShowTestPane()
{
    m_pSamplePane->setVisible(m_nTestDB == kSampleDB);
    m_pRecordPane->setVisible(m_nTestDB == kOrgDB);
    m_pKeyboardPane->setVisible(m_nTestDB == kKeyboard);
}

void CD210_Dialog::ShowTestArea(bool show)
{
    m_bTestAreaShown = show;
    m_ui->testArea->setVisible(show);
    if (show)
        ShowTestPane();
    m_ui->c1216->setText(show ? QStringLiteral("テスト非表示(&V)") : QStringLiteral("テスト表示(&V)"));
    // The size is adjusted after the visibility has changed, so that the window follows the area
    // that appeared or went away.
    adjustSize();
}

void CD210_Dialog::MakeDefaultName()
{
    const QStringList& inFields = m_pPage211->GetInFields();
    // An existing name is kept, typed or proposed, so choosing further input columns does not
    // rename the column.
    if (m_bNameFixed || !m_strName.isEmpty() || inFields.isEmpty())
        return;
    const QString suffix = m_ksx.m_pTextProcess->m_pNewName->GetSuffix();
    const auto taken = [this](const QString& name) {
        for (const auto& field : m_aCallerFields)
            if (field->m_strName == name)
                return true;
        return false;
    };
    // With first input column A, suffix X and caller columns AX1 and AX2, n stops at 3 and the
    // proposal is AX3. Setting the text also updates m_strName through textChanged.
    int n = 1;
    while (taken(inFields.first() + suffix + QString::number(n)))
        ++n;
    m_ui->c1217->setText(inFields.first() + suffix + QString::number(n));
}

int CD210_Dialog::CheckInput()
{
    // Stops at the first problem: if both pages are wrong, the message about the extraction comes
    // only once a column has been chosen.
    if (m_pPage211->GetInFields().isEmpty()) {
        CMessageAlert(nullptr, 172, 171, MessageType::kError);
        return 1;
    }
    if (m_pPage212->IsInvalid()) {
        CMessageAlert(nullptr, 241, 240, MessageType::kError);
        return 1;
    }
    return 0;
}

void CD210_Dialog::ReadPages()
{
    // Overwrites the values the dialog was given, so it must run only after OK has passed its
    // checks; Run() hands the same object back after Cancel.
    m_values.name = m_strName;
    m_values.num = m_pPage211->GetNum();
    m_values.delimiter2join = m_pPage211->GetDelimiter2Join();
    m_values.wDelimiter = m_pPage211->GetWDelimiter();
    m_values.inFields = m_pPage211->GetInFields();
    m_values.selection = m_pPage212->GetValues();
    m_values.tables = m_pPage213->TakeFiles();
    m_values.words = m_pPage214->GetValues();
}

void CD210_Dialog::accept()
{
    if (CheckInput() != 0)
        return;
    // Renaming A to B is checked against the other columns, with m_pSelf telling which entry is
    // the edited one. Leaving A as it is skips the check.
    if (m_strOriginalName.isEmpty() || m_strName != m_strOriginalName) {
        const QString unique = m_ksx.m_pTextProcess->MakeUniqueNameAndReport(m_strName, m_aCallerFields, m_pSelf);
        const QSignalBlocker blocker(m_ui->c1217);
        // Assigned directly, because the blocker keeps textChanged from doing it.
        m_strName = unique;
        m_ui->c1217->setText(unique);
    }
    m_pPage213->SaveColumnWidths();
    ReadPages();
    QDialog::accept();
}

void CD210_Dialog::reject()
{
    // The widths are kept after Cancel too, unlike the pages' contents, which are dropped.
    m_pPage213->SaveColumnWidths();
    QDialog::reject();
}

// Makes each table of the page ready for a test and returns 1 at the first that cannot be. A
// missing file is reported, a table not yet in memory is loaded, and one whose file has changed is
// read again.
int CD210_Dialog::CheckConvTables()
{
    for (const auto& entry : m_pPage213->GetEntries()) {
        if (!entry->IsTableFileExisting()) {
            entry->ReportMissingFile();
            return 1;
        }
        CM030100_ConvTable* table = entry->GetTable();
        if (table == nullptr) { // a table that failed when the style sheet opened is loaded now
            if (entry->LoadTable(true) != 0)
                return 1;
            continue;
        }
        // Reload() runs only if SetTableInfo() returned 0; an unchanged table costs neither call.
        if (table->IsFileChanged() && (entry->SetTableInfo() != 0 || table->Reload(*entry) != 0))
            return 1;
    }
    return 0;
}

int CD210_Dialog::ExecTestOneField()
{
    ZWT_TRACE("CD210_Dialog::ExecTestOneField");
    // The tables come first because all three sources run through them. The result is one of the
    // CColumnTestStep codes, which the pane's step receives.
    if (CheckConvTables() != 0) {
        ZWT_TRACE_ERROR();
        return CColumnTestStep::kFailed;
    }
    if (m_nTestDB == kSampleDB)
        return TestSampleDB();
    if (m_nTestDB == kKeyboard)
        return TestKeyboardInput();
    // The original database is reloaded before its records are read. A cancelled reload is passed
    // on as such, without an error in the trace; only a failure is traced.
    if (const int reloaded = CColumnTestStep::ReloadOrgDB(m_ksx); reloaded != CColumnTestStep::kSucceeded) {
        if (reloaded == CColumnTestStep::kFailed)
            ZWT_TRACE_ERROR();
        return reloaded;
    }
    const int result = TestOrgDB();
    if (result == CColumnTestStep::kFailed)
        ZWT_TRACE_ERROR();
    return result;
}

int CD210_Dialog::RunChain(const QStringList& values, QString& result) const
{
    // The pointers are borrowed from the page's entries and serve for this call only. Since
    // everything is read from the pages, a test shows edits that OK has not yet taken.
    std::vector<CM030100_ConvTableFile*> tables;
    for (const auto& entry : m_pPage213->GetEntries())
        tables.push_back(entry.get());
    return CE21_TestOneField::RunChain(values, m_pPage211->GetDelimiter2Join(), m_pPage211->GetWDelimiter(),
                                       m_pPage212->GetValues(), tables, m_pPage214->GetValues(), result);
}

void CD210_Dialog::ShowTest(const QStringList& values, const QString& result)
{
    const QStringList& inFields = m_pPage211->GetInFields();
    QStringList lines;
    // Writes one "name：value" line per input column; value(i) gives an empty string if there are
    // fewer values than columns.
    for (int i = 0; i < inFields.size(); ++i)
        lines.append(inFields[i] + QStringLiteral("：") + values.value(i));
    m_ui->c1213->setPlainText(ReplaceLineBreaks(lines.join(QStringLiteral("\r\n")), QStringLiteral("\n")));
    m_ui->c1215->setPlainText(ReplaceLineBreaks(result, QStringLiteral("\n")));
}

int CD210_Dialog::TestSampleDB()
{
    if (CheckInput() != 0)
        return CColumnTestStep::kFailed;
    CM0103_SampleDB& samples = *m_ksx.m_pFileProcess->m_pSampleDB;
    // The samples are refreshed from the style sheet before any value is looked up, and a failure
    // there ends the test.
    if (samples.CvtKSX2SampleDB() != 0)
        return CColumnTestStep::kFailed;
    const short kind = m_pSamplePane->GetSampleRecord();
    QStringList values;
    for (const QString& name : m_pPage211->GetInFields()) {
        // 0 takes the minimum, 1 the average and any other code the maximum, matching the buttons
        // of the sample pane.
        const std::optional<QString> value = kind == 0   ? samples.FindFieldValueMin(name)
                                             : kind == 1 ? samples.FindFieldValueAve(name)
                                                         : samples.FindFieldValueMax(name);
        if (!value)
            return CColumnTestStep::kFailed; // no sample value: no message
        values.append(*value);
    }
    QString result;
    // A cancelled table conversion is told apart from a real failure, so that the step can treat
    // the two differently. The fields keep the previous test's texts in both cases.
    if (const int rc = RunChain(values, result); rc != 0)
        return rc == CE63_ConvTableProc::kCancelled ? CColumnTestStep::kCancelled : CColumnTestStep::kFailed;
    ShowTest(values, result);
    return CColumnTestStep::kSucceeded;
}

int CD210_Dialog::TestOrgDB()
{
    if (CheckInput() != 0)
        return CColumnTestStep::kFailed;
    const CM0102_FldFormat& fields = *m_ksx.m_pFileProcess->m_pFldFormat;
    QList<int> numbers; // FindFieldNos: 1-based columns of the chosen input columns
    for (const QString& name : m_pPage211->GetInFields()) {
        // The names are resolved before any record is fetched, so an unknown column ends the test
        // early.
        const CM010201_Order* order = fields.FindOrder(name);
        if (order == nullptr)
            return CColumnTestStep::kFailed; // e.g. an intermediate-file name: no message
        numbers.append(order->m_nNum);
    }
    const CM010101_RecordList records = m_ksx.m_pFileProcess->m_pOrgDB->GetAllRecords();
    const int recordNo = m_pRecordPane->GetRecordNo();
    if (recordNo < 1 || recordNo > int(records.size()))
        return CColumnTestStep::kFailed; // the reload left fewer records than the pane offered
    // Record numbers and column numbers are 1-based, the accesses 0-based: record 1 is index 0,
    // and column 3 is read with GetValue(2).
    const CM010101_OrgDBRecord record = records[size_t(recordNo - 1)];
    QStringList values;
    for (int number : numbers)
        values.append(record.GetValue(number - 1)); // empty when the record is shorter
    QString result;
    if (const int rc = RunChain(values, result); rc != 0)
        return rc == CE63_ConvTableProc::kCancelled ? CColumnTestStep::kCancelled : CColumnTestStep::kFailed;
    ShowTest(values, result);
    return CColumnTestStep::kSucceeded;
}

int CD210_Dialog::TestKeyboardInput()
{
    // The old result is cleared first, so a failed or cancelled run leaves the field empty, unlike
    // the other two tests.
    m_ui->c1215->clear();
    const QStringList lines = ReplaceLineBreaks(m_ui->c1213->toPlainText(), QStringLiteral("\n")).split(u'\n');
    QStringList values;
    // Line i belongs to input column i. Three columns with the text "a", "b" on two lines give
    // "a", "b" and an empty value; lines beyond the last column are ignored. CheckInput() is not
    // called here, so without input columns the chain gets an empty list.
    for (int i = 0; i < m_pPage211->GetInFields().size(); ++i)
        values.append(lines.value(i));
    QString result;
    if (const int rc = RunChain(values, result); rc != 0)
        return rc == CE63_ConvTableProc::kCancelled ? CColumnTestStep::kCancelled : CColumnTestStep::kFailed;
    // Only the result is written; the input field keeps what the user typed.
    m_ui->c1215->setPlainText(ReplaceLineBreaks(result, QStringLiteral("\n")));
    return CColumnTestStep::kSucceeded;
}
