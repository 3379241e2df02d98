/*
 * Turns each record into text by walking the procedure flow for it, and hands the result to a
 * tagged-text file that replaces the earlier one only after a full walk. ExecProc opens the file,
 * ExecRecords moves a window of previous, current and next record over the samples and working
 * records, and DoStyleProc applies the flow's nodes to that window. The node objects are
 * temporary, so what must last between records (resolved columns, cut statement texts, condition
 * evaluators, statement ids) is cached here. Those caches are keyed by name or by definition
 * pointer, so the flow and its definitions must stay alive and unchanged while this object is in
 * use.
 */
#include "engine/E65_StyleProc.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E60_Execution.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E65_CheckIf.h"
#include "engine/E65_BranchProc.h"
#include "engine/E65_CreateOutDateCheckFile.h"
#include "engine/E65_FileError.h"
#include "engine/E65_IfProc.h"
#include "engine/E65_StyleBunProc.h"
#include "engine/E65_TaggedTextFile.h"
#include "model/KSX.h"
#include "model/M0102_FldFormat.h"
#include "model/M0103_SampleDBRecord.h"
#include "model/M01_FileProcess.h"
#include "model/M04_TextProcess.h"
#include "model/M0501_StyleBun.h"
#include "model/M0502_Branch.h"
#include "model/M0503_If.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M0805_OutputText.h"
#include "model/M0805_TestOutputText.h"
#include "model/M08_Execution.h"
#include "model/M09_Initial.h"

#include <algorithm>

// The execution must not be null and must outlive this object: m_aRecords is a reference to its
// list, not a copy. A test flag of 0 means a batch run; other values mean a test run, which also
// writes the samples.
CE65_StyleProc::CE65_StyleProc(CE60_Execution* execution)
    : m_pExecution(execution), m_pFldFormat(execution->m_pFldFormat), m_aRecords(execution->m_aRecords),
      m_pSampleMinRecord(execution->m_pSampleMinRecord), m_pSampleAveRecord(execution->m_pSampleAveRecord),
      m_pSampleMaxRecord(execution->m_pSampleMaxRecord), m_bBatch(execution->m_cTestFlag == 0)
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* doc = app ? app->GetDocument() : nullptr;
    if (doc) {
        m_pProcedureFlow = doc->m_pProcedureFlow.get();
        m_pTextProcess = doc->m_pTextProcess.get();
        if (doc->m_pFileProcess) {
            m_strReturn = doc->m_pFileProcess->GetExcelReturn();
            if (!m_pFldFormat)
                m_pFldFormat = doc->m_pFileProcess->m_pFldFormat.get();
        }
    }
    // The tag template is held unescaped; its start and end are the texts around the placeholder.
    const CZWTINI* ini = app ? app->GetINI() : nullptr;
    // With the placeholder %field_name% (12 characters), a template of [[%field_name%]] gives at =
    // 2, so the prefix is [[ and the suffix, taken from position 14, is ]]. When the template
    // lacks the placeholder, both stay empty.
    const QString placeholder = ini ? ini->GetSysRepWordFieldName() : QStringLiteral("%field_name%");
    const QString tagTemplate = doc && doc->m_pInitial ? doc->m_pInitial->m_XMLField.GetComment() : QString();
    const qsizetype at = placeholder.isEmpty() ? -1 : tagTemplate.indexOf(placeholder);
    if (at >= 0) {
        m_strTagPrefix = tagTemplate.left(at);
        m_strTagSuffix = tagTemplate.mid(at + placeholder.size());
    }
    // The order matters: ResolveColumn turns a position in this array straight into a
    // Column::Kind, so the database numbers come first and the output numbers after them. The two
    // lists together may hold at most five names, the size of the array.
    if (ini) {
        const QStringList names = CE62_IntermediateColumns::DBNumberNames() + CE62_IntermediateColumns::OutputNumberNames();
        std::copy(names.begin(), names.end(), m_aPseudoNames);
    }
    m_pCheckFile = execution->m_pOutDataCheckFile;
}

CE65_StyleProc::~CE65_StyleProc() = default;

