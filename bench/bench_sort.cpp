// Row selection and sorting of a large record list: two row-extraction conditions, then two sort
// keys, the first through a conversion table (in-program lookup), the second descending.
// Usage: bench_sort [records=300000]
#include "BenchSupport.h"
#include "core/ZWT.h"
#include "engine/E62_SelectRecord.h"
#include "engine/E63_SortRecord.h"
#include "model/KSX.h"
#include "model/M030100_ConvTable.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M02_RecordSelection.h"
#include "model/M03_SortKeys.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string_view>

namespace {
const QStringList kPlaces = {QStringLiteral("東京都"), QStringLiteral("大阪府"), QStringLiteral("北海道"),
                             QStringLiteral("福岡県"), QStringLiteral("愛知県"), QStringLiteral("京都府"),
                             QStringLiteral("沖縄県"), QStringLiteral("宮城県")};
// Runs parallel to kPlaces: Configure pairs the two lists by index, so both need the same length
// and order.
const QStringList kReadings = {QStringLiteral("とうきょうと"), QStringLiteral("おおさかふ"), QStringLiteral("ほっかいどう"),
                               QStringLiteral("ふくおかけん"), QStringLiteral("あいちけん"), QStringLiteral("きょうとふ"),
                               QStringLiteral("おきなわけん"), QStringLiteral("みやぎけん")};
// The last entry is a null string, which gives some records no name and the first row condition
// something to drop.
const QStringList kNames = {QStringLiteral("山田 太郎"), QStringLiteral("佐藤 花子"), QStringLiteral("髙橋 一郎"),
                            QStringLiteral("ＡＢＣ商事"), QStringLiteral("鈴木 次郎"), QString()};

// Columns id, name, place, amount; one input file of `records` records in memory.
void Fill(CKSX& doc, int records)
{
    CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    // The number is worked out before the new column is added, so the columns get 1 to 4.
    for (const char16_t* name : {u"id", u"name", u"place", u"amount"})
        fields.m_aOrder.push_back(
            std::make_unique<CM010201_Order>(&fields, QString::fromUtf16(name), int(fields.m_aOrder.size()) + 1));
    CM0101_OrgDB& orgDB = *doc.m_pFileProcess->m_pOrgDB;
    orgDB.AddOrder(QStringLiteral("/bench/db.csv"));
    CM010101_Order& order = *orgDB.m_aOrder.back();
    // A fixed seed gives the same records on each run, so timings can be compared.
    quint32 seed = 12345;
    for (int r = 0; r < records; ++r) {
        // Unsigned arithmetic wraps at 32 bits. The fields below take shifted values because the
        // lowest bits of such a generator repeat after very few steps.
        seed = seed * 1103515245u + 12345u;
        // The values must follow the column order set above. The first record shows the path: the
        // seed becomes 3554416254, which gives name 0, place 1 followed by 15 (大阪府15) and the
        // amount 54236. The shift by 16 leaves 16 bits, so amounts lie between 0 and 65535.
        order.AddRecord({QString::number(r + 1), kNames[int(seed >> 8) % kNames.size()],
                         kPlaces[int(seed >> 12) % kPlaces.size()] + QString::number((seed >> 4) % 50),
                         QString::number((seed >> 16) % 100000)});
    }
}

// Keeps records with a name and an amount of at least 1000; sorts by the place's reading, then by
// the amount, descending.
void Configure(CKSX& doc, std::unique_ptr<CM030100_ConvTable>& table)
{
    CM02_RecordSelection& selection = *doc.m_pRecordSelection;
    selection.AddField(QStringLiteral("name"), QStringLiteral("のデータが"), QStringLiteral("【存在】"), QString(),
                       QStringLiteral("する"));
    selection.AddField(QStringLiteral("amount"), QStringLiteral("の数字が"), QStringLiteral("【特定数値】"),
                       QStringLiteral("1000"), QStringLiteral("以上"));

    CM03_SortKeys& keys = *doc.m_pSortKeys;
    keys.m_aField.push_back(std::make_unique<CM0301_Field>(&keys));
    CM0301_Field& place = *keys.m_aField.back();
    place.m_nNum = 1;
    place.m_strName = QStringLiteral("place");
    place.m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(&place));
    CM030101_ConversionTable& reference = *place.m_aConversionTable.back();
    reference.m_strFName = QStringLiteral("/bench/reading.txt");
    reference.m_strForm = QStringLiteral("h1形式");
    // The caller's pointer owns the table, while the document only gets a plain pointer to it
    // further down. The caller therefore has to keep it until the last sort is done.
    table = std::make_unique<CM030100_ConvTable>(reference, true);
    for (qsizetype i = 0; i < kPlaces.size(); ++i)
        table->m_aRecords.push_back(std::make_unique<CM030100_ConvTableRecord>(table.get(), kPlaces[i], kReadings[i]));
    // Built from the records, so it has to come after the loop that adds them.
    table->m_strScript = CM030100_ConvTable::BuildScriptText(reference.m_strForm, table->m_aRecords);
    reference.m_pTable = table.get();

