#include "engine/E64_ConvertField.h"

#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "engine/E60_Execution.h"
#include "engine/E62_IntermediateColumns.h"
#include "engine/E63_ConvTableProc.h"
#include "engine/E63_ConvTableProc_Level2.h"
#include "engine/E6403_ConversionTable.h"
#include "engine/E6404_AdditionalWord.h"
#include "engine/E64_NewDataField.h"
#include "engine/E64_NewDataRecord.h"
#include "model/KSX.h"
#include "model/M010101_OrgDBRecord.h"
#include "model/M030100_ConvTable.h"
#include "model/M0103_SampleDBRecord.h"
#include "model/M040203_ConversionTable.h"
#include "model/M04020301_File.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "platform/Parallel.h"

#include <algorithm>
#include <atomic>
#include <memory>

namespace {

const QString kProgressText = QStringLiteral("列加工を実行しています...");
const QString kJoin = QStringLiteral("\r\r");

CZWTApp* App()
{
    return CZWTApp::Instance();
}

bool StepSub()
{
    return App() != nullptr && App()->StepSubProgress();
}

void SetSub(int upper)
{
    if (App() != nullptr)
        App()->SetProgress(kProgressText, 0, upper, 1);
}

// An in-program table whose search strings hold a CR could match across the separators of a
// joined column and carry text from one record into another; such a column converts value by value.
bool TablesReachAcrossValues(const CM040203_ConversionTable& element)
{
    for (const auto& file : element.m_aFile) {
        const CM030100_ConvTable* table = file->GetTable();
        if (table == nullptr || CE63_ConvTableProc::GetLevel(*file) != 2)
            continue;
        for (int i = 0; i < table->GetRecordCount(); ++i) {
            if (table->GetRecord(i).GetSearch().contains(u'\r'))
                return true;
        }
    }
    return false;
}

} // namespace

// The tables of one column for converting values one by one: in-program tables are built and
// ordered once, Perl tables run per value.
class CE64_ConvertField::CColumnTables {
public:
    explicit CColumnTables(const CM040203_ConversionTable& element)
    {
        for (const auto& file : element.m_aFile) {
            std::unique_ptr<CE63_ConvTableProc_Level2> lookup;
            if (file->GetTable() != nullptr && CE63_ConvTableProc::GetLevel(*file) == 2) {
                lookup = std::make_unique<CE63_ConvTableProc_Level2>(QString(), file.get());
                lookup->Prepare();
            }
            m_aSteps.push_back({file.get(), std::move(lookup)});
        }
    }

    int Convert(const QString& value, QString& result) const
    {
        result = value;
        for (const Step& step : m_aSteps) {
            if (step.lookup) {
                result = step.lookup->ConvertText(result);
                continue;
            }
            CE63_ConvTableProc proc(result, step.file);
            const int rc = proc.ExecProc();
            if (rc != 0) {
                ZWT_LOG(1, QStringLiteral("CE6403_ConversionTable::ExecProc() [ERROR]"));
                return rc;
            }
            result = proc.GetValue();
        }
        return 0;
    }

private:
    struct Step {
        CM030100_ConvTableFile* file;
        std::unique_ptr<CE63_ConvTableProc_Level2> lookup;
    };
    std::vector<Step> m_aSteps;
};

CE64_ConvertField::CE64_ConvertField(CE60_Execution* execution) : m_pExecution(execution)
{
    if (execution->m_pSampleMinRecord != nullptr)
        m_pNewMinRecord = new CE64_NewDataRecord(execution->m_pSampleMinRecord);
    if (execution->m_pSampleAveRecord != nullptr)
        m_pNewAveRecord = new CE64_NewDataRecord(execution->m_pSampleAveRecord);
    if (execution->m_pSampleMaxRecord != nullptr)
        m_pNewMaxRecord = new CE64_NewDataRecord(execution->m_pSampleMaxRecord);
    // Hundreds of thousands of small objects: made on every usable processor.
    const std::vector<CM010101_OrgDBRecord*>& records = execution->m_aRecords;
    m_aNewRecords.resize(records.size());
    ParallelFor(records.size(), 4096, [&](size_t begin, size_t end) {
        for (size_t i = begin; i < end; ++i)
            m_aNewRecords[i] = new CE64_NewDataRecord(records[i]);
    });
    CKSX* document = App() != nullptr ? App()->GetDocument() : nullptr;
    if (document != nullptr)
        m_pTextProcess = document->m_pTextProcess.get();
}

