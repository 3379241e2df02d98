/*
 * Checks which input records a selection run keeps, in what order, and with which numbers. The
 * fixture builds a two-file document and a flat list of its records; each test puts conditions
 * into that document's record selection and then runs CE62_SelectRecord over a list. The
 * conditions are not constructor arguments, so they are set in the document before ExecProc.
 * Results are read back as one string of "v" values, and as file number, record number and last
 * record number of a kept record.
 */
#include "engine/E60_Execution.h"
#include "engine/E62_SelectRecord.h"
#include "model/M02_RecordSelection.h"
#include "tests/engine/CheckIfTestSupport.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

// Two input files of 3 and 2 records; column "v" holds a, b, c / d, e and "n" 1 .. 5.
class SelectRecordTest : public ::testing::Test {
protected:
    SelectRecordTest() : m_doc({QStringLiteral("v"), QStringLiteral("n")})
    {
        m_doc.AddFile({{QStringLiteral("a"), QStringLiteral("1")},
                       {QStringLiteral("b"), QStringLiteral("2")},
                       {QStringLiteral("c"), QStringLiteral("3")}});
        m_doc.AddFile({{QStringLiteral("d"), QStringLiteral("4")}, {QStringLiteral("e"), QStringLiteral("5")}});
        // Taken after both files are added, so indexes 0 to 2 are a, b, c and 3 and 4 are d, e.
        m_records = m_doc.AllRecords();
    }

    CM02_RecordSelection& Selection() { return *m_doc.m_pDoc->m_pRecordSelection; }
    void AddCondition(const QString& name, const QString& object1, const QString& label, const QString& value,
                      const QString& op)
    {
        Selection().AddField(name, object1, label, value, op);
    }
    // Switches the conditions present now to "or". SetFromView replaces the whole condition list,
    // so the fields are copied into the view first; an empty view would drop them.
    void SetOr()
    {
        CM02_RecordSelection::ViewValues view;
        view.m_nLogicalOperator = 1;
        for (int i = 0; i < Selection().GetFieldCount(); ++i)
            view.m_aFields.push_back(std::make_unique<CM0201_Field>(nullptr, *Selection().GetField(i), true));
        Selection().SetFromView(view);
    }
    // The "v" values of the selected records.
    static QString Values(const CE62_SelectRecord& select)
    {
        QString out;
        for (const CM010101_OrgDBRecord record : select.m_aSelectRecords)
            out += record.GetValue(0);
        return out;
    }
    // The index counts kept records, not input records: once a and e are dropped, index 2 is d.
    static QString Numbers(const CE62_SelectRecord& select, int i)
    {
        return select.GetDBFileNo(i) + u'/' + select.GetDBRecNo(i) + u'/' + select.GetDBEndRecNo(i);
    }

    CConditionTestDocument m_doc;
    CM010101_RecordList m_records;
};

TEST_F(SelectRecordTest, WithoutConditionsEveryRecordIsKeptAndNumberedPerFile)
{
    CE62_SelectRecord select(m_records);
    EXPECT_EQ(select.ExecProc(), 0);
    EXPECT_EQ(Values(select), QStringLiteral("abcde"));
    // An assertion that ends the test, because the lines below index into the numbers.
    ASSERT_EQ(select.GetNumberCount(), 5);
    EXPECT_EQ(Numbers(select, 0), QStringLiteral("1/1/3"));
    EXPECT_EQ(Numbers(select, 2), QStringLiteral("1/3/3"));
    EXPECT_EQ(Numbers(select, 3), QStringLiteral("2/1/2"));
    EXPECT_EQ(Numbers(select, 4), QStringLiteral("2/2/2"));
}

TEST_F(SelectRecordTest, EmptyInputSelectsNothing)
{
    // With a condition present, the empty result does not rest on the path without conditions.
    AddCondition(QStringLiteral("v"), QStringLiteral("のデータが"), QStringLiteral("【存在】"), QString(), QStringLiteral("する"));
    CE62_SelectRecord select(CE62_SelectRecord::RecordList{});
    EXPECT_EQ(select.ExecProc(), 0);
    EXPECT_TRUE(select.m_aSelectRecords.empty());
    EXPECT_EQ(select.GetNumberCount(), 0);
}

