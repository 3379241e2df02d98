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
#include "model/KSX.h"
#include "model/M010101_RecordList.h"
#include "model/M030100_ConvTable.h"
#include "model/M0103_SampleDBRecord.h"
#include "model/M040202_StringSelection.h"
#include "model/M040203_ConversionTable.h"
#include "model/M04020301_File.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "platform/FreedMemory.h"
#include "platform/Parallel.h"
#include "platform/PerlCommand.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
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

bool Selects(const CM040202_StringSelection* selection)
{
    return selection != nullptr && ((selection->m_pFrom && selection->m_pFrom->m_nFlag == 1) ||
                                    (selection->m_pTo && selection->m_pTo->m_nFlag == 1) ||
                                    (selection->m_pXtract && selection->m_pXtract->m_nFlag == 1));
}

bool HasTables(const CM0402_NewField& field)
{
    return field.m_pConversionTable != nullptr && field.m_pConversionTable->GetCount() > 0;
}

bool AddsWords(const CAdditionalWordValues& words)
{
    return !words.prefix.word.isEmpty() || !words.suffix.word.isEmpty();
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

// A table that runs the user's own Perl code may keep state from one value to the next (number
// what it converts, blank a repeat, read the frame's index), so its column converts every
// record's value in record order in one interpreter, never distinct values side by side. So does
// a table whose replacements read the frame's column (`$num`, `@array`, `$ret`).
bool HasScriptTable(const CM040203_ConversionTable& element)
{
    return std::any_of(element.m_aFile.begin(), element.m_aFile.end(), [](const auto& file) {
        const int level = CE63_ConvTableProc::GetLevel(*file);
        return level == 3 ||
               (level == 1 && file->GetTable() != nullptr && CPerlCommand::ReadsColumn(file->GetTable()->GetScript()));
    });
}

// A table that runs Perl takes the values one by one, never a joined text: what a value or a
// result holds (carriage returns, the joining text) stays exactly as the script had it.
bool HasPerlTable(const CM040203_ConversionTable& element)
{
    return std::any_of(element.m_aFile.begin(), element.m_aFile.end(),
                       [](const auto& file) { return CE63_ConvTableProc::GetLevel(*file) != 2; });
}

// The log line of a joined text that came back as another number of pieces than it had values.
void LogPieceCount(std::size_t count, int column, std::size_t pieces)
{
    ZWT_LOG(2, QStringLiteral("CE64_ConvertField: %1 values of column %2 came back as %3 pieces; converting them in halves")
                   .arg(count)
                   .arg(column + 1)
                   .arg(pieces));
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
                if (rc != CE63_ConvTableProc::kCancelled)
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
    CKSX* document = App() != nullptr ? App()->GetDocument() : nullptr;
    if (document != nullptr)
        m_pTextProcess = document->m_pTextProcess.get();
}

CE64_ConvertField::~CE64_ConvertField() = default;

int CE64_ConvertField::GetColumnCount() const
{
    return m_pTextProcess != nullptr ? m_pTextProcess->GetCount() : 0;
}

CE64_NewDataRecord CE64_ConvertField::GetNewSampleRecord(int kind) const
{
    if (kind < 0 || kind > 2 || m_aSampleRow[kind] < 0 || !m_pNewSamples)
        return {};
    return CE64_NewDataRecord(m_pNewSamples.get(), std::size_t(m_aSampleRow[kind]));
}

CE64_NewDataRecord CE64_ConvertField::GetNewRecord(std::size_t p) const
{
    if (!m_pNewRecords || p >= m_pNewRecords->GetRowCount())
        return {};
    return CE64_NewDataRecord(m_pNewRecords.get(), p);
}

int CE64_ConvertField::Fail(int result)
{
    ZWT_LOG(1, QStringLiteral("CE64_ConvertField::ExecProc() [ERROR]"));
    m_pNewSamples.reset();
    m_pNewRecords.reset();
    return result;
}

void CE64_ConvertField::SetRecordNo()
{
    CM0103_SampleDBRecord* samples[] = {m_pExecution->m_pSampleMinRecord, m_pExecution->m_pSampleAveRecord,
                                        m_pExecution->m_pSampleMaxRecord};
    int present = 0;
    for (int i = 0; i < 3; ++i) {
        m_aSampleRow[i] = samples[i] != nullptr ? present++ : -1;
        if (samples[i] != nullptr)
            samples[i]->SetDBRecNum(i + 1);
    }
    // A record that stands twice in the working list (a test run's ranges may overlap) carries
    // the output number of its later place in both: the number belongs to the record.
    m_aOutputNo.clear();
    const CM010101_RecordList& records = m_pExecution->m_aRecords;
    if (m_pExecution->m_cTestFlag == 0 || records.empty())
        return;
    QHash<QPair<const void*, std::uint32_t>, std::uint32_t> last;
    for (std::size_t p = 0; p < records.size(); ++p)
        last.insert({records[p].GetStore(), records[p].GetRow()}, std::uint32_t(p + 1));
    if (std::size_t(last.size()) == records.size())
        return;
    m_aOutputNo.resize(records.size());
    for (std::size_t p = 0; p < records.size(); ++p)
        m_aOutputNo[p] = last.value({records[p].GetStore(), records[p].GetRow()});
}

int CE64_ConvertField::OutputNumber(std::size_t p) const
{
    return m_aOutputNo.empty() ? int(p + 1) : int(m_aOutputNo[p]);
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
    m_pNewSamples.reset();
    m_pNewRecords.reset();
    m_aSampleValues.clear();
    SetRecordNo();
    int present = 0;
    for (int row : m_aSampleRow)
        present += row >= 0 ? 1 : 0;
    const int count = int(m_pExecution->m_aRecords.size());
    SetSub(count + present);

    for (int kind = 0; kind < 3; ++kind) {
        if (m_aSampleRow[kind] < 0)
            continue;
        const int result = ProcessSample(kind);
        if (result == CE63_ConvTableProc::kCancelled)
            return 0;
        if (result != 0)
            return Fail(result);
        if (StepSub())
            return 0;
    }
    if (present > 0) {
        // The samples' values, kept like those of the working records.
        CM0103_SampleDBRecord* samples[] = {m_pExecution->m_pSampleMinRecord, m_pExecution->m_pSampleAveRecord,
                                            m_pExecution->m_pSampleMaxRecord};
        std::vector<CM010101_DBRecord> rows;
        for (CM0103_SampleDBRecord* sample : samples)
            if (sample != nullptr)
                rows.push_back(sample->AsRecord());
        m_pNewSamples = std::make_unique<CE64_NewDataColumns>(std::move(rows), GetColumnCount());
        for (int k = 0; k < GetColumnCount(); ++k) {
            std::vector<CE64_NewDataColumns::CPart> parts(1);
            for (const std::vector<QString>& values : m_aSampleValues)
                parts[0].Add(values[std::size_t(k)]);
            m_pNewSamples->SetColumn(k, parts);
        }
        m_aSampleValues.clear();
        SetSub(count);
    }
    const int result = ProcessRecords();
    return result > 0 ? Fail(result) : 0;
}

int CE64_ConvertField::ProcessSample(int kind)
{
    CM0103_SampleDBRecord* samples[] = {m_pExecution->m_pSampleMinRecord, m_pExecution->m_pSampleAveRecord,
                                        m_pExecution->m_pSampleMaxRecord};
    const CM010101_DBRecord row = samples[kind]->AsRecord();
    int present = 0;
    for (int r : m_aSampleRow)
        present += r >= 0 ? 1 : 0;
    const int columns = GetColumnCount();
    std::vector<QString> values(static_cast<std::size_t>(columns));
    for (int k = 0; k < columns; ++k) {
        CE64_NewDataField field(row, m_aSampleRow[kind] + 1, present, m_pTextProcess->GetNewField(k));
        if (field.CreateNewField(m_aNumberNames) != 0)
            return 1;
        values[std::size_t(k)] = field.m_strValue;
    }
    if (const int result = ExecConversionTable(values); result != 0)
        return result;
    for (int k = 0; k < columns; ++k) {
        QString worded;
        if (const int result = AddWords(k, values[std::size_t(k)], worded); result != 0)
            return result;
        values[std::size_t(k)] = worded;
    }
    m_aSampleValues.push_back(std::move(values));
    return 0;
}

int CE64_ConvertField::AddWords(int column, const QString& value, QString& result) const
{
    CE6404_AdditionalWord words(value, m_aWordValues[std::size_t(column)]);
    if (const int rc = words.ExecProc(); rc != 0) {
        ZWT_LOG(1, QStringLiteral("CE64_ConvertField::ExecAdditionalWord() [ERROR]"));
        return rc;
    }
    result = words.GetValue();
    return 0;
}

// 0 done, -1 cancelled, > 0 failed.
int CE64_ConvertField::ProcessRecords()
{
    const std::size_t n = m_pExecution->m_aRecords.size();
    if (const int result = MakeColumns(); result != 0)
        return result;
    if (n == 0 || (App() != nullptr && App()->IsProgressCancelled()))
        return -1;
    if (const int result = ExecConversionTable(); result != 0)
        return result;
    // Prefixes and suffixes go onto each distinct value of a column.
    for (int j = 0; j < GetColumnCount(); ++j) {
        if (!AddsWords(m_aWordValues[std::size_t(j)]) || m_pNewRecords->GetValueCount(j) == 0)
            continue;
        std::vector<QString> worded(m_pNewRecords->GetValueCount(j));
        for (std::size_t k = 0; k < worded.size(); ++k)
            if (const int result = AddWords(j, m_pNewRecords->GetValue(j, k).toString(), worded[k]); result != 0)
                return result;
        m_pNewRecords->ReplaceValues(j, std::vector<QStringView>(worded.begin(), worded.end()));
    }
    SetSub(int(n));
    for (std::size_t p = 0; p < n; ++p)
        if (StepSub())
            return -1;
    return 0;
}

// The values of every working record, column by column: the first record alone (a failure comes
// from the column definitions, the same for every record, so it meets it with its message), then
// the rest in blocks, each split over the usable processors. 0, -1 cancelled, or the failure.
int CE64_ConvertField::MakeColumns()
{
    const CM010101_RecordList& records = m_pExecution->m_aRecords;
    const std::size_t n = records.size();
    const int columns = GetColumnCount();
    m_pNewRecords = std::make_unique<CE64_NewDataColumns>(&records, columns);
    // How each column is made: from a DB column's values as they are, from a view of one DB
    // column, or through the whole chain.
    enum Way { kDBColumn, kView, kChain };
    std::vector<Way> way(std::size_t(columns), kChain);
    std::vector<int> index(std::size_t(columns), -1);
    std::vector<int> computed;
    for (int j = 0; j < columns; ++j) {
        CM0402_NewField* field = m_pTextProcess->GetNewField(j);
        if (field->GetInFieldCount() == 1 && !Selects(field->m_pStringSelection.get())) {
            const QString& name = field->GetInField(0).m_strName;
            const int at = m_aNumberNames.contains(name) ? -1 : CE64_NewDataField::GetOrgFieldIndex(name);
            if (at >= 0) {
                index[std::size_t(j)] = at;
                way[std::size_t(j)] = HasTables(*field) || AddsWords(m_aWordValues[std::size_t(j)]) ? kView : kDBColumn;
            }
        }
        if (way[std::size_t(j)] == kDBColumn)
            m_pNewRecords->SetDBColumn(j, index[std::size_t(j)]);
        else
            computed.push_back(j);
    }
    if (n == 0)
        return 0;
    auto make = [&](std::size_t p, std::vector<CE64_NewDataColumns::CPart*>& parts) {
        const CM010101_DBRecord record = records[p];
        for (std::size_t c = 0; c < computed.size(); ++c) {
            const int j = computed[c];
            if (way[std::size_t(j)] == kView) {
                parts[c]->Add(record.GetFieldView(index[std::size_t(j)]));
                continue;
            }
            CE64_NewDataField field(record, OutputNumber(p), int(n), m_pTextProcess->GetNewField(j));
            if (const int result = field.CreateNewField(m_aNumberNames); result != 0)
                return result;
            parts[c]->Add(field.m_strValue);
        }
        return 0;
    };
    {
        CE64_NewDataColumns::CPart probe;
        std::vector<CE64_NewDataColumns::CPart*> probes(computed.size(), &probe);
        if (const int result = make(0, probes); result != 0)
            return result;
    }
    if (StepSub())
        return -1;
    // parts[c]: the parts of computed column c, in row order; each writes its rows in place.
    std::vector<std::vector<CE64_NewDataColumns::CPart>> parts(computed.size());
    std::vector<std::uint32_t*> rowsOf(computed.size());
    for (std::size_t c = 0; c < computed.size(); ++c)
        rowsOf[c] = m_pNewRecords->RowsOf(computed[c], n);
    constexpr std::size_t kBlock = 1 << 14; // records between two looks at the progress window
    for (std::size_t done = 0; done < n;) {
        const std::size_t block = std::min(n - done, kBlock);
        const std::size_t pieces = std::clamp<std::size_t>(block / 512, 1, std::size_t(UsableProcessors()));
        const std::size_t first = parts.empty() ? 0 : parts[0].size();
        for (auto& list : parts)
            list.resize(first + pieces);
        std::atomic<int> failed{0};
        ParallelFor(pieces, 1, [&](std::size_t from, std::size_t to) {
            std::vector<CE64_NewDataColumns::CPart*> mine(computed.size());
            for (std::size_t piece = from; piece < to; ++piece) {
                const std::size_t begin = done + block * piece / pieces, end = done + block * (piece + 1) / pieces;
                for (std::size_t c = 0; c < computed.size(); ++c) {
                    mine[c] = &parts[c][first + piece];
                    mine[c]->WriteRowsTo(rowsOf[c] + begin);
                }
                for (std::size_t p = begin; p < end && failed.load(std::memory_order_relaxed) == 0; ++p)
                    if (const int result = make(p, mine); result != 0)
                        failed.store(result);
            }
        });
        if (failed.load() != 0)
            return failed.load();
        // The first record was stepped for already.
        for (std::size_t i = done == 0 ? 1 : 0; i < block; ++i)
            if (StepSub())
                return -1;
        done += block;
    }
    // Each column's parts are put together and freed in turn: what they held goes back before the
    // next column is put together, so no two columns' parts and texts are resident at once.
    for (std::size_t c = 0; c < computed.size(); ++c) {
        CFreedMemory::GiveBack();
        m_pNewRecords->SetColumn(computed[c], parts[c]);
    }
    return 0;
}

int CE64_ConvertField::ExecConversionTable(std::vector<QString>& values)
{
    const int columns = GetColumnCount();
    SetSub(columns);
    m_aColumnTexts = QStringList(values.begin(), values.end());
    for (int k = 0; k < columns; ++k) {
        CE6403_ConversionTable tables(m_aColumnTexts.value(k), m_pTextProcess->GetNewField(k)->m_pConversionTable.get());
        const int result = tables.ExecProc();
        if (result != 0)
            return result;
        m_aColumnTexts[k] = tables.GetValue();
        values[std::size_t(k)] = tables.GetValue();
        if (StepSub())
            return 0;
    }
    return 0;
}

// Converted values joined: the converted text split in place, piece i ending at ends[i], for the
// values at positions[0 .. count - 1].
struct CE64_ConvertField::CSegment {
    QString text;
    std::vector<std::uint32_t> ends;
    const qsizetype* positions;
    std::size_t count;
};

// The conversion work of one column: its distinct values, those converted one by one and the
// joinable ones in groups, each group joined into one text; or, for a column with a script
// table, every record's value in record order, all in one group.
struct CE64_ConvertField::CColumnWork {
    const CM040203_ConversionTable* element = nullptr;
    std::unique_ptr<CColumnTables> single;
    bool oneByOne = false;         // the tables may reach across joined values
    bool perl = false;             // a table runs Perl: the values go to it one by one, never joined
    // The records' own values, in record order, read from `records`; their results are kept in
    // `results` as they come, equal ones once.
    bool byRecord = false;
    const CE64_NewDataColumns* records = nullptr; // also where a failing value's record is found
    std::vector<CE64_NewDataColumns::CPart> results;
    std::vector<QStringView> values; // the column's distinct values
    std::vector<qsizetype> alone;  // positions converted one by one
    std::vector<qsizetype> joined; // positions converted joined
    std::vector<QString> aloneConverted; // per entry of `alone`
};

// One piece of the work: the values alone of a column, or one group of its joined values.
struct CE64_ConvertField::CConversionTask {
    int column;
    bool alone;
    std::size_t begin; // range in the column's `joined` positions
    std::size_t end;
    int result = 0;
    CE63_ConvTableProc::Failure failure{};
    std::vector<CSegment> segments;
};

int CE64_ConvertField::ExecConversionTable()
{
    const int columns = GetColumnCount();
    std::vector<CColumnWork> work(static_cast<std::size_t>(columns));
    std::vector<int> converting; // the columns with tables
    for (int j = 0; j < columns; ++j) {
        const CM040203_ConversionTable* element = m_pTextProcess->GetNewField(j)->m_pConversionTable.get();
        if (element == nullptr || element->GetCount() == 0)
            continue; // no tables: the values stay exactly as they are
        CColumnWork& column = work[std::size_t(j)];
        column.element = element;
        column.single = std::make_unique<CColumnTables>(*element);
        column.oneByOne = TablesReachAcrossValues(*element);
        column.perl = HasPerlTable(*element);
        column.byRecord = HasScriptTable(*element);
        column.records = m_pNewRecords.get();
        if (column.byRecord) {
            column.results.resize(1);
            column.results.front().KeepEqualValuesOnce();
        } else {
            column.values.resize(m_pNewRecords->GetValueCount(j));
            for (std::size_t k = 0; k < column.values.size(); ++k)
                column.values[k] = m_pNewRecords->GetValue(j, k);
        }
        converting.push_back(j);
    }
    if (converting.empty())
        return 0;
    std::vector<CConversionTask> tasks;
    for (int j : converting)
        PlanColumn(j, work[std::size_t(j)], tasks);
    // A script table's call converts every record's value while the column's results are being
    // kept: what the columns' making freed goes back first.
    if (std::any_of(converting.begin(), converting.end(), [&](int j) { return work[std::size_t(j)].byRecord; }))
        CFreedMemory::GiveBack();
    if (RunTasks(work, tasks))
        return CE63_ConvTableProc::kCancelled; // nothing changed
    // The first failure in column order is the one a conversion column by column would meet.
    for (const CConversionTask& task : tasks) {
        if (task.result == 0)
            continue;
        CE63_ConvTableProc::ShowFailure(task.failure);
        ZWT_LOG(1, QStringLiteral("CE64_ConvertField::ExecConversionTable() [ERROR]"));
        return task.result;
    }
    // Every column converts before any value changes, so a failure leaves the values as they were.
    for (int j : converting) {
        CColumnWork& column = work[std::size_t(j)];
        if (column.byRecord) {
            // Records whose values were equal may differ now: the column is kept anew, row by row.
            m_pNewRecords->SetColumn(j, column.results);
            continue;
        }
        std::vector<QStringView> converted(column.values.size());
        for (std::size_t a = 0; a < column.alone.size(); ++a)
            converted[std::size_t(column.alone[a])] = column.aloneConverted[a];
        for (const CConversionTask& task : tasks) {
            if (task.column != j)
                continue;
            for (const CSegment& segment : task.segments)
                for (std::size_t i = 0; i < segment.count; ++i) {
                    const std::uint32_t start = i == 0 ? 0 : segment.ends[i - 1];
                    converted[std::size_t(segment.positions[i])] =
                        QStringView(segment.text).mid(qsizetype(start), qsizetype(segment.ends[i] - start));
                }
        }
        m_pNewRecords->ReplaceValues(j, converted);
    }
    return 0;
}

// A value that would not come back from the join and split unchanged converts on its own; the
// others are split into groups, enough to keep every processor busy, each worth a Perl start.
// The records of a column with a script table are one group.
void CE64_ConvertField::PlanColumn(int column, CColumnWork& work, std::vector<CConversionTask>& tasks)
{
    if (work.byRecord) {
        tasks.push_back({column, false, 0, 0, 0, {}, {}});
        return;
    }
    for (std::size_t k = 0; k < work.values.size(); ++k)
        (work.perl || (!work.oneByOne && IsJoinSafe(work.values[k])) ? work.joined : work.alone).push_back(qsizetype(k));
    work.aloneConverted.resize(work.alone.size());
    if (!work.alone.empty())
        tasks.push_back({column, true, 0, 0, 0, {}, {}});
    constexpr std::size_t kLeastGroup = 4096;
    const std::size_t count = work.joined.size();
    const std::size_t groups = std::clamp<std::size_t>(count / kLeastGroup, 1, std::size_t(UsableProcessors()));
    for (std::size_t g = 0; g < groups && count > 0; ++g)
        tasks.push_back({column, false, count * g / groups, count * (g + 1) / groups, 0, {}, {}});
}

// Runs the tasks on every usable processor, each thread taking the next task left; failures are
// kept in their task and shown by the caller. Meanwhile the calling thread keeps the progress
// window current, and a cancel there ends every running script at once. True after a cancel.
bool CE64_ConvertField::RunTasks(std::vector<CColumnWork>& work, std::vector<CConversionTask>& tasks)
{
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancel{false};
    // Each thread may run a Perl process; the run's child registry (for ending them with the run)
    // holds 64, so a machine with more processors still starts 32 at the most.
    constexpr std::size_t kMostThreads = 32;
    const std::size_t threads = std::min({tasks.size(), std::size_t(UsableProcessors()), kMostThreads});
    auto run = [&] {
        ParallelFor(threads, 1, [&](std::size_t, std::size_t) {
            CE63_ConvTableProc::SetCancelFlag(&cancel);
            for (std::size_t i = next++; i < tasks.size() && !cancel.load(); i = next++) {
                CConversionTask& task = tasks[i];
                CColumnWork& column = work[std::size_t(task.column)];
                CE63_ConvTableProc::SetFailureSink(&task.failure);
                if (task.alone) {
                    for (std::size_t a = 0; a < column.alone.size(); ++a) {
                        const QString value = column.values[std::size_t(column.alone[a])].toString();
                        task.result = column.single->Convert(value, column.aloneConverted[a]);
                        if (task.result != 0)
                            break;
                    }
                } else if (column.byRecord) {
                    task.result = ConvertRecords(task.column, column, task);
                } else {
                    task.result = ConvertJoined(task.column, column, task, column.joined.data() + task.begin,
                                                task.end - task.begin);
                }
                CE63_ConvTableProc::SetFailureSink(nullptr);
            }
            CE63_ConvTableProc::SetCancelFlag(nullptr);
        });
    };
    CZWTApp* app = App();
    if (app == nullptr || app->GetProgress() == nullptr) {
        run(); // nobody can cancel
        return false;
    }
    std::future<void> done = std::async(std::launch::async, run);
    while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        if (!cancel.load() && app->IsProgressCancelled())
            cancel.store(true);
    done.get();
    return cancel.load();
}

// The values value(0 .. count - 1) of a column whose tables are all in-program lookups, joined
// with "\r\r", converted in one call per table and split in place. True when done: the pieces,
// one per value, in `text` ending at `ends`, or the conversion's failure in `result`; false, after
// a log line, when the converted text does not split into one piece per value.
bool CE64_ConvertField::ConvertAsOneText(int column, const CM040203_ConversionTable* element, std::size_t count,
                                         const std::function<QStringView(std::size_t)>& value, int& result,
                                         QString& text, std::vector<std::uint32_t>& ends)
{
    qsizetype length = 0;
    for (std::size_t i = 0; i < count; ++i)
        length += value(i).size() + kJoin.size();
    text = QString();
    text.reserve(length);
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0)
            text += kJoin;
        text += value(i);
    }
    {
        CE6403_ConversionTable tables(text, element);
        text = QString();
        result = tables.ExecProc();
        if (result != 0)
            return true;
        // Taken, not shared, so the split below works on the only copy.
        text = std::move(tables.m_strResult);
    }
    SplitInPlace(text, ends);
    if (ends.size() == count)
        return true;
    LogPieceCount(count, column, ends.size());
    return false;
}