CE64_ConvertField::~CE64_ConvertField()
{
    DeleteRecords();
}

void CE64_ConvertField::DeleteRecords()
{
    delete m_pNewMinRecord;
    delete m_pNewAveRecord;
    delete m_pNewMaxRecord;
    m_pNewMinRecord = m_pNewAveRecord = m_pNewMaxRecord = nullptr;
    for (CE64_NewDataRecord* record : m_aNewRecords)
        delete record;
    m_aNewRecords.clear();
}

int CE64_ConvertField::GetColumnCount() const
{
    return m_pTextProcess != nullptr ? m_pTextProcess->GetCount() : 0;
}

int CE64_ConvertField::Fail(int result)
{
    ZWT_LOG(1, QStringLiteral("CE64_ConvertField::ExecProc() [ERROR]"));
    DeleteRecords();
    return result;
}

void CE64_ConvertField::SetRecordNo()
{
    CM0103_SampleDBRecord* samples[] = {m_pExecution->m_pSampleMinRecord, m_pExecution->m_pSampleAveRecord,
                                        m_pExecution->m_pSampleMaxRecord};
    int present = 0;
    for (CM0103_SampleDBRecord* sample : samples)
        present += sample != nullptr ? 1 : 0;
    int output = 0;
    for (int i = 0; i < 3; ++i) {
        if (samples[i] == nullptr)
            continue;
        samples[i]->m_nDBRecNum = i + 1;
        samples[i]->m_nOutputRecNum = ++output;
        samples[i]->m_nOutputRecCount = present;
    }
    const int count = int(m_pExecution->m_aRecords.size());
    for (int p = 0; p < count; ++p) {
        CM010101_OrgDBRecord* record = m_pExecution->m_aRecords[size_t(p)];
        record->m_nOutputRecNum = p + 1;
        record->m_nOutputRecCount = count;
    }
}

int CE64_ConvertField::ExecProc()
{
    ZWT_TRACE("CE64_ConvertField::ExecProc()");
    // The record-number column names, read once for the whole run.
    m_aNumberNames = CE62_IntermediateColumns::DBNumberNames() + CE62_IntermediateColumns::OutputNumberNames();
    // The prefixes and suffixes, read once instead of once per value.
    m_aWordValues.clear();
    for (int k = 0; k < GetColumnCount(); ++k) {
        const CM040204_AdditionalWord* element = m_pTextProcess->GetNewField(k)->m_pAdditionalWord.get();
        m_aWordValues.push_back(element != nullptr ? element->GetValues() : CAdditionalWordValues());
    }
    SetRecordNo();
    CE64_NewDataRecord* samples[] = {m_pNewMinRecord, m_pNewAveRecord, m_pNewMaxRecord};
    int present = 0;
    for (CE64_NewDataRecord* sample : samples)
        present += sample != nullptr ? 1 : 0;
    const int count = int(m_aNewRecords.size());
    SetSub(count + present);

    for (CE64_NewDataRecord* sample : samples) {
        if (sample == nullptr)
            continue;
        const int result = ProcessSample(sample);
        if (result != 0)
            return Fail(result);
        if (StepSub())
            return 0;
    }
    if (present > 0)
        SetSub(count);
    const int result = ProcessRecords();
    return result > 0 ? Fail(result) : 0;
}

