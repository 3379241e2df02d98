#include "prepare/E22_TestAllField.h"

#include "core/StringTable.h"
#include "model/M0101_OrgDB.h"
#include "model/M040201_InField.h"
#include "model/M04020201_From.h"
#include "model/M04020203_Xtract.h"
#include "model/M040202_StringSelection.h"
#include "prepare/E21_TestOneField.h"
#include "tests/engine/ConvertFieldJob.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// Two input files (30 + 20 records would do; three + two show the order) and three processed
// columns: a compound of two inputs, a table, and one whose input has left the field format.
class CTestAllJob : public CConvertFieldJob {
public:
    CTestAllJob() : CConvertFieldJob({"A", "B"})
    {
        AddRecord({"a1", "b1"});
        AddRecord({"a2"}); // shorter than column B
        auto second = std::make_unique<CM010101_Order>(m_pDoc->m_pFileProcess->m_pOrgDB.get());
        second->m_nNum = 2;
        second->AddRecord({"a3", "b3"});
        OrgDB().m_aOrder.push_back(std::move(m_pFile));
        OrgDB().m_aOrder.push_back(std::move(second));
        CM0402_NewField* both = AddColumn("both", {"B", "A"}, "+");
        SetWords(both, "<", ">");
        CM0402_NewField* looked = AddColumn("looked", {"A"});
        AddTable(looked, QStringLiteral("h1形式"), {{"a", "α"}});
        SetSamples();
    }
    CM0101_OrgDB& OrgDB() { return *m_pDoc->m_pFileProcess->m_pOrgDB; }
    void SetSamples()
    {
        for (auto [record, suffix] : {std::pair{&Samples().m_minRecord, "min"}, std::pair{&Samples().m_aveRecord, "ave"},
                                      std::pair{&Samples().m_maxRecord, "max"}}) {
            record->Clear();
            record->AddField("A", QStringLiteral("a-") + suffix);
            record->AddField("B", QStringLiteral("b-") + suffix);
        }
    }
};

} // namespace

TEST(E21_TestOneField, RunsTheDialogsSettingsAndKeepsTheResultOnlyOnSuccess)
{
    CNewFieldDialogValues values;
    values.delimiter2join = "/";
    values.wDelimiter = 1; // also before an empty value
    values.words.prefix.word = "[";
    values.words.suffix.word = "]";
    CE21_TestOneField test({"x", "", "z"}, &values);
    ASSERT_EQ(test.ExecProc(), 0);
    EXPECT_EQ(test.GetResult(), "[x//z]");

    CE21_TestOneField none({"x"}, nullptr);
    EXPECT_EQ(none.ExecProc(), 1);
    EXPECT_TRUE(none.GetResult().isEmpty());
}

TEST(E22_TestAllField, SampleKindsTakeMinimumAverageAndMaximumAndRecordTheFirstInput)
{
    for (auto [kind, first, both] : {std::tuple{0, "b-min", "<b-min+a-min>"}, std::tuple{1, "b-ave", "<b-ave+a-ave>"},
                                     std::tuple{2, "b-max", "<b-max+a-max>"}}) {
        CTestAllJob job;
        CE22_TestAllField test(*job.m_pDoc);
        ASSERT_EQ(test.ExecProc_SampleDB(kind), 0) << kind;
        ASSERT_EQ(test.GetCount(), 2);
        EXPECT_EQ(test.GetInputData(0), first);
        EXPECT_EQ(test.GetOutputData(0), both);
        EXPECT_TRUE(test.GetOutputData(1).startsWith(QStringLiteral("α-"))) << test.GetOutputData(1).toStdString();
    }
    CTestAllJob job;
    CE22_TestAllField outside(*job.m_pDoc);
    EXPECT_EQ(outside.ExecProc_SampleDB(3), 0);
    EXPECT_EQ(outside.GetCount(), 0);
    EXPECT_TRUE(outside.GetInputData(0).isEmpty()); // never reads past the kept list
}

TEST(E22_TestAllField, OriginalRecordsCountOverEveryFileAndOutsideNumbersReadNothing)
{
    CTestAllJob job;
    CE22_TestAllField last(*job.m_pDoc);
    ASSERT_EQ(last.GetRecordCount(), 3);
    ASSERT_EQ(last.ExecProc_OrgDB(3), 0); // the last record of the last file
    EXPECT_EQ(last.GetOutputData(0), "<b3+a3>");
    EXPECT_EQ(last.GetOutputData(1), "α3");

    CE22_TestAllField shorter(*job.m_pDoc);
    ASSERT_EQ(shorter.ExecProc_OrgDB(2), 0);
    EXPECT_EQ(shorter.GetInputData(0), "");
    EXPECT_EQ(shorter.GetOutputData(0), "<+a2>");

    for (int number : {0, -1, 4}) {
        CE22_TestAllField outside(*job.m_pDoc);
        EXPECT_EQ(outside.ExecProc_OrgDB(number), 1) << number;
        EXPECT_EQ(outside.GetCount(), 0);
    }
}