TEST_F(SelectRecordTest, AndAndOrKeepTheNumbersOfTheKeptRecords)
{
    AddCondition(QStringLiteral("n"), QStringLiteral("の数字が"), QStringLiteral("【特定数値】"), QStringLiteral("2"),
                 QStringLiteral("以上"));
    AddCondition(QStringLiteral("v"), QStringLiteral("のデータが"), QStringLiteral("【特定文字列】"), QStringLiteral("e"),
                 QStringLiteral("と異なる"));
    {
        CE62_SelectRecord select(m_records);
        EXPECT_EQ(select.ExecProc(), 0);
        EXPECT_EQ(Values(select), QStringLiteral("bcd"));
        // d keeps 2/1/2 although e is dropped: the last record number still counts its file's
        // input records.
        EXPECT_EQ(Numbers(select, 2), QStringLiteral("2/1/2"));
    }
    // Or: every record passes one of the conditions here.
    SetOr();
    // No record meets this one, since each "v" has text. Joined by "and" it would empty the
    // result; under "or", a still passes by differing from e, and e by 5 being at least 2.
    AddCondition(QStringLiteral("v"), QStringLiteral("のデータが"), QStringLiteral("【存在】"), QString(), QStringLiteral("しない"));
    {
        CE62_SelectRecord select(m_records);
        EXPECT_EQ(select.ExecProc(), 0);
        EXPECT_EQ(Values(select), QStringLiteral("abcde"));
    }
    // Empties the condition list but leaves the operator at "or", so a passes with 1 below 2 and e
    // with 5 equal to 5.
    Selection().SetFromView({1, {}});
    AddCondition(QStringLiteral("n"), QStringLiteral("の数字が"), QStringLiteral("【特定数値】"), QStringLiteral("5"),
                 QStringLiteral("と等しい"));
    AddCondition(QStringLiteral("n"), QStringLiteral("の数字が"), QStringLiteral("【特定数値】"), QStringLiteral("2"),
                 QStringLiteral("より小さい"));
    CE62_SelectRecord select(m_records);
    EXPECT_EQ(select.ExecProc(), 0);
    EXPECT_EQ(Values(select), QStringLiteral("ae"));
    EXPECT_EQ(Numbers(select, 1), QStringLiteral("2/2/2"));
}

TEST_F(SelectRecordTest, NeighboursAreTheInputListsAlsoWhenDropped)
{
    // a has no previous record, c fails its number, a its record number: b, d and e are kept.
    AddCondition(QStringLiteral("v"), QStringLiteral("のデータが"), QStringLiteral("【前レコードの文字】"), QString(),
                 QStringLiteral("と異なる"));
    AddCondition(QStringLiteral("n"), QStringLiteral("の数字が"), QStringLiteral("【特定数値】"), QStringLiteral("3"),
                 QStringLiteral("と異なる"));
    // In a condition this number runs through the whole input list: d is at position 4 and passes,
    // though it is record 1 of its file.
    AddCondition(QStringLiteral("#ＤＢレコード番号"), QStringLiteral("の数字が"), QStringLiteral("【特定数値】"),
                 QStringLiteral("1"), QStringLiteral("より大きい"));
    CE62_SelectRecord select(m_records);
    select.ExecProc();
    EXPECT_EQ(Values(select), QStringLiteral("bde"));

    // In the list a, b, b, c the second b is dropped by its position, and the record after it
    // still sees it as its previous record.
    Selection().SetFromView({0, {}});
    AddCondition(QStringLiteral("#ＤＢレコード番号"), QStringLiteral("の数字が"), QStringLiteral("【特定数値】"),
                 QStringLiteral("2"), QStringLiteral("と異なる"));
    AddCondition(QStringLiteral("v"), QStringLiteral("のデータが"), QStringLiteral("【前レコードの文字】"), QString(),
                 QStringLiteral("と等しい"));
    // The positions are 1 to 4. Position 2 fails the number condition, position 3 passes because
    // its previous record is also b, and c differs from the b before it.
    CE62_SelectRecord second({m_records[0], m_records[1], m_records[1], m_records[2]});
    second.ExecProc();
    EXPECT_EQ(Values(second), QStringLiteral("b"));
}

TEST_F(SelectRecordTest, TheRunsWorkingListIsTheInput)
{
    CE60_Execution execution(0);
    // Given in reverse order, so the result "ed" shows that the list's order is kept rather than
    // the document's.
    execution.m_aRecords = {m_records[4], m_records[3]};
    CE62_SelectRecord select(&execution);
    EXPECT_EQ(select.ExecProc(), 0);
    EXPECT_EQ(Values(select), QStringLiteral("ed"));
}

TEST_F(SelectRecordTest, CancelKeepsTheRecordsSelectedSoFar)
{
    // Set before the progress window opens. The cancel at the second pump leaves a and b selected,
    // and ExecProc still returns 0, so the cancel is seen from CloseProgress and not from the
    // return value.
    m_doc.m_app.Boxes().CancelProgressAtPump(2);
    m_doc.m_app.ShowProgress(QStringLiteral("一括実行"), QString(), 0, 5, 1);
    CE62_SelectRecord select(m_records);
    EXPECT_EQ(select.ExecProc(), 0);
    EXPECT_TRUE(m_doc.m_app.CloseProgress());
    EXPECT_EQ(Values(select), QStringLiteral("ab"));
}

} // namespace
