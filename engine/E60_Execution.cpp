/*
 * Drives a run over the current document: it reads the input files again, checks names and tables,
 * gathers the records and passes them through the steps to the outputs. In a normal run extraction
 * and sorting each replace m_aRecords with their own list before columns are processed and the
 * table, text and document follow. A test run skips input, extraction, sorting, the table and the
 * writing of the check sheet, and works on the sample and the records m_pUseRecord chooses. Step
 * objects stay in members because later steps use them. The first nonzero result or a cancel ends
 * the run.
 */
#include "engine/E60_Execution.h"

#include "core/FileUtility.h"
#include "core/MessageAlert.h"
#include "core/TraceLog.h"
#include "core/UiServices.h"
#include "core/ZWT.h"
#include "engine/E60_CheckFieldNames.h"
#include "engine/E61_InputDB.h"
#include "engine/E62_CreateSelectRecordFile.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E62_SelectRecord.h"
#include "engine/E63_CreateSortRecordFile.h"
#include "engine/E63_SortRecord.h"
#include "engine/E64_ConvertField.h"
#include "engine/E64_CreateConvertFieldFile.h"
#include "engine/E64_NewDataColumns.h"
#include "engine/E65_CreateOutDateCheckFile.h"
#include "engine/E65_StyleProc.h"
#include "engine/E66_CreateDocFile.h"
#include "engine/E67_OutputTable.h"
#include "model/KSX.h"
#include "model/M0807_Intermediate.h"
#include "platform/FreedMemory.h"
#include "prepare/E01_CheckExportFile.h"
#include "prepare/E11_UseRecord.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <utility>

namespace {
CKSX* CurrentDocument()
{
    CZWTApp* app = CZWTApp::Instance();
    return app ? app->GetDocument() : nullptr;
}

// Only 1 is on; any other nonzero value counts as off.
bool IsOn(short flag) { return flag == 1; }
} // namespace

CE60_Execution::CE60_Execution(int testFlag, CE11_UseRecord* useRecord)
    : m_cTestFlag(static_cast<unsigned char>(testFlag)), m_pUseRecord(useRecord)
{
    // The pointers are borrowed from the document and stay null where it lacks the part; ExecProc
    // refuses to start without m_pOrgDB, m_pExecution or m_pSampleDB.
    if (CKSX* doc = CurrentDocument()) {
        if (doc->m_pFileProcess) {
            m_pOrgDB = doc->m_pFileProcess->m_pOrgDB.get();
            m_pFldFormat = doc->m_pFileProcess->m_pFldFormat.get();
            m_pSampleDB = doc->m_pFileProcess->m_pSampleDB.get();
        }
        m_pExecution = doc->m_pExecution.get();
    }
}

CE60_Execution::~CE60_Execution()
{
    // Newest first: a step may still point at the ones made before it.
    delete m_pCreateDocFile;
    delete m_pStyleProc;
    delete m_pOutDataCheckFile;
    delete m_pConvertField;
    delete m_pSortRecord;
    delete m_pSelectRecord;
    DeleteProcessedRecords();
}

int CE60_Execution::GetProgressStepCount(int testFlag, const CM08_Execution& execution)
{
    // These counts must equal the steps that ExecProc runs with stepBar true. A test has four:
    // reload, use records, column processing and style processing; the document adds the fifth.
    if (testFlag != 0)
        return IsOn(execution.m_pTestOutputDoc->m_nOutput) ? 5 : 4;
    const bool table = IsOn(execution.m_pOutputTable->m_nOutput);
    const bool text = IsOn(execution.m_pOutputText->m_nOutput);
    const bool doc = IsOn(execution.m_pOutputDoc->m_nOutput);
    // Six steps are in each normal run, from the reload to column processing. Text or document
    // adds style processing and the check sheet, the document one more: table and text without a
    // document give 6 + 1 + 2 = 9.
    return 6 + (table ? 1 : 0) + (text || doc ? 2 : 0) + (doc ? 1 : 0);
}

bool CE60_Execution::IsTableOn() const { return IsOn(m_pExecution->m_pOutputTable->m_nOutput); }
bool CE60_Execution::IsTextOn() const { return IsOn(m_pExecution->m_pOutputText->m_nOutput); }
bool CE60_Execution::IsDocOn() const { return IsOn(m_pExecution->m_pOutputDoc->m_nOutput); }
bool CE60_Execution::IsTestDocOn() const { return IsOn(m_pExecution->m_pTestOutputDoc->m_nOutput); }

bool CE60_Execution::Step()
{
    CZWTApp* app = CZWTApp::Instance();
    // True tells ExecProc to stop. Without an application object there is no progress to cancel,
    // so the run goes on.
    return app && app->StepProgress();
}