// A column the test cannot run stops it there, keeping the earlier results, with the message a
// run gives for it: a missing input column, or text extraction settings only a hand-edited style
// sheet has.
TEST(E22_TestAllField, AColumnThatCannotRunFailsThereNamedAsARunNamesIt)
{
    const struct {
        const char* what;
        std::function<void(CM0402_NewField&)> spoil;
        QString message;
    } cases[] = {
        {"a missing input column", [](CM0402_NewField& f) { f.m_aInField[0]->m_strName = "C"; },
         CStringTable::Load(278).replace("XXXX", "gone").replace("YYYY", "C")},
        {"a start mark without a mark",
         [](CM0402_NewField& f) { f.m_pStringSelection->m_pFrom->SetFromDialog({1, 2, QString()}); },
         CStringTable::Load(1022).replace("XXXX", "gone").replace("YYYY", "開始マーク（先頭から2番目の「」）")},
        {"an extraction from character 0",
         [](CM0402_NewField& f) {
             f.m_pStringSelection->m_pXtract->m_nFlag = 1;
             f.m_pStringSelection->m_pXtract->m_nFrom = 0;
             f.m_pStringSelection->m_pXtract->m_nTo = 3;
         },
         CStringTable::Load(1022).replace("XXXX", "gone").replace("YYYY", "文字指定抽出（0文字目から3文字抽出）")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CTestAllJob job;
        c.spoil(*job.AddColumn("gone", {"A"}));
        job.AddColumn("after", {"A"});
        for (const bool sampleDB : {false, true}) {
            const qsizetype shown = job.m_app.Boxes().ShownTexts().size();
            CE22_TestAllField test(*job.m_pDoc);
            EXPECT_EQ(sampleDB ? test.ExecProc_SampleDB(1) : test.ExecProc_OrgDB(1), 1);
            EXPECT_EQ(test.GetCount(), 2);
            EXPECT_EQ(job.m_app.Boxes().ShownTexts().mid(shown), QStringList{c.message});
        }
    }
}

TEST(E22_TestAllField, EdgeColumnsAndDatabases)
{
    {   // a column without input columns runs on no values and records "" as its input
        CTestAllJob job;
        CM0402_NewField* fixed = job.AddColumn("fixed", {});
        CConvertFieldJob::SetWords(fixed, "P", "S");
        fixed->m_pAdditionalWord->m_pPrefix->m_nIfEmpty = 1;
        fixed->m_pAdditionalWord->m_pSuffix->m_nIfEmpty = 1;
        CE22_TestAllField test(*job.m_pDoc);
        ASSERT_EQ(test.ExecProc_OrgDB(1), 0);
        EXPECT_EQ(test.GetInputData(2), "");
        EXPECT_EQ(test.GetOutputData(2), "PS");
    }
    {   // no processed column: nothing kept, success once the samples pass their check
        CConvertFieldJob job({"A"});
        CE22_TestAllField test(*job.m_pDoc);
        EXPECT_EQ(test.ExecProc_SampleDB(1), 1); // no sample records: the check fails
        job.Samples().m_aveRecord.AddField("A", "x");
        job.Samples().m_minRecord.AddField("A", "x");
        job.Samples().m_maxRecord.AddField("A", "x");
        CE22_TestAllField again(*job.m_pDoc);
        EXPECT_EQ(again.ExecProc_SampleDB(1), 0);
        EXPECT_EQ(again.GetCount(), 0);
    }
    {   // a Perl table that dies stops the test at its column
        CTestAllJob job;
        CM0402_NewField* perl = job.AddColumn("perl", {"A"});
        job.AddTable(perl, QStringLiteral("pl形式"), {{"die 'broken';", ""}});
        CE22_TestAllField test(*job.m_pDoc);
        EXPECT_EQ(test.ExecProc_OrgDB(1), 1);
        EXPECT_EQ(test.GetCount(), 2);
    }
}

TEST(E22_TestAllField, RecordNumberInputsTakeTheNumbersARunGives)
{
    CTestAllJob job;
    job.AddColumn("numbers", {"A", "!#ＤＢファイル番号", "!#ＤＢレコード番号", "!#ＤＢ最終レコード番号",
                              "!#出力レコード番号", "!#出力最終レコード番号"}, ",");
    CE22_TestAllField record(*job.m_pDoc);
    ASSERT_EQ(record.ExecProc_OrgDB(3), 0); // record 1 of file 2, the third over all files
    ASSERT_EQ(record.GetCount(), 3);
    EXPECT_EQ(record.GetOutputData(2), "a3,2,1,1,3,3");

    CE22_TestAllField sample(*job.m_pDoc);
    ASSERT_EQ(sample.ExecProc_SampleDB(1), 0);
    EXPECT_EQ(sample.GetOutputData(2), "a-ave,1,2,3,2,3");
}
