#include "engine/E64_ConvertField.h"

#include "core/StringTable.h"
#include "engine/E63_ConvTableProc.h"
#include "engine/E6403_ConversionTable.h"
#include "engine/E64_NewDataRecord.h"
#include "model/M04020201_From.h"
#include "model/M04020202_To.h"
#include "model/M040202_StringSelection.h"
#include "tests/engine/ConvertFieldJob.h"
#include "tests/engine/ScriptCancel.h"
#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

const QString kH1 = QStringLiteral("h1形式");
const QString kStandard = QStringLiteral("標準形式");
const QString kPl = QStringLiteral("pl形式");

std::size_t RowCount(const CE64_ConvertField& step)
{
    return step.m_pNewRecords ? step.m_pNewRecords->GetRowCount() : 0;
}

QStringList Column(const CE64_ConvertField& step, int column)
{
    QStringList values;
    for (std::size_t p = 0; p < RowCount(step); ++p)
        values.append(step.GetNewRecord(p).GetFieldValue(column).toString());
    return values;
}

} // namespace

TEST(ConvertField, ComputesEveryColumnOfEveryRecordInOutputOrder)
{
    CConvertFieldJob job({"A", "B"});
    job.AddRecord({"a1", "b1"});
    job.AddRecord({"", "b2"});
    job.AddRecord({"a3", ""});
    CM0402_NewField* joined = job.AddColumn("joined", {"B", "A"}, "-");
    CConvertFieldJob::SetWords(joined, "<", ">");
    job.AddColumn("numbers", {"!#ＤＢファイル番号", "!#ＤＢレコード番号", "!#ＤＢ最終レコード番号", "!#出力レコード番号",
                              "!#出力最終レコード番号"}, ",");
    CM0402_NewField* looked = job.AddColumn("looked", {"A"});
    job.AddTable(looked, kH1, {{"a", "α"}, {"a1", "①"}});
    job.AddTable(looked, kStandard, {{"α", "alpha"}}); // the second table converts the first one's output
    CConvertFieldJob::SetWords(looked, "[", "]");
    CM0402_NewField* perl = job.AddColumn("perl", {"B"});
    job.AddTable(perl, kPl, {{"$_ = uc $_;", ""}});

    // The run shows the records in another order than the file.
    job.m_run.m_aRecords = {job.m_run.m_aRecords[2], job.m_run.m_aRecords[1], job.m_run.m_aRecords[0]};
    CE64_ConvertField step(&job.m_run);
    ASSERT_EQ(step.ExecProc(), 0);
    ASSERT_EQ(RowCount(step), 3u);
    EXPECT_EQ(Column(step, 0), (QStringList{"<-a3>", "<b2>", "<b1-a1>"}));
    EXPECT_EQ(Column(step, 1), (QStringList{"1,3,3,1,3", "1,2,3,2,3", "1,1,3,3,3"}));
    EXPECT_EQ(Column(step, 2), (QStringList{"[alpha3]", "", "[①]"}));
    EXPECT_EQ(Column(step, 3), (QStringList{"", "B2", "B1"}));
}

// Enough records for the record-by-record steps to be spread over several threads: every value
// lands on its own record.
TEST(ConvertField, ManyRecordsKeepTheirOwnValues)
{
    CConvertFieldJob job({"A"});
    constexpr int kCount = 40000;
    for (int i = 0; i < kCount; ++i)
        job.AddRecord({QString::number(i)});
    CM0402_NewField* column = job.AddColumn("numbered", {"A", "!#出力レコード番号"}, "/");
    CConvertFieldJob::SetWords(column, "<", ">");
    CE64_ConvertField step(&job.m_run);
    ASSERT_EQ(step.ExecProc(), 0);
    ASSERT_EQ(RowCount(step), size_t(kCount));
    const QStringList values = Column(step, 0);
    for (int i = 0; i < kCount; ++i)
        ASSERT_EQ(values[i], QStringLiteral("<%1/%2>").arg(i).arg(i + 1)) << i;
}