bool CE60_Execution::IsCancelled()
{
    CZWTApp* app = CZWTApp::Instance();
    return app && app->IsProgressCancelled();
}

int CE60_Execution::ExecProc()
{
    ZWT_TRACE("CE60_Execution::ExecProc");
    CKSX* doc = CurrentDocument();
    if (!doc || !m_pOrgDB || !m_pExecution || !m_pSampleDB) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    const bool test = m_cTestFlag != 0;
    // Runs one step; a failure ends the run with the step's result, a cancel in the progress
    // window ends it with 0, one at the document step's question with kCancelled.
    int result = 0;
    auto run = [&](auto step, bool stepBar) {
        result = step();
        // Comes before the result is examined, so it also happens after a failing step.
        CFreedMemory::GiveBack();
        if (result != 0)
            return false;
        // A step without a bar must not advance the progress window, or the total from
        // GetProgressStepCount would be exceeded.
        return !(stepBar && Step());
    };
    auto failed = [&] {
        // run returns false for a failure and for a cancel alike. Here result tells them apart: 0
        // or kCancelled is passed on without an error in the trace.
        if (result == 0 || result == kCancelled)
            return result;
        ZWT_TRACE_ERROR();
        return result;
    };

    if (!run([&] { return m_pOrgDB->ReloadOrgDB(); }, true))
        return failed();
    // The reload may change the input columns; a run on a column no input has fails before it writes.
    if (!run([&] { return CheckFieldNames(*doc); }, false))
        return failed();
    if (!run([&] { return doc->CheckConvTables(); }, false))
        return failed();
    if (!run([&] { return GetUseRecord(); }, true))
        return failed();
    if (!test) {
        // The chain stops at the first step that returns false, so sorting never starts after a
        // failed or cancelled extraction.
        if (!run([&] { return InputDB(); }, true) || !run([&] { return SelectRecord(); }, true) ||
            !run([&] { return SortRecord(); }, true))
            return failed();
    }
    if (!run([&] { return ConvertField(); }, true))
        return failed();
    // Has to follow ConvertField, because the table may contain processed columns.
    if (!test && IsTableOn() && !run([&] { return OutputTable(); }, true))
        return failed();
    // The document needs style processing too, even when the text output is off.
    const bool styled = test || IsTextOn() || IsDocOn();
    if (styled && !run([&] { return StyleProc(); }, true))
        return failed();
    // StyleProc registers the output records in the check sheet, so the sheet can be written only
    // after it.
    if (!test && styled && !run([&] { return CreateOutDataCheck(); }, true))
        return failed();
    // A test calls this step even with its document output off, but then without advancing the
    // bar, which is why GetProgressStepCount gives 4 and not 5.
    if ((test || IsDocOn()) && !run([&] { return CreateDocFile(); }, !test || IsTestDocOn()))
        return failed();
    OpenResults();
    return 0;
}

int CE60_Execution::CheckFieldNames(const CKSX& doc) const
{
    CZWTApp* app = CZWTApp::Instance();
    // Without settings the reserved names are unknown, so the check is left out and the run goes
    // on.
    if (!app || !app->GetINI())
        return 0;
    // A test run neither extracts nor sorts nor writes the output table.
    const int parts = m_cTestFlag != 0 ? CE60_CheckFieldNames::kTextProcess | CE60_CheckFieldNames::kConditions
                      : IsTableOn()    ? CE60_CheckFieldNames::kAll
                                       : CE60_CheckFieldNames::kAll & ~CE60_CheckFieldNames::kOutputTable;
    // The mask is 12 for a test (4 + 8), 31 with the table on and 15 without it.
    return CE60_CheckFieldNames(doc, *app->GetINI()).ExecProc(parts);
}

void CE60_Execution::AppendAllRecords(RecordList& list) const
{
    // The files follow in their order, so a position in the list is the 0-based record number over
    // all files: after a first file of 3 records, position 3 is the second file's first record.
    list.reserve(list.size() + m_pOrgDB->GetRecordCount());
    for (const auto& order : m_pOrgDB->m_aOrder)
        list.AppendStore(&order->GetStore());
}

