/*
 * Builds a grid with one row for each processed column and fills its last two cells from a test
 * run. The two radios choose between sample and original records, and the choice decides which of
 * two child panes is visible. A pane stores its record in the shared test settings and calls
 * ExecTestAllField, which asks that pane for the record, runs the matching test and hands the
 * results to ShowResults.
 */
#include "views/V22_FormView.h"

#include "ui_V22_FormView.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "dialogs/ColumnTestStep.h"
#include "engine/E63_ConvTableProc.h"
#include "model/KSX.h"
#include "model/M0101_OrgDB.h"
#include "model/M0103_SampleDB.h"
#include "model/M01_FileProcess.h"
#include "model/M040201_InField.h"
#include "model/M0402_NewField.h"
#include "model/M0404_TestAllField.h"
#include "model/M04_TextProcess.h"
#include "prepare/E22_TestAllField.h"
#include "views/GridCtrl.h"
#include "views/V221_Dialog.h"
#include "views/V222_Dialog.h"

namespace {
constexpr int kColumns = 5;
constexpr int kNumberWidth = 20; // pixels of the No column
} // namespace

CV22_FormView::CV22_FormView(const SFormViewContext& context, QWidget* parent)
    : CFormViewBase(EFormView::V22, context, parent), m_ui(std::make_unique<Ui::V22_FormView>())
{
    m_ui->setupUi(this);
    setObjectName(ClassName());
    // A stored value other than kOriginalDB is taken as the sample DB.
    m_nTestDB = TestSettings().m_nTestDB == CM0404_TestAllField::kOriginalDB ? CM0404_TestAllField::kOriginalDB
                                                                             : CM0404_TestAllField::kSampleDB;
    BuildGrid();
    // c1288 is the Qt parent of both panes and deletes them, so the view keeps plain pointers.
    m_pSamplePane = new CV221_Dialog(*this, m_ui->c1288);
    m_pRecordPane = new CV222_Dialog(*this, m_ui->c1288);
    m_ui->c1288->layout()->addWidget(m_pSamplePane);
    m_ui->c1288->layout()->addWidget(m_pRecordPane);
    // Runs before ShowTestPane because it may switch m_nTestDB, which decides the visible pane.
    InitRadios();
    ShowTestPane();
    connect(m_ui->c1119, &QRadioButton::clicked, this, [this] { ChooseTestDB(CM0404_TestAllField::kSampleDB); });
    connect(m_ui->c1120, &QRadioButton::clicked, this, [this] { ChooseTestDB(CM0404_TestAllField::kOriginalDB); });
}

CV22_FormView::~CV22_FormView() = default;

// Gives a reference into the document, so what the panes write through it takes effect at once.
CM0404_TestAllField& CV22_FormView::TestSettings() const { return *Document()->m_pTextProcess->m_pTestAllField; }

const CM0101_OrgDB& CV22_FormView::OrgDB() const { return *Document()->m_pFileProcess->m_pOrgDB; }

bool CV22_FormView::HasProcessedColumns() const { return Document()->m_pTextProcess->GetCount() > 0; }

void CV22_FormView::InitRadios()
{
    const bool samples = Document()->m_pFileProcess->m_pSampleDB->HasRecords();
    const bool files = !OrgDB().m_aOrder.empty();
    if (!samples)
        m_nTestDB = CM0404_TestAllField::kOriginalDB; // the settings keep their choice
    // With samples but no input files and kOriginalDB stored, neither radio is checked, and c1119
    // stays enabled so that the user can switch.
    m_ui->c1119->setChecked(samples && m_nTestDB == CM0404_TestAllField::kSampleDB);
    m_ui->c1120->setChecked(files && m_nTestDB == CM0404_TestAllField::kOriginalDB);
    m_ui->c1119->setEnabled(samples);
    m_ui->c1120->setEnabled(files);
}