// Enough values for the conversion to run in several groups at once, with a value that cannot be
// joined among them: every value still comes back converted on its own record.
TEST(ConvertField, ColumnsConvertInGroupsSideBySide)
{
    CConvertFieldJob job({"A"});
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i)
        job.AddRecord({i == 12345 ? QStringLiteral("cr\rv") : QStringLiteral("v%1").arg(i)});
    CM0402_NewField* perl = job.AddColumn("perl", {"A"});
    job.AddTable(perl, kPl, {{"$_ = uc $_;", ""}});
    CM0402_NewField* lookup = job.AddColumn("lookup", {"A"});
    job.AddTable(lookup, kH1, {{"v", "w"}});
    CM0402_NewField* regex = job.AddColumn("regex", {"A"});
    job.AddTable(regex, kStandard, {{"(\\d)$", "$1!"}});
    CE64_ConvertField step(&job.m_run);
    ASSERT_EQ(step.ExecProc(), 0);
    const QStringList upper = Column(step, 0), looked = Column(step, 1), marked = Column(step, 2);
    ASSERT_EQ(upper.size(), kCount);
    for (int i = 0; i < kCount; ++i) {
        const QString value = i == 12345 ? QStringLiteral("cr\rv") : QStringLiteral("v%1").arg(i);
        ASSERT_EQ(upper[i], value.toUpper()) << i;
        ASSERT_EQ(looked[i], QString(value).replace(u'v', u'w')) << i;
        ASSERT_EQ(marked[i], i == 12345 ? value : value + u'!') << i;
    }
}

// Groups that fail side by side report what a conversion column by column would: the first
// failing column's table, once.
TEST(ConvertField, AFailureInAnyGroupShowsTheFirstColumnsMessageOnce)
{
    CConvertFieldJob job({"A"});
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i)
        job.AddRecord({i == kCount - 1 ? QStringLiteral("boom") : QStringLiteral("v%1").arg(i)});
    CM0402_NewField* first = job.AddColumn("first", {"A"});
    job.AddTable(first, kPl, {{"die \"first table\\n\" if /boom/;", ""}});
    CM0402_NewField* second = job.AddColumn("second", {"A"});
    job.AddTable(second, kPl, {{"die \"second table\\n\";", ""}});
    const qsizetype before = job.m_app.Boxes().ShownTexts().size();
    CE64_ConvertField step(&job.m_run);
    EXPECT_NE(step.ExecProc(), 0);
    EXPECT_EQ(RowCount(step), 0u);
    ASSERT_EQ(job.m_app.Boxes().ShownTexts().size(), before + 1);
    const QString shown = job.m_app.Boxes().ShownTexts().back();
    EXPECT_TRUE(shown.contains("first-1.txt")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("first table")) << shown.toStdString();
}

TEST(ConvertField, SamplesAreProcessedValueByValueAndNumberedByTheirPlace)
{
    CConvertFieldJob job({"A"});
    job.Samples().m_min.AddField("min\rCR");
    job.Samples().m_max.AddField("max");
    job.m_run.m_pSampleMinRecord = &job.Samples().m_min;
    job.m_run.m_pSampleMaxRecord = &job.Samples().m_max;
    CM0402_NewField* column = job.AddColumn("c", {"A", "!#ＤＢレコード番号", "!#出力レコード番号", "!#出力最終レコード番号", "!#ＤＢファイル番号", "!#ＤＢ最終レコード番号"}, "|");
    job.AddTable(column, kStandard, {{"m", "M"}});

    CE64_ConvertField step(&job.m_run); // no working records: samples only
    ASSERT_EQ(step.ExecProc(), 0);
    ASSERT_FALSE(step.GetNewSampleRecord(0).IsNull());
    EXPECT_TRUE(step.GetNewSampleRecord(1).IsNull());
    ASSERT_FALSE(step.GetNewSampleRecord(2).IsNull());
    EXPECT_EQ(RowCount(step), 0u);
    EXPECT_EQ(step.GetNewSampleRecord(0).GetFieldValue(0), u"Min\rCR|1|1|2|1|3");
    EXPECT_EQ(step.GetNewSampleRecord(2).GetFieldValue(0), u"Max|3|2|2|1|3");
}

