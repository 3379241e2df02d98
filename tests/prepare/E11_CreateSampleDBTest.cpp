#include "prepare/E11_CreateSampleDB.h"
#include "prepare/E11_UseRecord.h"
#include "tests/model/ModelTestApp.h"
#include "tests/prepare/SampleJob.h"
#include "tests/support/SpreadsheetRows.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace samplejob;

namespace {
class E11_CreateSampleDB : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.ResetDocument();
        doc = app.GetDocument();
        doc->m_pInitial->m_FrequencyTable.SetValue(TablePath());
    }
    QString TablePath() const { return app.Folder() + "work/字数分布表.tsv"; }
    CM0103_SampleDB& SampleDB() { return *doc->m_pFileProcess->m_pSampleDB; }
    // One used column over one file; gives minimum, average, maximum.
    QStringList Choose(const QStringList& values, short ave, short inField = 0)
    {
        app.ResetDocument();
        doc = app.GetDocument();
        doc->m_pInitial->m_FrequencyTable.SetValue(TablePath());
        doc->m_pFileProcess->m_pAve->m_value = ave;
        doc->m_pFileProcess->m_pInField->m_value = inField;
        AddColumn(*doc, "c");
        AddFile(*doc, Column(values));
        CE11_CreateSampleDB run;
        EXPECT_EQ(run.ExecProc(), 0);
        return {run.GetMinValues().value(0), run.GetAveValues().value(0), run.GetMaxValues().value(0)};
    }

    CModelTestApp app;
    CKSX* doc = nullptr;
    void MakeFolder() { QDir().mkpath(app.Folder() + "work"); }
};
} // namespace

TEST_F(E11_CreateSampleDB, WorkedExampleGivesTheTableAndTheSampleRecords)
{
    MakeFolder();
    AddColumn(*doc, "品名");
    AddFile(*doc, Column({"AB", "C", "DE"}));
    for (short ave : {0, 1, 2}) {
        doc->m_pFileProcess->m_pAve->m_value = ave;
        CE11_CreateSampleDB run;
        ASSERT_EQ(run.ExecProc(), 0);
        EXPECT_EQ(Fields(SampleDB().m_minRecord), QStringList{"品名=C"});
        EXPECT_EQ(Fields(SampleDB().m_aveRecord), QStringList{ave == 0 ? "品名=C" : "品名=AB"}) << ave;
        EXPECT_EQ(Fields(SampleDB().m_maxRecord), QStringList{"品名=AB"});
    }
    EXPECT_EQ(ReadText(TablePath()),
              "1\t★★ KSXで使用するフィールド番号と名称 ★★\r\n"
              "2\tフィールド番号\t-\tフィールド名\r\n"
              "3\t1\t-\t品名\r\n"
              "4\t★★ フィールド別字数分布表 ★★\r\n"
              "5\tフィールド番号\t字数\tレコード数\t先頭データ\t全レコード番号の集計\r\n"
              "6\t1\t1\t1\tC\t2\r\n"
              "7\t1\t2\t2\tAB\t1,3\r\n");
}

TEST_F(E11_CreateSampleDB, AverageKindsAndTheirTies)
{
    MakeFolder();
    const struct {
        QStringList values;
        short ave;
        QString expected; // the average
    } cases[] = {
        {{"a", "abcd"}, 0, "a"},               // med: target 2, count 1 is nearer than 4
        {{"a", "ab", "abc"}, 0, "ab"},         // med: target 2
        {{"abc", "ab"}, 1, "ab"},              // ave 2.5: equally near, the smaller count wins
        {{"a", "a", "abcd"}, 1, "a"},          // ave 2.0: count 1 (distance 1) beats 4 (distance 2)
        {{"a", "b", "abc", "xyz"}, 2, "a"},    // mode: two records each, the smaller count wins
        {{"a", "abc", "xyz"}, 2, "abc"},       // mode: the group with the most records
        {{"q", "r", "abc"}, 1, "q"},           // the first value of a group is the earliest record's
        {{"a", "abcde", "abcde"}, 9, "abcde"}, // any other stored kind reads as mode
    };
    for (const auto& c : cases)
        EXPECT_EQ(Choose(c.values, c.ave).value(1), c.expected) << c.values.join(',').toStdString() << " kind " << c.ave;
}

TEST_F(E11_CreateSampleDB, EmptyValuesAreIgnoredOrFormTheZeroGroup)
{
    MakeFolder();
    EXPECT_EQ(Choose({"", "ab", "", "c"}, 1, 0), QStringList({"c", "c", "ab"})); // mean 1.5: a tie
    EXPECT_EQ(Choose({"", "ab", "", "c"}, 1, 1), QStringList({"", "c", "ab"})); // mean 0.75: count 1
    // A column of empty values: no group, no row, "" everywhere.
    EXPECT_EQ(Choose({"", ""}, 1, 0), QStringList({"", "", ""}));
    EXPECT_EQ(ReadLines(TablePath()).size(), 5);
    // Records shorter than the column read as empty values.
    app.ResetDocument();
    doc = app.GetDocument();
    doc->m_pInitial->m_FrequencyTable.SetValue(TablePath());
    AddColumn(*doc, "a");
    AddColumn(*doc, "b");
    AddFile(*doc, {{"x", "long"}, {"y"}, {}});
    CE11_CreateSampleDB run;
    ASSERT_EQ(run.ExecProc(), 0);
    EXPECT_EQ(Fields(SampleDB().m_minRecord), QStringList({"a=x", "b=long"}));
    EXPECT_EQ(ReadLines(TablePath()).mid(6), QStringList({"7\t1\t1\t2\tx\t1,2", "8\t2\t4\t1\tlong\t1"}));
}