// The records' values of a column with a script table, in record order, through its tables, each
// script table in one interpreter; the results go into the column's part as they come, so equal
// ones are kept once and no text of every record's result is left.
int CE64_ConvertField::ConvertRecords(int column, CColumnWork& work, CConversionTask&)
{
    const CE64_NewDataColumns& records = *work.records;
    CE64_NewDataColumns::CPart& results = work.results.front();
    return CE6403_ConversionTable(QString(), work.element)
        .ExecEach(
            records.GetRowCount(), [&](std::size_t p) { return records.Value(p, column); },
            [&](QStringView result) { results.Add(result); },
            [&](std::size_t p) { return CE63_ConvTableProc::RecordText(records.Row(p)); });
}

// A column whose tables run Perl converts the values one by one in one call per table; the others
// are joined with "\r\r" and converted in one call per table. A joined group whose converted text
// does not split into one piece per value is halved until every part does.
int CE64_ConvertField::ConvertJoined(int column, CColumnWork& work, CConversionTask& task, const qsizetype* positions,
                                     std::size_t count)
{
    const auto value = [&](std::size_t i) { return work.values[std::size_t(positions[i])]; };
    if (work.perl) {
        // A failure names the first record that holds the value.
        const auto record = [&](std::size_t i) {
            const CE64_NewDataColumns& records = *work.records;
            for (std::size_t p = 0; p < records.GetRowCount(); ++p)
                if (records.Value(p, column) == value(i))
                    return CE63_ConvTableProc::RecordText(records.Row(p));
            return QString();
        };
        CSegment segment{QString(), {}, positions, count};
        const int result = CE6403_ConversionTable(QString(), work.element)
                               .ExecEach(
                                   count, value,
                                   [&](QStringView converted) {
                                       segment.text += converted;
                                       segment.ends.push_back(std::uint32_t(segment.text.size()));
                                   },
                                   record);
        if (result == 0) {
            segment.text.squeeze();
            task.segments.push_back(std::move(segment));
        }
        return result;
    }
    if (count == 1) {
        // One value converts on its own, as a sample does: nothing to split.
        CSegment segment{QString(), {}, positions, 1};
        const int result = work.single->Convert(value(0).toString(), segment.text);
        if (result != 0)
            return result;
        segment.ends.push_back(std::uint32_t(segment.text.size()));
        task.segments.push_back(std::move(segment));
        return 0;
    }
    {
        CSegment segment{QString(), {}, positions, count};
        int result = 0;
        if (ConvertAsOneText(column, work.element, count, value, result, segment.text, segment.ends)) {
            if (result == 0) {
                segment.text.squeeze();
                task.segments.push_back(std::move(segment));
            }
            return result;
        }
    }
    const std::size_t half = count / 2;
    const int first = ConvertJoined(column, work, task, positions, half);
    if (first != 0)
        return first;
    return ConvertJoined(column, work, task, positions + half, count - half);
}