// A test run takes the name from the test output settings. A batch run takes it from its own
// output settings only when m_nOutput is 1, and otherwise from the INI.
QString CE65_StyleProc::GetOutputPath() const
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* doc = app ? app->GetDocument() : nullptr;
    // The driver's own execution settings win over the document's; GetOutputEncoding makes the
    // same choice, so path and encoding come from the same settings.
    CM08_Execution* exec = m_pExecution->m_pExecution ? m_pExecution->m_pExecution
                                                      : (doc ? doc->m_pExecution.get() : nullptr);
    QString path;
    if (!m_bBatch) {
        if (exec && exec->m_pTestOutputText)
            path = exec->m_pTestOutputText->m_strFName;
    } else if (exec && exec->m_pOutputText && exec->m_pOutputText->m_nOutput == 1) {
        path = exec->m_pOutputText->m_strFName;
    } else if (app) {
        path = app->GetINI()->GetOutputTextFName();
    }
    path.replace(u'\\', u'/');
    return app ? app->GetINI()->MakeAbsolutePath(path) : path;
}

// Unicode is the fallback wherever the settings are missing. The stored number is passed on
// unchecked, because Open treats every value other than Shift-JIS as Unicode.
short CE65_StyleProc::GetOutputEncoding() const
{
    CZWTApp* app = CZWTApp::Instance();
    CKSX* doc = app ? app->GetDocument() : nullptr;
    CM08_Execution* exec = m_pExecution->m_pExecution ? m_pExecution->m_pExecution
                                                      : (doc ? doc->m_pExecution.get() : nullptr);
    if (!exec)
        return CE65_TaggedTextFile::kUnicode;
    if (!m_bBatch)
        return exec->m_pTestOutputText ? exec->m_pTestOutputText->m_nEncoding : short(CE65_TaggedTextFile::kUnicode);
    return exec->m_pOutputText ? exec->m_pOutputText->m_nEncoding : short(CE65_TaggedTextFile::kUnicode);
}

// Tries the number names, then the processed columns, then the database fields; the first match
// wins, so a processed column hides a database field of the same name. The returned index stays
// valid because entries are only appended to m_aColumns, while a pointer into it could be left
// dangling by the next new name.
int CE65_StyleProc::ResolveColumn(const QString& name)
{
    const auto found = m_columnIndex.constFind(name);
    if (found != m_columnIndex.cend())
        return found.value();
    Column c;
    c.name = name;
    for (int i = 0; i < 5; ++i) {
        // Empty slots are skipped, or a tag with an empty name would match a number name that was
        // never filled in.
        if (!m_aPseudoNames[i].isEmpty() && name == m_aPseudoNames[i]) {
            // The first five kinds stand in the order of the names: a match at i = 3 gives
            // kOutRecNo.
            c.kind = Column::Kind(i);
            break;
        }
    }
    if (c.kind == Column::kNone && m_pTextProcess) {
        c.index = m_pTextProcess->GetNewFieldIndex(name);
        if (c.index >= 0)
            c.kind = Column::kProcessed;
    }
    if (c.kind == Column::kNone && m_pFldFormat) {
        c.index = m_pFldFormat->GetOrderIndex(name);
        if (c.index >= 0)
            c.kind = Column::kDB;
    }
    // A name that matched nothing is stored too, as kNone, so it is not searched for again with
    // every record.
    m_aColumns.push_back(c);
    const int index = int(m_aColumns.size()) - 1;
    m_columnIndex.insert(name, index);
    return index;
}

// Cuts a statement text once and reuses the pieces for every later record. The reference stays
// good while other definitions are added, since unordered_map does not move its elements.
const std::vector<CE65_StyleProc::Piece>& CE65_StyleProc::GetPieces(const CM0602_StyleBun* definition)
{
    auto found = m_pieces.find(definition);
    if (found != m_pieces.end())
        return found->second;
    std::vector<Piece> pieces;
    // With < and > as the tag texts, A<x>B becomes three pieces: the text A, the column index of
    // x, and the text B.
    CE65_StyleBunProc::SplitFieldTags(definition->GetText(), m_strTagPrefix, m_strTagSuffix,
                                      [&](QStringView text, bool isName) {
                                          Piece p;
                                          if (isName)
                                              p.column = ResolveColumn(text.toString());
                                          else
                                              p.text = text.toString();
                                          pieces.push_back(std::move(p));
                                      });
    return m_pieces.emplace(definition, std::move(pieces)).first->second;
}