    keys.m_aField.push_back(std::make_unique<CM0301_Field>(&keys));
    CM0301_Field& amount = *keys.m_aField.back();
    amount.m_nNum = 2;
    amount.m_strName = QStringLiteral("amount");
    // This key has no conversion table, unlike the place.
    amount.m_nOrder = CM0301_Field::kDescending;
}

// Wall-clock and process CPU time since the last lap; CPU time is steadier on a busy machine.
class CStopwatch {
public:
    struct Lap {
        qint64 wall;
        qint64 cpu;
    };
    CStopwatch() { m_timer.start(); m_cpu = std::clock(); }
    Lap Next()
    {
        // Both clocks are read and reset in one call, so a lap starts where the previous one
        // ended. Multiplying before dividing keeps the milliseconds: 1,234,567 ticks at 1,000,000
        // per second give 1234.
        const std::clock_t now = std::clock();
        const Lap lap{m_timer.restart(), qint64((now - m_cpu) * 1000 / CLOCKS_PER_SEC)};
        m_cpu = now;
        return lap;
    }

private:
    QElapsedTimer m_timer;
    std::clock_t m_cpu;
};

// Compares neighbouring keys by their UTF-16 code units, without any locale. The comparison is
// strict, so two equal neighbours count as wrong order; a table with no or one entry passes.
bool IsAscending(const CE63_SortRecord& sort)
{
    auto units = [](const QString& s) { return std::u16string_view(reinterpret_cast<const char16_t*>(s.constData()), size_t(s.size())); };
    for (size_t i = 1; i < sort.m_aKeyTable.size(); ++i)
        if (!(units(sort.m_aKeyTable[i - 1].key) < units(sort.m_aKeyTable[i].key)))
            return false;
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    const int records = argc > 1 ? std::atoi(argv[1]) : 300000;
    CBenchHome home;
    if (!home.Create())
        return 1;
    CZWTApp& app = home.App();
    app.ResetDocument();
    CKSX& doc = *app.GetDocument();
    std::unique_ptr<CM030100_ConvTable> table;
    Fill(doc, records);
    Configure(doc, table);
    // Collected before the stopwatch starts, so this work is not part of the selection time.
    const CM010101_RecordList input = doc.m_pFileProcess->m_pOrgDB->GetAllRecords();

    CStopwatch watch;
    CE62_SelectRecord select(input);
    select.ExecProc();
    const CStopwatch::Lap selectLap = watch.Next();
    // Works on the result of the selection, so ExecProc of select has to come first. Building the
    // object counts towards the sort lap.
    CE63_SortRecord sort(&select);
    const int result = sort.ExecProc();
    const CStopwatch::Lap sortLap = watch.Next();

    const qint64 kept = qint64(select.m_aSelectRecords.size());
    std::printf("records: %d, kept by row selection: %lld (times: wall, CPU)\n", records, kept);
    std::printf("row selection (2 conditions): %lld ms, %lld ms CPU; %.0f ms CPU per 100,000 records\n", selectLap.wall,
                selectLap.cpu, double(selectLap.cpu) * 100000.0 / std::max(records, 1));
    // The rate is per kept record, not per input record, and the lower limit of 1 avoids a
    // division by zero when nothing was kept.
    std::printf("sort (2 keys, one through a conversion table): %lld ms, %lld ms CPU; %.0f ms CPU per 100,000 records\n",
                sortLap.wall, sortLap.cpu, double(sortLap.cpu) * 100000.0 / double(std::max<qint64>(kept, 1)));

    // The same again, step by step.
    CE63_SortRecord steps(&select);
    // The result is dropped on purpose: this lap holds the printing and the set-up of the second
    // sort, which must not count towards the first step.
    watch.Next();
    steps.SetSortData();
    const CStopwatch::Lap dataLap = watch.Next();
    steps.MakeSortKey();
    const CStopwatch::Lap keyLap = watch.Next();
    // The second argument is the last index, not the count, so it is -1 for an empty list.
    steps.QuickSort(0, int(steps.m_aRecords.size()) - 1);
    const CStopwatch::Lap orderLap = watch.Next();
    std::printf("steps (ms CPU): sort values and conversion %lld, key texts %lld, ordering %lld\n", dataLap.cpu,
                keyLap.cpu, orderLap.cpu);

    const bool ordered = IsAscending(sort);
    std::printf("sorted order %s\n", ordered ? "checked" : "WRONG");
    // Success also needs as many sorted records as were selected, so a sort that loses or doubles
    // some fails even when its keys are in order.
    return result == 0 && ordered && qint64(sort.m_aSortRecords.size()) == kept ? 0 : 1;
}