TEST(ConvertField, ValuesHoldingCarriageReturnsStayOnTheirOwnRecords)
{
    CConvertFieldJob job({"A"});
    const QStringList values = {"x\r\ry", "p\rq", "a\r\nb", "", "tail\r", "\r\r", "plain"};
    for (const QString& value : values)
        job.AddRecord({value});
    CM0402_NewField* perl = job.AddColumn("perl", {"A"});
    job.AddTable(perl, kStandard, {{"a", "A"}, {"x", "X"}});
    CM0402_NewField* lookup = job.AddColumn("lookup", {"A"});
    job.AddTable(lookup, kH1, {{"p", "P"}, {"y", "Y"}});
    job.AddColumn("untouched", {"A"});
    // A table whose replacement holds the joining text itself.
    CM0402_NewField* splitting = job.AddColumn("splitting", {"A"});
    job.AddTable(splitting, kStandard, {{"l", "\\r\\r"}});
    // An in-program table whose row reaches across a separator.
    CM0402_NewField* reaching = job.AddColumn("reaching", {"A"});
    job.AddTable(reaching, kH1, {{"\r\rp", "!"}});
    CM0402_NewField* breaks = job.AddColumn("breaks", {"A"});
    job.AddTable(breaks, kH1, {{"\r\n", "<br>"}, {"\n", "?"}});

    CE64_ConvertField step(&job.m_run);
    ASSERT_EQ(step.ExecProc(), 0);
    EXPECT_EQ(Column(step, 0), (QStringList{"X\r\ry", "p\rq", "A\r\nb", "", "tAil\r", "\r\r", "plAin"}));
    EXPECT_EQ(Column(step, 1), (QStringList{"x\r\rY", "P\rq", "a\r\nb", "", "tail\r", "\r\r", "Plain"}));
    EXPECT_EQ(Column(step, 2), values);
    EXPECT_EQ(Column(step, 3), (QStringList{"x\r\ry", "p\rq", "a\r\nb", "", "tai\r\r\r", "\r\r", "p\r\rain"}));
    EXPECT_EQ(Column(step, 4), values);
    EXPECT_EQ(Column(step, 5), (QStringList{"x\r\ry", "p\rq", "a<br>b", "", "tail\r", "\r\r", "plain"}));
}

TEST(ConvertField, AnUnknownInputColumnStopsTheRunWithMessage278)
{
    CConvertFieldJob job({"A"});
    job.AddRecord({"a"});
    job.AddRecord({"b"});
    job.AddColumn("good", {"A"});
    job.AddColumn("bad", {"A", "Missing"});
    const qsizetype before = job.m_app.Boxes().ShownTexts().size();
    CE64_ConvertField step(&job.m_run);
    EXPECT_NE(step.ExecProc(), 0);
    EXPECT_EQ(RowCount(step), 0u);
    ASSERT_EQ(job.m_app.Boxes().ShownTexts().size(), before + 1); // once, on the first record
    const QString shown = job.m_app.Boxes().ShownTexts().back();
    EXPECT_TRUE(shown.contains("加工列名：bad")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("入力列名：Missing")) << shown.toStdString();
}