// A kept evaluator still holds the context of the record it last served, so it is set to the
// current one before it is handed out. Without that, conditions would be tested against an older
// record.
CE65_CheckIf& CE65_StyleProc::GetCheckIf(CM0701_If* definition)
{
    std::unique_ptr<CE65_CheckIf>& check = m_checks[definition];
    if (!check)
        check = std::make_unique<CE65_CheckIf>(this, definition);
    else
        check->SetContext(this);
    return *check;
}

int CE65_StyleProc::GetStatementId(const CM0501_StyleBun* node)
{
    auto found = m_statementIds.find(node);
    if (found != m_statementIds.end())
        return found->second;
    // Without a check file the id is -1, and that is cached as well; ExecProc therefore clears the
    // map before each run.
    const int id = m_pCheckFile ? m_pCheckFile->GetNames().Statement(node->m_strName) : -1;
    m_statementIds.emplace(node, id);
    return id;
}

int CE65_StyleProc::ApplyNode(CM0500_StyleItem* node)
{
    switch (node->GetType()) {
    case CM0500_StyleItem::kStyleBun:
        return CE65_StyleBunProc(this, node->AsStyleBun()).ExecProc();
    case CM0500_StyleItem::kBranch:
        return CE65_BranchProc(this, node->AsBranch()).ExecProc();
    case CM0500_StyleItem::kIf:
        return CE65_IfProc(this, node->AsIf()).ExecProc();
    // An unknown kind counts as success, so the walk goes on with the next node.
    default:
        return 0;
    }
}

// The first node that fails ends the walk, and its result goes up unchanged. A missing flow is no
// error: the record simply adds no text.
int CE65_StyleProc::DoStyleProc()
{
    if (!m_pProcedureFlow)
        return 0;
    for (CM0500_StyleItem* child : m_pProcedureFlow->GetChildren()) {
        if (const int result = ApplyNode(child)) {
            ZWT_LOG(1, QStringLiteral("CE65_StyleProc::DoStyleProc() [ERROR]"));
            return result;
        }
    }
    return 0;
}

void CE65_StyleProc::SetContext(const CM010101_DBRecord& record, const CE64_NewDataRecord& newRecord,
                                const CM010101_DBRecord& next, const CE64_NewDataRecord& nextNew, int outputNo,
                                int lastOutputNo)
{
    // The shift must come before the new values are stored, or the previous record would equal the
    // current one. It also links the two groups: the first working record sees the last sample as
    // its previous record.
    m_prevRecord = m_curRecord;
    m_prevNewRecord = m_curNewRecord;
    m_curRecord = record;
    m_curNewRecord = newRecord;
    m_nextRecord = next;
    m_nextNewRecord = nextNew;
    m_nOutputRecNo = outputNo;
    m_nOutputEndRecNo = lastOutputNo;
}

// Samples first (test run), then the working records. 0 success, 1 failure, -1 cancelled.
int CE65_StyleProc::ExecRecords()
{
    CZWTApp* app = CZWTApp::Instance();
    struct Sample {
        CM010101_DBRecord row;
        CE64_NewDataRecord processed;
        int number;
    };
    std::vector<Sample> samples;
    if (!m_bBatch) {
        const CM0103_SampleDBRecord* rows[] = {m_pSampleMinRecord, m_pSampleAveRecord, m_pSampleMaxRecord};
        // The number follows the slot, not the count: without an average sample, the minimum is
        // still 1 and the maximum still 3, out of a fixed 3.
        for (int k = 0; k < 3; ++k)
            if (rows[k])
                samples.push_back({rows[k]->AsRecord(), m_pExecution->GetNewSampleRecord(k), k + 1});
    }
    const size_t n = m_aRecords.size();
    auto newRecord = [this](size_t i) { return m_pExecution->GetNewRecord(i); };
    // An index past the end gives a null record, which serves as the next record of the last one
    // and as firstRecord when the list is empty. newRecord has no such check, so the driver's
    // GetNewRecord must accept an index equal to n.
    auto record = [this, n](size_t i) { return i < n ? CM010101_DBRecord(m_aRecords[i]) : CM010101_DBRecord(); };
    const CM010101_DBRecord firstRecord = record(0);

    for (size_t s = 0; s < samples.size(); ++s) {
        const bool last = s + 1 == samples.size();
        // The last sample is followed by the first working record, so a condition on the next
        // record looks across the border between the groups.
        SetContext(samples[s].row, samples[s].processed, last ? firstRecord : samples[s + 1].row,
                   last ? newRecord(0) : samples[s + 1].processed, samples[s].number, 3);
        m_pOutputFile->SetRecord(samples[s].row);
        if (const int result = DoStyleProc()) {
            ZWT_LOG(1, QStringLiteral("CE65_StyleProc::ExecProc() [ERROR]"));
            return result;
        }
        // A cancel is noticed only between records, after the current one has been applied
        // completely.
        if (app && app->StepSubProgress())
            return -1;
    }
    // Sorted records lie scattered in memory: fetch their values a few records early.
    constexpr size_t kAhead = 8;
    for (size_t i = 0; i < n; ++i) {
        // With n = 10, the first two turns prefetch records 8 and 9, and later turns prefetch
        // nothing.
        if (i + kAhead < n) {
            record(i + kAhead).Prefetch();
            newRecord(i + kAhead).Prefetch();
        }
        const CM010101_DBRecord current = record(i);
        SetContext(current, newRecord(i), record(i + 1), newRecord(i + 1), int(i + 1), int(n));
        // Only working records get an entry in the check file; while the samples run, m_pCheckData
        // is null.
        m_pCheckData = m_pCheckFile ? m_pCheckFile->AddRecord(current) : nullptr;
        m_pOutputFile->SetRecord(current);
        if (const int result = DoStyleProc()) {
            ZWT_LOG(1, QStringLiteral("CE65_StyleProc::ExecProc() [ERROR]"));
            return result;
        }
        if (app && app->StepSubProgress())
            return -1;
    }
    return 0;
}