int CE64_ConvertField::ProcessSample(CE64_NewDataRecord* record)
{
    const int columns = GetColumnCount();
    m_aColumnTexts = QStringList(columns, QString());
    for (int k = 0; k < columns; ++k) {
        if (record->CreateNewField(k, m_aNumberNames) != 0)
            return 1;
        m_aColumnTexts[k] = record->GetFieldValue(k);
    }
    int result = ExecConversionTable(record);
    if (result != 0)
        return result;
    return ExecAdditionalWord(record);
}

// 0 done, -1 cancelled, > 0 failed.
int CE64_ConvertField::ProcessRecords()
{
    const int columns = GetColumnCount();
    m_aColumnTexts = QStringList(columns, QString());
    auto create = [&](CE64_NewDataRecord* record) {
        for (int j = 0; j < columns; ++j) {
            if (record->CreateNewField(j, m_aNumberNames) != 0)
                return 1;
        }
        return 0;
    };
    if (const int result = ForEachRecord(create); result != 0)
        return result;
    if (m_aNewRecords.empty() || (App() != nullptr && App()->IsProgressCancelled()))
        return -1;
    const int result = ExecConversionTable();
    if (result != 0)
        return result;
    SetSub(int(m_aNewRecords.size()));
    return ForEachRecord([&](CE64_NewDataRecord* record) { return ExecAdditionalWord(record); });
}

int CE64_ConvertField::ForEachRecord(const std::function<int(CE64_NewDataRecord*)>& step)
{
    // A failure comes from the column definitions, the same for every record: the first record
    // meets it, alone, with its message. The others never share anything but those definitions.
    const size_t n = m_aNewRecords.size();
    if (n == 0)
        return 0;
    if (const int result = step(m_aNewRecords[0]); result != 0)
        return result;
    if (StepSub())
        return -1;
    constexpr size_t kBlock = 1 << 14; // records between two looks at the progress window
    for (size_t done = 1; done < n;) {
        const size_t block = std::min(n - done, kBlock);
        std::atomic<int> failed{0};
        ParallelFor(block, 512, [&](size_t begin, size_t end) {
            for (size_t i = begin; i < end && failed.load(std::memory_order_relaxed) == 0; ++i)
                if (const int result = step(m_aNewRecords[done + i]); result != 0)
                    failed.store(result);
        });
        if (failed.load() != 0)
            return failed.load();
        for (size_t i = 0; i < block; ++i)
            if (StepSub())
                return -1;
        done += block;
    }
    return 0;
}

int CE64_ConvertField::ExecConversionTable(CE64_NewDataRecord* record)
{
    const int columns = GetColumnCount();
    SetSub(columns);
    for (int k = 0; k < columns; ++k) {
        CE6403_ConversionTable tables(m_aColumnTexts.value(k), m_pTextProcess->GetNewField(k)->m_pConversionTable.get());
        const int result = tables.ExecProc();
        if (result != 0)
            return result;
        m_aColumnTexts[k] = tables.GetValue();
        record->m_aFields[size_t(k)]->m_strValue = tables.GetValue();
        if (StepSub())
            return 0;
    }
    return 0;
}

// The conversion work of the working records: per column with tables, its values, the values
// converted one by one, and the joinable ones in groups, each group joined into one text.
struct CE64_ConvertField::CColumnWork {
    const CM040203_ConversionTable* element = nullptr;
    std::unique_ptr<CColumnTables> single;
    bool oneByOne = false;          // the tables may reach across joined values
    std::vector<QString> values;    // per working record
    std::vector<char> joinSafe;     // per working record
    std::vector<QString> converted; // per working record
    std::vector<qsizetype> alone;   // positions converted one by one
    std::vector<qsizetype> joined;  // positions converted joined
};

// One piece of the work: the values alone of a column, or one group of its joined values.
struct CE64_ConvertField::CConversionTask {
    int column;
    bool alone;
    size_t begin; // range in the column's `joined` positions
    size_t end;
    int result = 0;
    CE63_ConvTableProc::Failure failure{};
};

