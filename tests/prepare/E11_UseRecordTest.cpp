#include "model/M0101_OrgDB.h"
#include "prepare/E11_UseRecord.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace {
using Ranges = std::vector<std::pair<int, int>>;

struct UseRecordFixture : ::testing::Test {
    CModelTestApp app;
    CM0101_OrgDB orgDB;
    // Input files of 20, 15 and 0 records.
    void SetUp() override
    {
        for (int count : {20, 15, 0}) {
            orgDB.m_aOrder.push_back(std::make_unique<CM010101_Order>(&orgDB));
            for (int n = 0; n < count; ++n)
                orgDB.m_aOrder.back()->AddRecord({});
        }
    }
    Ranges Parse(const QString& text, int* result, int defaultFile = 0)
    {
        CE11_UseRecord use(&orgDB, text, defaultFile);
        *result = use.CheckFormat();
        Ranges ranges;
        for (int k = 0; k < use.GetCount(); ++k)
            ranges.emplace_back(use.GetFirstIndex(k), use.GetLastIndex(k));
        return ranges;
    }
};
} // namespace

TEST_F(UseRecordFixture, ChoicesParseIntoRangesOfTheWorkingList)
{
    const struct {
        const char16_t* text;
        Ranges ranges; // file 2 starts at index 20
    } cases[] = {
        {u"", {}},
        {u",,,", {}},
        {u"1,3,5,14-18,10-12/2", {{0, 0}, {2, 2}, {4, 4}, {13, 17}, {29, 31}}},
        {u"30", {{19, 19}}},          // past the end: the file's last record
        {u"15-30", {{14, 19}}},
        {u"99999999999999", {{19, 19}}},
        {u"1-2-3", {{0, 1}}},         // only the leading digits count
        {u"5/2/3", {{24, 24}}},
        {u"3,1-2,3", {{2, 2}, {0, 1}, {2, 2}}},
        {u"1-100/2", {{20, 34}}},
        {u",2,", {{1, 1}}},
    };
    for (const auto& c : cases) {
        int result = -1;
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(Parse(text, &result), c.ranges) << text.toStdString();
        EXPECT_EQ(result, 0) << text.toStdString();
    }
}

// CheckText judges the text alone: a unit naming a file that is missing or holds no records
// (input files not read yet, or unreadable) is well formed; the range check against the files
// then fails it.
TEST_F(UseRecordFixture, MalformedOrOutOfRangeChoicesFail)
{
    const struct {
        const char16_t* text;
        bool wellFormed;
    } cases[] = {{u" 1", false}, {u"１", false},   {u"1.5", false}, {u"1\t", false},  {u"a", false},    {u"3-1", false},
                 {u"0", false},  {u"-3", false},   {u"3-", false},  {u"3-/2", false}, {u"3-5/", false}, {u"5/", false},
                 {u"/5", false}, {u"2/1-3", false}, {u"1/0", false}, {u"1,2-1", false}, {u"1/4", true},  {u"1/3", true}};
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        int result = -1;
        Parse(text, &result);
        EXPECT_EQ(result, 1) << text.toStdString();
        EXPECT_EQ(CE11_UseRecord(&orgDB, text).CheckText(), c.wellFormed ? 0 : 1) << text.toStdString();
    }
}

TEST_F(UseRecordFixture, DefaultFileNumberAndRepeatedChecks)
{
    EXPECT_EQ(CE11_UseRecord(&orgDB, "1,3-5", 2).GetText(), "1/2,3-5/2");
    EXPECT_EQ(CE11_UseRecord(&orgDB, ",1,,", 2).GetText(), ",1/2,,"); // empty units stay harmless
    int result = -1;
    EXPECT_EQ(Parse("1/1,2", &result, 2), Ranges({{0, 0}, {21, 21}})); // a unit's own file wins
    EXPECT_EQ(result, 0);
    EXPECT_EQ(Parse(",,", &result, 2), Ranges());
    EXPECT_EQ(result, 0);

    CE11_UseRecord use(&orgDB, "2,4-5");
    ASSERT_EQ(use.CheckFormat(), 0);
    ASSERT_EQ(use.CheckFormat(), 0);
    EXPECT_EQ(use.GetCount(), 2);
}

TEST_F(UseRecordFixture, RecordLabelsNameRecordAndFile)
{
    const std::pair<int, const char*> cases[] = {{0, "1"}, {19, "20"}, {20, "1/2"}, {34, "15/2"}, {35, ""}, {-1, ""}};
    for (const auto& [index, label] : cases)
        EXPECT_EQ(CE11_UseRecord::GetRecordLabel(&orgDB, index), label) << index;

    // Files without records are skipped: the third file is labelled by its own number.
    orgDB.m_aOrder[1] = std::make_unique<CM010101_Order>(&orgDB);
    orgDB.m_aOrder[2]->AddRecord({});
    EXPECT_EQ(CE11_UseRecord::GetRecordLabel(&orgDB, 20), "1/3");
}