TEST(ConvertField, AFailingTableOrBadSelectionFailsTheStepAndLeavesNoRecords)
{
    // A bad selection is shown once, naming the column and the part with its settings.
    const struct {
        const char* what;
        void (*set)(CM040202_StringSelection&);
        const char* setting; // "" for the failing table
    } cases[] = {
        {"table", [](CM040202_StringSelection&) {}, ""},
        {"start mark number 0", [](CM040202_StringSelection& s) { s.m_pFrom->SetFromDialog({1, 0, "("}); }, "開始マーク（先頭から0番目の「(」）"},
        {"empty end mark", [](CM040202_StringSelection& s) { s.m_pTo->SetFromDialog({1, 2, ""}); }, "終了マーク（先頭から2番目の「」）"},
        {"extraction from 0", [](CM040202_StringSelection& s) { s.m_pXtract->SetFromDialog({1, 0, 3}); }, "文字指定抽出（0文字目から3文字抽出）"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (bool sample : {true, false}) {
            CConvertFieldJob job({"A"});
            job.AddRecord({"a"});
            if (sample) {
                job.Samples().m_ave.AddField("s");
                job.m_run.m_pSampleAveRecord = &job.Samples().m_ave;
            }
            CM0402_NewField* column = job.AddColumn("加工", {"A"});
            if (!*c.setting)
                job.AddTable(column, kPl, {{"die \"bad table\\n\";", ""}});
            c.set(*column->m_pStringSelection);
            const qsizetype before = job.m_app.Boxes().ShownTexts().size();
            CE64_ConvertField step(&job.m_run);
            EXPECT_NE(step.ExecProc(), 0);
            EXPECT_TRUE(step.GetNewSampleRecord(1).IsNull());
            EXPECT_EQ(RowCount(step), 0u);
            if (!*c.setting)
                continue;
            ASSERT_EQ(job.m_app.Boxes().ShownTexts().size(), before + 1);
            EXPECT_EQ(job.m_app.Boxes().ShownTexts().back(),
                      CStringTable::Load(1022).replace("XXXX", "加工").replace("YYYY", c.setting));
        }
    }
}

TEST(ConvertField, WithoutProcessedColumnsEveryRecordHasAnEmptyFieldList)
{
    CConvertFieldJob job({"A"});
    job.AddRecord({"a"});
    job.AddRecord({"b"});
    CE64_ConvertField step(&job.m_run);
    ASSERT_EQ(step.ExecProc(), 0);
    ASSERT_EQ(RowCount(step), 2u);
    EXPECT_EQ(step.GetNewRecord(1).GetFieldCount(), 0);
}

TEST(ConvertField, TheColumnSplitKeepsLineBreaksAndDropsStrayCarriageReturns)
{
    EXPECT_EQ(CE64_ConvertField::SplitColumnText("a\r\nb\r\rc\r\r"), (QStringList{"a\r\nb", "c", ""}));
    EXPECT_EQ(CE64_ConvertField::SplitColumnText("x\r\r\ry\r"), (QStringList{"x", "y"}));
    EXPECT_EQ(CE64_ConvertField::SplitColumnText(""), (QStringList{""}));
    EXPECT_TRUE(CE64_ConvertField::IsJoinSafe(u"a\r\nb"));
    EXPECT_FALSE(CE64_ConvertField::IsJoinSafe(u"a\rb"));
    EXPECT_FALSE(CE64_ConvertField::IsJoinSafe(u"a\r"));
}

// A script table sees every record's value in record order in one interpreter, so it may keep
// state: number what it converts, blank a value equal to the one before, read the frame's index
// (the record's place). Whatever the number of records (beyond the groups that convert side by
// side) and of distinct values, and whatever carriage returns the values and results hold.
TEST(ConvertField, AScriptTableSeesEveryRecordInRecordOrder)
{
    const struct {
        const char* what;
        int count;
        std::function<QString(int)> value; // of file record i
    } cases[] = {
        {"a few records", 7, [](int i) { return QString("AABACCA").mid(i, 1); }},
        {"many records, few values", 20000, [](int i) { return QStringLiteral("v%1").arg(i / 3 % 3); }},
        {"many distinct values", 20000, [](int i) { return QStringLiteral("v%1").arg(i); }},
        {"values with carriage returns", 9000, [](int i) {
             return i == 4321 ? QStringLiteral("c\rr") : i == 17 ? QStringLiteral("c\r\rr") : QStringLiteral("v%1").arg(i / 2 % 5);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CConvertFieldJob job({"A"});
        std::vector<CM010101_OrgDBRecord> records;
        for (int i = 0; i < c.count; ++i)
            records.push_back(job.AddRecord({c.value(i)}));
        // The run's order is not the file's.
        job.m_run.m_aRecords.clear();
        for (auto record = records.rbegin(); record != records.rend(); ++record)
            job.m_run.m_aRecords.push_back(*record);
        CM0402_NewField* numbered = job.AddColumn("numbered", {"A"});
        job.AddTable(numbered, kPl, {{"$main::n++; $_ = $main::n . \":\" . $_;", ""}});
        CM0402_NewField* blanked = job.AddColumn("blanked", {"A"});
        job.AddTable(blanked, kH1, {{"zz", "zz"}}); // a lookup before the script changes nothing
        job.AddTable(blanked, kPl, {{"my $v = $_; $_ = '' if defined $main::last && $v eq $main::last; $main::last = $v;", ""}});
        CConvertFieldJob::SetWords(blanked, "<", ">");
        CM0402_NewField* indexed = job.AddColumn("indexed", {"A"});
        job.AddTable(indexed, kPl, {{"$_ = $index . \":\" . $_;", ""}});
        // A result holding "\r\r".
        CM0402_NewField* splitting = job.AddColumn("splitting", {"A"});
        job.AddTable(splitting, kPl, {{"$main::k++; $_ .= \"\\r\\rx\" if $main::k == 2;", ""}});
        CE64_ConvertField step(&job.m_run);
        ASSERT_EQ(step.ExecProc(), 0);
        const QStringList numbers = Column(step, 0), blanks = Column(step, 1), indexes = Column(step, 2),
                          split = Column(step, 3);
        ASSERT_EQ(numbers.size(), c.count);
        QString last;
        for (int p = 0; p < c.count; ++p) {
            const QString value = c.value(c.count - 1 - p);
            ASSERT_EQ(numbers[p], QStringLiteral("%1:%2").arg(p + 1).arg(value)) << p;
            ASSERT_EQ(blanks[p], p > 0 && value == last ? QString() : u'<' + value + u'>') << p; // words skip an empty value
            ASSERT_EQ(indexes[p], QStringLiteral("%1:%2").arg(p).arg(value)) << p;
            ASSERT_EQ(split[p], p == 1 ? value + QStringLiteral("\r\rx") : value) << p;
            last = value;
        }
    }
}

// A table that reads the frame's column sees the records' values in record order, their number
// and the results so far, whatever its form; tables that read none of it are not handed it.
TEST(ConvertField, ATableSeesTheFramesColumnWhenItReadsIt)
{
    CConvertFieldJob job({"A"});
    for (const char* value : {"p", "q", "p", "r"})
        job.AddRecord({QString::fromUtf8(value)});
    job.AddTable(job.AddColumn("ahead", {"A"}), kPl, {{"$_ .= $index == $num - 1 ? '|last' : '|' . $array[$index + 1];", ""}});
    job.AddTable(job.AddColumn("so far", {"A"}), kPl, {{"$_ = length($ret) . ':' . $_;", ""}});
    // A standard table's replacement reads the number of records, not of distinct values.
    job.AddTable(job.AddColumn("count", {"A"}), kStandard, {{"$", "-$num"}});
    // A table that names none of them, beside them in the same run, is handed no column.
    job.AddTable(job.AddColumn("streamed", {"A"}), kPl, {{"$_ .= ':' . scalar(@{'ar' . 'ray'}) . ':' . $index;", ""}});
    CE64_ConvertField step(&job.m_run);
    ASSERT_EQ(step.ExecProc(), 0);
    EXPECT_EQ(Column(step, 0), (QStringList{"p|q", "q|p", "p|r", "r|last"}));
    EXPECT_EQ(Column(step, 1), (QStringList{"0:p", "5:q", "10:p", "16:r"}));
    EXPECT_EQ(Column(step, 2), (QStringList{"p-4", "q-4", "p-4", "r-4"}));
    EXPECT_EQ(Column(step, 3), (QStringList{"p:0:0", "q:0:1", "p:0:2", "r:0:3"}));
}

// A table that writes to its error output for every value and then dies is told in a few lines
// that name the table, the record and its value, and the line of the table.
TEST(ConvertField, AFailingTableIsToldInAFewLinesNamingTheRecord)
{
    CConvertFieldJob job({"A"});
    for (int i = 0; i < 2000; ++i)
        job.AddRecord({QStringLiteral("v%1").arg(i)});
    job.AddTable(job.AddColumn("noisy", {"A"}), kPl,
                 {{"warn 'w' x 10000, \"\\n\";", ""}, {"die \"no price\" if $_ eq 'v1234';", ""}});
    const qsizetype before = job.m_app.Boxes().ShownTexts().size();
    CE64_ConvertField step(&job.m_run);
    EXPECT_NE(step.ExecProc(), 0);
    ASSERT_EQ(job.m_app.Boxes().ShownTexts().size(), before + 1);
    const QString shown = job.m_app.Boxes().ShownTexts().back();
    EXPECT_LT(shown.size(), 2500) << shown.left(500).toStdString();
    EXPECT_LE(shown.count(u'\n'), 16) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("/tables/noisy-1.txt"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("ＤＢファイル番号：1　ＤＢレコード番号：1235\r\n値：「v1234」"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("no price at noisy-1.txt line 2."))) << shown.right(200).toStdString();
}

// A table that skips a value with next gives that value no result: the message (9818, the
// table's own failure) names the record, the line of the next in the table file and what to write
// instead, handed the column or not.
TEST(ConvertField, ATableThatSkipsAValueIsToldTheRecordAndTheLine)
{
    for (const char* first : {"# values one by one", "# $num values"}) {
        SCOPED_TRACE(first);
        CConvertFieldJob job({"A"});
        for (int i = 0; i < 6; ++i)
            job.AddRecord({QStringLiteral("v%1").arg(i)});
        job.AddTable(job.AddColumn("skip", {"A"}), kPl, {{first, ""}, {"next if $_ eq 'v3';", ""}, {"$_ .= '!';", ""}});
        const qsizetype before = job.m_app.Boxes().ShownTexts().size();
        CE64_ConvertField step(&job.m_run);
        EXPECT_NE(step.ExecProc(), 0);
        ASSERT_EQ(job.m_app.Boxes().ShownTexts().size(), before + 1);
        const QString shown = job.m_app.Boxes().ShownTexts().back();
        EXPECT_TRUE(shown.startsWith(CStringTable::Load(9818).section("\r\n", 0, 0))) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("ＤＢファイル番号：1　ＤＢレコード番号：4\r\n値：「v3」\r\n"
                                                  "スクリプトが next でこの値を飛ばしたため、この値の結果がありません（skip-1.txt の 2 行目）。")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("next の代わりに return と書いてください"))) << shown.toStdString();
    }
}

// The time limit is on the time without a result: a column whose values each convert quickly
// passes however long it takes; a value that does not end fails the column naming its record.
TEST(ConvertField, AColumnThatKeepsConvertingNeverRunsOutOfTime)
{
    const int saved = CE63_ConvTableProc::GetScriptTimeLimit();
    CE63_ConvTableProc::SetScriptTimeLimit(2000);
    for (bool hangs : {false, true}) {
        SCOPED_TRACE(hangs ? "a value hangs" : "every value is quick");
        CConvertFieldJob job({"A"});
        for (int i = 0; i < 30; ++i)
            job.AddRecord({QStringLiteral("v%1").arg(i)});
        job.AddTable(job.AddColumn("slow", {"A"}), kPl,
                     {{hangs ? "sleep 300 if $_ eq 'v4';" : "select(undef, undef, undef, 0.1);", ""}, {"$_ .= '!';", ""}});
        QElapsedTimer clock;
        clock.start();
        CE64_ConvertField step(&job.m_run);
        const int rc = step.ExecProc();
        if (!hangs) {
            EXPECT_EQ(rc, 0);
            EXPECT_GT(clock.elapsed(), 2500);
            EXPECT_EQ(Column(step, 0).value(29), QStringLiteral("v29!"));
            continue;
        }
        EXPECT_NE(rc, 0);
        EXPECT_LT(clock.elapsed(), 20000);
        const QString shown = job.m_app.Boxes().ShownTexts().back();
        EXPECT_TRUE(shown.contains(QStringLiteral("ＤＢレコード番号：5\r\n値：「v4」\r\n値の変換が 2 秒のあいだ結果を返しませんでした。")))
            << shown.toStdString();
    }
    CE63_ConvTableProc::SetScriptTimeLimit(saved);
}

// Every carriage return a table's script returns is the record's: the whole column's call and
// the call on one value (what a test of the column makes) give each value the same result.
TEST(ConvertField, APerlTablesResultIsExactlyWhatItsScriptReturned)
{
    const QStringList values = {"一行目￥ｎ二行目", "a\rb", "c\r\nd", "e\r\rf", "\r", "", "g\n\nh￥ｎ", "末尾\r\r"};
    const struct {
        const QString& form;
        std::vector<std::pair<QString, QString>> rows;
        std::function<QString(QString)> expected;
    } tables[] = {
        {kPl, {{"s/￥ｎ/\\r/g;", ""}}, [](QString v) { return v.replace(QStringLiteral("￥ｎ"), QStringLiteral("\r")); }},
        {kPl, {{"s/\\n/\\r/g;", ""}}, [](QString v) { return v.replace(u'\n', u'\r'); }},
        {kPl, {{"$_ .= \"\\r\";", ""}}, [](QString v) { return v + u'\r'; }},
        {kStandard, {{"\\r", "\\r\\r"}}, [](QString v) { return v.replace(QStringLiteral("\r"), QStringLiteral("\r\r")); }},
    };
    CConvertFieldJob job({"A"});
    for (const QString& value : values)
        job.AddRecord({value});
    for (const auto& table : tables)
        job.AddTable(job.AddColumn(QStringLiteral("c%1").arg(&table - tables), {"A"}), table.form, table.rows);
    CE64_ConvertField step(&job.m_run);
    ASSERT_EQ(step.ExecProc(), 0);
    for (const auto& table : tables) {
        const int column = int(&table - tables);
        SCOPED_TRACE(column);
        const QStringList converted = Column(step, column);
        const CM040203_ConversionTable* element = job.m_pDoc->m_pTextProcess->GetNewField(column)->m_pConversionTable.get();
        for (qsizetype p = 0; p < values.size(); ++p) {
            EXPECT_EQ(converted.value(p), table.expected(values[p])) << p;
            CE6403_ConversionTable one(values[p], element);
            ASSERT_EQ(one.ExecProc(), 0);
            EXPECT_EQ(one.GetValue(), table.expected(values[p])) << p;
        }
    }
}

// Equal results of a script table are kept once, even where most of the results differ: 20,000
// records, 12,000 distinct results, the repeats in the later records.
TEST(ConvertField, AScriptTablesEqualResultsAreKeptOnce)
{
    CConvertFieldJob job({"A"});
    constexpr int kCount = 20000;
    for (int i = 0; i < kCount; ++i)
        job.AddRecord({QString::number(i)});
    CM0402_NewField* column = job.AddColumn("加工", {"A"});
    job.AddTable(column, kPl, {{"$_ = 'r' . ($_ % 12000);", ""}});
    CE64_ConvertField step(&job.m_run);
    ASSERT_EQ(step.ExecProc(), 0);
    const QStringList results = Column(step, 0);
    ASSERT_EQ(results.size(), kCount);
    for (int p = 0; p < kCount; ++p)
        ASSERT_EQ(results[p], QStringLiteral("r%1").arg(p % 12000)) << p;
    EXPECT_EQ(step.m_pNewRecords->GetValueCount(0), 12000u);
}

// A cancel while a script table of a processed column runs beside other columns' conversions
// ends the step at once as a cancel: no message, no process left.
TEST(ConvertField, ACancelWhileAScriptTableRunsEndsTheStepAtOnce)
{
    CConvertFieldJob job({"A"});
    auto owned = std::make_unique<CCancelOnceStarted>();
    CCancelOnceStarted& services = *owned;
    job.m_app.SetServices(std::move(owned));
    for (int i = 0; i < 10000; ++i)
        job.AddRecord({QStringLiteral("v%1").arg(i)});
    CM0402_NewField* looping = job.AddColumn("looping", {"A"});
    job.AddTable(looping, kPl, {{services.LoopingLine(), ""}});
    CM0402_NewField* plain = job.AddColumn("plain", {"A"});
    job.AddTable(plain, kStandard, {{"v", "w"}});
    job.m_app.ShowProgress(QStringLiteral("一括実行"), QStringLiteral("一括処理を実行しています..."), 0, 5, 1);
    const int saved = CE63_ConvTableProc::GetScriptTimeLimit();
    CE63_ConvTableProc::SetScriptTimeLimit(60000);
    QElapsedTimer clock;
    clock.start();
    CE64_ConvertField step(&job.m_run);
    EXPECT_EQ(step.ExecProc(), 0);
    CE63_ConvTableProc::SetScriptTimeLimit(saved);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(job.m_app.IsProgressCancelled());
    EXPECT_TRUE(services.ShownTexts().isEmpty());
    ASSERT_GT(services.ScriptProcess(), 0);
    EXPECT_TRUE(ProcessBecomesGone(services.ScriptProcess()));
}