int CE64_ConvertField::ExecConversionTable()
{
    const int columns = GetColumnCount();
    std::vector<CColumnWork> work(static_cast<size_t>(columns));
    std::vector<int> converting; // the columns with tables
    for (int j = 0; j < columns; ++j) {
        const CM040203_ConversionTable* element = m_pTextProcess->GetNewField(j)->m_pConversionTable.get();
        if (element == nullptr || element->GetCount() == 0)
            continue; // no tables: the values stay exactly as they are
        CColumnWork& column = work[size_t(j)];
        column.element = element;
        column.single = std::make_unique<CColumnTables>(*element);
        column.oneByOne = TablesReachAcrossValues(*element);
        converting.push_back(j);
    }
    if (converting.empty())
        return 0;
    GatherValues(converting, work);
    std::vector<CConversionTask> tasks;
    for (int j : converting)
        PlanColumn(j, work[size_t(j)], tasks);
    RunTasks(work, tasks);
    // The first failure in column order is the one a conversion column by column would meet.
    for (const CConversionTask& task : tasks) {
        if (task.result == 0)
            continue;
        CE63_ConvTableProc::ShowFailure(task.failure);
        ZWT_LOG(1, QStringLiteral("CE64_ConvertField::ExecConversionTable() [ERROR]"));
        return task.result;
    }
    // Every column converts before any value changes, so a failure leaves the values as they were.
    ParallelFor(m_aNewRecords.size(), 4096, [&](size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e)
            for (int j : converting)
                m_aNewRecords[e]->m_aFields[size_t(j)]->m_strValue = work[size_t(j)].converted[e];
    });
    return 0;
}

// Reads the values of the converted columns record by record, every record once, on every
// usable processor: the records lie scattered in memory, so reading them is most of the cost.
void CE64_ConvertField::GatherValues(const std::vector<int>& converting, std::vector<CColumnWork>& work) const
{
    const size_t n = m_aNewRecords.size();
    for (int j : converting) {
        CColumnWork& column = work[size_t(j)];
        column.values.resize(n);
        column.joinSafe.resize(n);
        column.converted.resize(n);
    }
    ParallelFor(n, 4096, [&](size_t begin, size_t end) {
        for (size_t e = begin; e < end; ++e) {
            const std::vector<CE64_NewDataField*>& fields = m_aNewRecords[e]->m_aFields;
            for (int j : converting) {
                CColumnWork& column = work[size_t(j)];
                column.values[e] = fields[size_t(j)]->m_strValue;
                column.joinSafe[e] = !column.oneByOne && IsJoinSafe(column.values[e]);
            }
        }
    });
}

// A value that would not come back from the join and split unchanged converts on its own; the
// others are split into groups, enough to keep every processor busy, each worth a Perl start.
void CE64_ConvertField::PlanColumn(int column, CColumnWork& work, std::vector<CConversionTask>& tasks)
{
    for (size_t e = 0; e < work.values.size(); ++e)
        (work.joinSafe[e] ? work.joined : work.alone).push_back(qsizetype(e));
    if (!work.alone.empty())
        tasks.push_back({column, true, 0, 0});
    constexpr size_t kLeastGroup = 4096;
    const size_t count = work.joined.size();
    const size_t groups = std::clamp<size_t>(count / kLeastGroup, 1, size_t(UsableProcessors()));
    for (size_t g = 0; g < groups && count > 0; ++g)
        tasks.push_back({column, false, count * g / groups, count * (g + 1) / groups});
}

// Runs the tasks on every usable processor, each thread taking the next task left; failures are
// kept in their task and shown by the caller.
void CE64_ConvertField::RunTasks(std::vector<CColumnWork>& work, std::vector<CConversionTask>& tasks)
{
    std::atomic<size_t> next{0};
    // Each thread may run a Perl process; the run's child registry (for ending them with the run)
    // holds 64, so a machine with more processors still starts 32 at the most.
    constexpr size_t kMostThreads = 32;
    const size_t threads = std::min({tasks.size(), size_t(UsableProcessors()), kMostThreads});
    ParallelFor(threads, 1, [&](size_t, size_t) {
        for (size_t i = next++; i < tasks.size(); i = next++) {
            CConversionTask& task = tasks[i];
            CColumnWork& column = work[size_t(task.column)];
            CE63_ConvTableProc::SetFailureSink(&task.failure);
            if (task.alone) {
                for (qsizetype e : column.alone) {
                    task.result = column.single->Convert(column.values[size_t(e)], column.converted[size_t(e)]);
                    if (task.result != 0)
                        break;
                }
            } else {
                task.result = ConvertJoined(task.column, column, column.joined.data() + task.begin, task.end - task.begin);
            }
            CE63_ConvTableProc::SetFailureSink(nullptr);
        }
    });
}