int CE60_Execution::GetUseRecord()
{
    ZWT_TRACE("CE60_Execution::GetUseRecord");
    m_aRecords.clear();
    // Cleared on each call, so that a sample record switched off since does not remain in use.
    m_pSampleTitleRecord = m_pSampleMinRecord = m_pSampleAveRecord = m_pSampleMaxRecord = nullptr;
    if (m_cTestFlag == 0) {
        AppendAllRecords(m_aRecords);
        return 0;
    }
    if (IsOn(m_pExecution->m_pSampleDB->m_nInput)) {
        // The sample is filled from the document first; the pointers taken below lead into
        // m_pSampleDB and are borrowed, not owned.
        if (m_pSampleDB->CvtKSX2SampleDB() != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
        const CM0803_SampleRecord& use = *m_pExecution->m_pSampleRecord;
        // The title comes with the sample whenever it is on, while the other three depend on their
        // own flags.
        m_pSampleTitleRecord = &m_pSampleDB->m_title;
        if (IsOn(use.GetMin()))
            m_pSampleMinRecord = &m_pSampleDB->m_min;
        if (IsOn(use.GetAve()))
            m_pSampleAveRecord = &m_pSampleDB->m_ave;
        if (IsOn(use.GetMax()))
            m_pSampleMaxRecord = &m_pSampleDB->m_max;
    }
    if (TakeUseRecords() != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CE60_Execution::TakeUseRecords()
{
    // No choice of records is no error: the test then has only the sample, if that is on.
    if (!m_pUseRecord)
        return 0;
    // The ranges were worked out before the input files were read again; a file that changed
    // size since would move them onto other records, so they are worked out once more.
    m_pUseRecord->m_pOrgDB = m_pOrgDB;
    RecordList all;
    AppendAllRecords(all);
    bool valid = m_pUseRecord->CheckFormat() == 0;
    // Both ends are inclusive, and each range must satisfy 0 <= first <= last < number of records.
    // With 10 records, 7 to 9 passes and 7 to 10 does not.
    for (int k = 0; valid && k < m_pUseRecord->GetCount(); ++k)
        valid = m_pUseRecord->GetFirstIndex(k) >= 0 && m_pUseRecord->GetFirstIndex(k) <= m_pUseRecord->GetLastIndex(k) &&
                m_pUseRecord->GetLastIndex(k) < int(all.size());
    if (!valid) {
        CMessageAlert alert(nullptr, 219, 218, MessageType::kError);
        return 1;
    }
    // Append takes an end that is not included, hence the 1: the range 4 to 6 is passed as 4 and 7
    // and adds three records. All ranges were tested above, so a bad one leaves m_aRecords empty.
    for (int k = 0; k < m_pUseRecord->GetCount(); ++k)
        m_aRecords.Append(all, size_t(m_pUseRecord->GetFirstIndex(k)), size_t(m_pUseRecord->GetLastIndex(k)) + 1);
    return 0;
}

int CE60_Execution::InputDB()
{
    ZWT_TRACE("CE60_Execution::InputDB");
    CE61_InputDB input(this);
    const int result = input.ExecProc();
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE60_Execution::SelectRecord()
{
    ZWT_TRACE("CE60_Execution::SelectRecord");
    delete m_pSelectRecord;
    m_pSelectRecord = new CE62_SelectRecord(this);
    int result = m_pSelectRecord->ExecProc();
    // After a cancel no file is written and m_aRecords stays as it was. The result is still 0;
    // ExecProc learns of the cancel from Step.
    if (result == 0 && !IsCancelled()) {
        CE62_CreateSelectRecordFile file(m_pSelectRecord);
        result = file.ExecProc();
        // The extracted list replaces the full one only once its file is written; the later steps
        // then see only these records.
        if (result == 0)
            m_aRecords = m_pSelectRecord->m_aSelectRecords;
    }
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE60_Execution::SortRecord()
{
    ZWT_TRACE("CE60_Execution::SortRecord");
    delete m_pSortRecord;
    // Sorting is given the extraction step's object, so SelectRecord must have run before and that
    // object must still exist.
    m_pSortRecord = new CE63_SortRecord(m_pSelectRecord);
    // Only the sorted and the processed-columns intermediate files read the sort values.
    auto on = [](const CM0807_Intermediate* file) { return file != nullptr && file->m_nOutput == 1; };
    m_pSortRecord->m_bKeyTable = on(CE62_IntermediateColumns::Intermediate(1)) || on(CE62_IntermediateColumns::Intermediate(2));
    int result = m_pSortRecord->ExecProc();
    if (result == 0 && !IsCancelled()) {
        CE63_CreateSortRecordFile file(m_pSelectRecord, m_pSortRecord);
        result = file.ExecProc();
        if (result == 0)
            m_aRecords = m_pSortRecord->m_aSortRecords;
    }
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

void CE60_Execution::TakeProcessedRecords()
{
    DeleteProcessedRecords();
    // The rows change owner here, so they outlast the step that made them.
    m_pNewSamples = std::move(m_pConvertField->m_pNewSamples);
    m_pNewRecords = std::move(m_pConvertField->m_pNewRecords);
    std::copy(std::begin(m_pConvertField->m_aSampleRow), std::end(m_pConvertField->m_aSampleRow), m_aNewSampleRow);
}

void CE60_Execution::DeleteProcessedRecords()
{
    m_pNewSamples.reset();
    m_pNewRecords.reset();
    // -1 marks a kind without a row; GetNewSampleRecord tests for it before it converts the value
    // to an unsigned index.
    std::fill(std::begin(m_aNewSampleRow), std::end(m_aNewSampleRow), -1);
}

CE64_NewDataRecord CE60_Execution::GetNewSampleRecord(int kind) const
{
    // kind is an index from 0 to 2 into m_aNewSampleRow. Another kind, a row of -1 or missing
    // samples give an empty record instead of a failure.
    if (kind < 0 || kind > 2 || m_aNewSampleRow[kind] < 0 || !m_pNewSamples)
        return {};
    return CE64_NewDataRecord(m_pNewSamples.get(), size_t(m_aNewSampleRow[kind]));
}

CE64_NewDataRecord CE60_Execution::GetNewRecord(std::size_t p) const
{
    // The same rule for p, a 0-based row: with 5 rows, 4 is the last that gives a record.
    if (!m_pNewRecords || p >= m_pNewRecords->GetRowCount())
        return {};
    return CE64_NewDataRecord(m_pNewRecords.get(), p);
}

int CE60_Execution::ConvertField()
{
    ZWT_TRACE("CE60_Execution::ConvertField");
    delete m_pConvertField;
    m_pConvertField = new CE64_ConvertField(this);
    int result = m_pConvertField->ExecProc();
    if (result == 0) {
        // The step hands its records over even when cancelled; only the driver frees them.
        TakeProcessedRecords();
        if (IsCancelled()) {
            // The records were taken over above, so a cancel has to release them here; no later
            // step will read them.
            DeleteProcessedRecords();
        } else {
            // In a test SortRecord has not run, so the file step gets a null sort object.
            CE64_CreateConvertFieldFile file(this, m_pSortRecord);
            result = file.ExecProc();
        }
    }
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE60_Execution::OutputTable()
{
    ZWT_TRACE("CE60_Execution::OutputTable");
    CE67_OutputTable table(this);
    const int result = table.ExecProc();
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE60_Execution::StyleProc()
{
    ZWT_TRACE("CE60_Execution::StyleProc");
    // Style processing registers every output record in the check sheet as it goes.
    delete m_pOutDataCheckFile;
    m_pOutDataCheckFile = new CE65_CreateOutDateCheckFile(this);
    delete m_pStyleProc;
    m_pStyleProc = new CE65_StyleProc(this);
    const int result = m_pStyleProc->ExecProc();
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE60_Execution::CreateOutDataCheck()
{
    ZWT_TRACE("CE60_Execution::CreateOutDataCheck");
    // Without a preceding StyleProc there is no sheet to write, and that counts as a failure.
    const int result = m_pOutDataCheckFile ? m_pOutDataCheckFile->ExecProc() : 1;
    if (result != 0)
        ZWT_TRACE_ERROR();
    return result;
}

int CE60_Execution::CreateDocFile()
{
    ZWT_TRACE("CE60_Execution::CreateDocFile");
    delete m_pCreateDocFile;
    m_pCreateDocFile = new CE66_CreateDocFile(this);
    const int result = m_pCreateDocFile->ExecProc();
    // kCancelled is the user's answer to the step's question, so it is returned to ExecProc
    // without an error in the trace.
    if (result != 0 && result != kCancelled)
        ZWT_TRACE_ERROR();
    return result;
}

void CE60_Execution::OpenResults() const
{
    // Best effort: without a program that can show a result the run still succeeded, and the
    // helper has logged why nothing opened. In the window the user is told, as the dialogs tell
    // it, also when the desktop's opener gives up later; an automatic run only logs it.
    std::function<void()> tell;
    if (const CZWTApp* app = CZWTApp::Instance(); app != nullptr && !app->IsAutoMode())
        tell = [] { CMessageAlert::ShowNoProgramForFile(); };
    // An empty tell serves twice: it is handed to the opener as no callback, and it suppresses the
    // message for an immediate failure.
    auto open = [&tell](const QString& fname) {
        if (OpenWithAssociatedProgram(CE01_CheckExportFile::ResolvePath(fname), tell) != 0 && tell)
            tell();
    };
    const CM08_Execution& ex = *m_pExecution;
    // A test opens at most its text, and asks only whether to open it.
    if (m_cTestFlag != 0) {
        if (IsOn(ex.m_pTestOutputText->m_nOpen))
            open(ex.m_pTestOutputText->m_strFName);
        return;
    }
    // The output flag is asked as well: with the output off, a file of that name would not come
    // from this run.
    if (IsOn(ex.m_pOutputText->m_nOutput) && IsOn(ex.m_pOutputText->m_nOpen))
        open(ex.m_pOutputText->m_strFName);
    if (IsOn(ex.m_pOutputTable->m_nOutput) && IsOn(ex.m_pOutputTable->m_nOpen))
        open(ex.m_pOutputTable->m_strFName);
}