int CE65_StyleProc::ExecProc()
{
    ZWT_TRACE("CE65_StyleProc::ExecProc");
    CZWTApp* app = CZWTApp::Instance();
    int samples = 0;
    if (!m_bBatch)
        samples = (m_pSampleMinRecord ? 1 : 0) + (m_pSampleAveRecord ? 1 : 0) + (m_pSampleMaxRecord ? 1 : 0);
    // The total matches the one StepSubProgress call that ExecRecords makes for each sample and
    // record.
    if (app)
        app->SetProgress(QStringLiteral("スタイル処理を実行しています..."), 0, int(m_aRecords.size()) + samples, 1);

    const QString path = GetOutputPath();
    m_pOutputFile = std::make_unique<CE65_TaggedTextFile>();
    if (m_pOutputFile->Open(path, GetOutputEncoding()) != 0) {
        ZWT_TRACE_ERROR();
        ZWT_LOG(1, QStringLiteral("CE65_StyleProc::ExecProc() [ERROR] %1: %2").arg(path, m_pOutputFile->ErrorString()));
        E65_ShowFileError(path, m_pOutputFile->ErrorString());
        m_pOutputFile.reset();
        return 1;
    }
    m_pCheckFile = m_pExecution->m_pOutDataCheckFile;
    m_statementIds.clear();
    // Column names stay resolved from run to run, but their ids belong to one check file and are
    // registered anew.
    for (Column& c : m_aColumns)
        c.checkId = -1;
    // Starts from an empty window; otherwise the first SetContext would shift the last record of
    // an earlier run into the previous one.
    m_prevRecord = m_curRecord = m_nextRecord = CM010101_DBRecord();
    m_prevNewRecord = m_curNewRecord = m_nextNewRecord = CE64_NewDataRecord();
    const int walked = ExecRecords();
    // A cancel (-1) is reported as success, but since walked is not 0 the file is not committed.
    int result = walked < 0 ? 0 : walked;
    // Only a finished walk replaces the earlier file: a failed or cancelled one leaves it as it
    // was instead of a torn one.
    if (walked == 0 && m_pOutputFile->Commit() != 0)
        result = 1;
    // Read after Commit, which has ended the writer thread that finds these characters.
    m_nReplacedCharacters = walked == 0 ? m_pOutputFile->ReplacedCount() : 0;
    if (walked < 0)
        m_pOutputFile->Discard();
    if (result != 0) {
        // The text is empty when a node failed without a file error; then no file message is shown
        // here.
        const QString error = m_pOutputFile->ErrorString();
        m_pOutputFile->Discard();
        if (!error.isEmpty()) {
            ZWT_TRACE_ERROR();
            ZWT_LOG(1, QStringLiteral("CE65_StyleProc::ExecProc() [ERROR] %1: %2").arg(path, error));
            E65_ShowFileError(path, error);
        }
    }
    m_pOutputFile.reset();
    m_pCheckData = nullptr;
    return result;
}