// The values are joined with "\r\r" and converted in one call per table. A joined group whose
// converted text does not split into one piece per value is halved until every part does.
int CE64_ConvertField::ConvertJoined(int column, CColumnWork& work, const qsizetype* positions, size_t count)
{
    if (count == 1)
        return work.single->Convert(work.values[size_t(positions[0])], work.converted[size_t(positions[0])]);
    QString text;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += kJoin;
        text += work.values[size_t(positions[i])];
    }
    CE6403_ConversionTable tables(text, work.element);
    const int result = tables.ExecProc();
    if (result != 0)
        return result;
    text = tables.GetValue();
    const QStringList pieces = SplitColumnText(text);
    if (pieces.size() == qsizetype(count)) {
        for (size_t i = 0; i < count; ++i)
            work.converted[size_t(positions[i])] = pieces[qsizetype(i)];
        return 0;
    }
    ZWT_LOG(2, QStringLiteral("CE64_ConvertField: %1 values of column %2 came back as %3 pieces; converting them in halves")
                   .arg(count)
                   .arg(column + 1)
                   .arg(pieces.size()));
    const size_t half = count / 2;
    const int first = ConvertJoined(column, work, positions, half);
    if (first != 0)
        return first;
    return ConvertJoined(column, work, positions + half, count - half);
}

int CE64_ConvertField::ExecAdditionalWord(CE64_NewDataRecord* record)
{
    const int columns = GetColumnCount();
    for (int k = 0; k < columns && k < record->GetFieldCount(); ++k) {
        CE64_NewDataField* field = record->m_aFields[size_t(k)];
        const CM040204_AdditionalWord* element = m_pTextProcess->GetNewField(k)->m_pAdditionalWord.get();
        CE6404_AdditionalWord words(field->m_strValue, size_t(k) < m_aWordValues.size() ? m_aWordValues[size_t(k)]
                                                       : element != nullptr ? element->GetValues()
                                                                            : CAdditionalWordValues());
        const int result = words.ExecProc();
        if (result != 0) {
            ZWT_LOG(1, QStringLiteral("CE64_ConvertField::ExecAdditionalWord() [ERROR]"));
            return result;
        }
        field->m_strValue = words.GetValue();
    }
    return 0;
}

QStringList CE64_ConvertField::SplitColumnText(const QString& text)
{
    QStringList pieces;
    QString piece;
    const qsizetype length = text.size();
    qsizetype from = 0;
    for (;;) {
        const qsizetype cr = text.indexOf(u'\r', from);
        if (cr < 0) {
            piece += QStringView(text).mid(from);
            break;
        }
        piece += QStringView(text).mid(from, cr - from);
        const QChar next = cr + 1 < length ? text[cr + 1] : QChar();
        if (next == u'\n') {
            piece += QStringLiteral("\r\n");
            from = cr + 2;
        } else if (next == u'\r') {
            pieces.append(piece);
            piece.clear();
            from = cr + 2;
        } else {
            from = cr + 1; // any other CR is dropped
        }
    }
    pieces.append(piece);
    return pieces;
}

bool CE64_ConvertField::IsJoinSafe(const QString& value)
{
    for (qsizetype i = value.indexOf(u'\r'); i >= 0; i = value.indexOf(u'\r', i + 1)) {
        if (i + 1 >= value.size() || value[i + 1] != u'\n')
            return false;
    }
    return true;
}