TEST_F(E11_CreateSampleDB, UnusedColumnsLabelsOfFurtherFilesAndTagCounting)
{
    MakeFolder();
    AddColumn(*doc, "used", 1);
    AddColumn(*doc, "unused", 0);
    AddFile(*doc, {{"a<b>", "x"}, {"<b>", "yy"}, {"abc", "x"}});
    AddFile(*doc, {{"zz", "yy"}, {"<i>q", "x"}});
    CE11_CreateSampleDB run;
    ASSERT_EQ(run.ExecProc(), 0);
    EXPECT_EQ(ReadLines(TablePath()),
              QStringList({"1\t★★ KSXで使用するフィールド番号と名称 ★★", "2\tフィールド番号\t-\tフィールド名",
                           "3\t1\t-\tused", "4\t★★ フィールド別字数分布表 ★★",
                           "5\tフィールド番号\t字数\tレコード数\t先頭データ\t全レコード番号の集計",
                           "6\t1\t1\t1\t<b>\t2", "7\t1\t2\t3\ta<b>\t1,1/2,2/2", "8\t1\t3\t1\tabc\t3",
                           "9\t2\t1\t3\tx\t1,3,2/2", "10\t2\t2\t2\tyy\t2,1/2"}));
    EXPECT_EQ(Fields(SampleDB().m_maxRecord), QStringList({"used=abc", "unused="}));
    // The labels are those of the record choice.
    EXPECT_EQ(CE11_UseRecord::GetRecordLabel(doc->m_pFileProcess->m_pOrgDB.get(), 4), "2/2");

    // Without tags counted, a value made only of tags is empty.
    app.GetINI()->SetNumber(CZWTINI::kWordCountCommandInclude, 0);
    CE11_CreateSampleDB again;
    ASSERT_EQ(again.ExecProc(), 0);
    app.GetINI()->SetNumber(CZWTINI::kWordCountCommandInclude, 1);
    EXPECT_EQ(ReadLines(TablePath()).mid(5, 3),
              QStringList({"6\t1\t1\t2\ta<b>\t1,2/2", "7\t1\t2\t1\tzz\t1/2", "8\t1\t3\t1\tabc\t3"}));
    EXPECT_EQ(Fields(SampleDB().m_minRecord), QStringList({"used=a<b>", "unused="}));
}

TEST_F(E11_CreateSampleDB, NoColumnsGiveTheFieldListOnlyAndEmptyRecords)
{
    MakeFolder();
    SampleDB().m_minRecord.AddField("old", "v");
    AddFile(*doc, {{"a"}});
    CE11_CreateSampleDB run;
    ASSERT_EQ(run.ExecProc(), 0);
    EXPECT_EQ(ReadLines(TablePath()), QStringList({"1\t★★ KSXで使用するフィールド番号と名称 ★★", "2\tフィールド番号\t-\tフィールド名"}));
    EXPECT_EQ(SampleDB().m_minRecord.GetFieldCount(), 0);
}

TEST_F(E11_CreateSampleDB, TabsAndLineBreaksStayInTheirRowButNotInTheRecords)
{
    MakeFolder();
    doc->m_pFileProcess->m_pExcel->m_value = QStringLiteral("￥ｎ");
    AddColumn(*doc, "c\nn");
    AddFile(*doc, Column({"a\tb\r\nc\rd\ne"}));
    CE11_CreateSampleDB run;
    ASSERT_EQ(run.ExecProc(), 0);
    const QString text = ReadText(TablePath());
    EXPECT_EQ(SpreadsheetRows(text, false).size(), 6) << text.toStdString(); // the name and the value stay in their rows
    EXPECT_EQ(ReadLines(TablePath()).value(2), "3\t1\t-\tc￥ｎn");
    // Counted as the user sees it: CR LF is one character, a lone CR or LF one each.
    EXPECT_EQ(ReadLines(TablePath()).value(5), "6\t1\t9\t1\ta b￥ｎc￥ｎd￥ｎe\t1");
    EXPECT_EQ(Fields(SampleDB().m_minRecord), QStringList({"c\nn=a\tb\r\nc\rd\ne"}));
}

TEST_F(E11_CreateSampleDB, AWriteFailureKeepsTheRecordsAndLeavesNoFile)
{
    AddColumn(*doc, "c");
    QStringList values;
    for (int i = 0; i < 200; ++i)
        values << QString(i % 17 + 1, u'x');
    AddFile(*doc, Column(values));
    SampleDB().m_minRecord.AddField("c", "old");

    // No folder for the table.
    CE11_CreateSampleDB missing;
    EXPECT_EQ(missing.ExecProc(), 1);
    EXPECT_EQ(Fields(SampleDB().m_minRecord), QStringList({"c=old"}));

    // Files may not grow beyond 1 KiB: the table fails half way.
    MakeFolder();
    CE11_CreateSampleDB run;
    EXPECT_EQ(RunWithFileSizeLimit(1024, [&] { return run.ExecProc(); }), 1);
    EXPECT_EQ(Fields(SampleDB().m_minRecord), QStringList({"c=old"}));
    EXPECT_TRUE(QDir(app.Folder() + "work").entryList(QDir::Files).isEmpty());
}