// SplitColumnText without a string per piece: the pieces are moved together in the text itself
// (what is dropped only ever shortens it) and their ends noted.
void CE64_ConvertField::SplitInPlace(QString& text, std::vector<std::uint32_t>& ends)
{
    ends.clear();
    QChar* p = text.data();
    const qsizetype length = text.size();
    qsizetype to = 0;
    for (qsizetype from = 0; from < length; ++from) {
        const QChar c = p[from];
        if (c != u'\r') {
            p[to++] = c;
            continue;
        }
        const QChar next = from + 1 < length ? p[from + 1] : QChar();
        if (next == u'\n') {
            p[to++] = c;
        } else if (next == u'\r') {
            ends.push_back(std::uint32_t(to));
            ++from;
        }
        // any other CR is dropped
    }
    ends.push_back(std::uint32_t(to));
    text.truncate(to);
}

QStringList CE64_ConvertField::SplitColumnText(const QString& text)
{
    QString copy = text;
    std::vector<std::uint32_t> ends;
    SplitInPlace(copy, ends);
    QStringList pieces;
    pieces.reserve(qsizetype(ends.size()));
    std::uint32_t start = 0;
    for (std::uint32_t end : ends) {
        pieces.append(copy.mid(qsizetype(start), qsizetype(end - start)));
        start = end;
    }
    return pieces;
}

bool CE64_ConvertField::IsJoinSafe(QStringView value)
{
    for (qsizetype i = value.indexOf(u'\r'); i >= 0; i = value.indexOf(u'\r', i + 1)) {
        if (i + 1 >= value.size() || value[i + 1] != u'\n')
            return false;
    }
    return true;
}