void CV22_FormView::BuildGrid()
{
    CGridCtrl& grid = *m_ui->c1314;
    grid.SetRedraw(false);
    grid.SetSelectionMode(CGridCtrl::kSelectRows);
    grid.SetCols(kColumns);
    grid.SetRows(1);
    grid.SetFixedCols(1);
    const QStringList headers = {QStringLiteral("No"), QStringLiteral("加工列名"), QStringLiteral("入力列名"),
                                 QStringLiteral("入力データ"), QStringLiteral("加工後データ")};
    for (int c = 0; c < kColumns; ++c) {
        grid.SetTextMatrix(0, c, headers[c]);
        grid.SetCellAlignment(0, c, CGridCtrl::kCenter);
    }
    const CM04_TextProcess& process = *Document()->m_pTextProcess;
    for (int k = 0; k < process.GetCount(); ++k) {
        const CM0402_NewField& field = *process.GetNewField(k);
        const QString input = field.GetInFieldCount() > 0 ? field.GetInField(0).m_strName : QString();
        // The two-string arg fills both names in one pass, so a name containing a percent sign and
        // a digit is not taken for a placeholder. The trailing tabs leave the two value cells
        // empty until a test runs.
        grid.AddItem(QStringLiteral("%1\t%2\t%3\t\t").arg(k + 1).arg(field.GetName(), input));
    }
    if (!RestoreGridWidths(grid)) {
        grid.SetSharedWidths(qMax(kNumberWidth, grid.fontMetrics().horizontalAdvance(QStringLiteral("No00"))),
                             grid.fontMetrics().horizontalAdvance(QStringLiteral("加工後データ")));
    }
    grid.SetRedraw(true);
}

void CV22_FormView::SaveColumnWidths() { SaveGridWidths(*m_ui->c1314, kColumns); }

void CV22_FormView::ShowTestPane()
{
    m_pSamplePane->setVisible(m_nTestDB == CM0404_TestAllField::kSampleDB);
    m_pRecordPane->setVisible(m_nTestDB == CM0404_TestAllField::kOriginalDB);
}

void CV22_FormView::ChooseTestDB(short testDB)
{
    // A click on the radio already chosen writes nothing to the settings.
    if (m_nTestDB == testDB)
        return;
    m_nTestDB = testDB;
    TestSettings().SetTestDB(testDB); // a test setting: no modified flag
    ShowTestPane();
}

int CV22_FormView::ExecTestAllField()
{
    ZWT_TRACE("CV22_FormView::ExecTestAllField");
    CKSX& document = *Document();
    if (document.CheckConvTables() != 0) {
        ZWT_TRACE_ERROR();
        return CColumnTestStep::kFailed;
    }
    if (m_nTestDB == CM0404_TestAllField::kSampleDB) {
        CE22_TestAllField test(document);
        if (const int rc = test.ExecProc_SampleDB(m_pSamplePane->GetSampleRecord()); rc != 0) {
            // A cancel is told apart from a failure so that it leaves no error in the trace.
            if (rc == CE63_ConvTableProc::kCancelled)
                return CColumnTestStep::kCancelled;
            ZWT_TRACE_ERROR();
            return CColumnTestStep::kFailed;
        }
        ShowResults(test);
        return CColumnTestStep::kSucceeded;
    }
    // The reload has three outcomes; a cancel is passed on like a failure but is not traced.
    if (const int reloaded = CColumnTestStep::ReloadOrgDB(document); reloaded != CColumnTestStep::kSucceeded) {
        if (reloaded == CColumnTestStep::kFailed)
            ZWT_TRACE_ERROR();
        return reloaded;
    }
    CE22_TestAllField test(document); // built after the reload, which may replace the records it lists
    if (const int rc = test.ExecProc_OrgDB(m_pRecordPane->GetRecordNo()); rc != 0) {
        if (rc == CE63_ConvTableProc::kCancelled)
            return CColumnTestStep::kCancelled;
        ZWT_TRACE_ERROR();
        return CColumnTestStep::kFailed;
    }
    ShowResults(test);
    return CColumnTestStep::kSucceeded;
}

void CV22_FormView::ShowResults(const CE22_TestAllField& test)
{
    CGridCtrl& grid = *m_ui->c1314;
    grid.SetRedraw(false);
    // Row 0 holds the headers, so row r shows result r - 1. With 4 grid rows and 5 results,
    // qMin(3, 5) stops at row 3, and no cell outside the grid is written.
    const int rows = qMin(grid.GetRows() - 1, test.GetCount());
    for (int r = 1; r <= rows; ++r) {
        grid.SetTextMatrix(r, 3, test.GetInputData(r - 1));
        grid.SetTextMatrix(r, 4, test.GetOutputData(r - 1));
    }
    grid.SetRedraw(true);
}
