/*
 * Checks how one row of text fields becomes a record's numbers, prefix, suffix and field name.
 * Unescape and SplitOutputField are static and run alone. CreateData needs a converter that
 * outlives the record, because the record's column is looked up in the converter's document.
 */
#include "core/StringTable.h"
#include "model/KSX.h"
#include "prepare/E01_ConvertRTG2KSX.h"
#include "prepare/E01_RTGDataS.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

TEST(E01_RTGDataS, PrefixAndSuffixAreUnescaped)
{
    // With backslash, backslash, n, the second backslash still joins the n: the result is one
    // backslash plus CR LF. A backslash before a character without an escape, or at the end,
    // stays.
    const QList<QPair<QString, QString>> cases = {
        {"\\n", "\r\n"},       {"a\\nb", "a\r\nb"}, {"\\(", "("},    {"\\ ", " "},   {"\\~\\@\\[", "~@["},
        {"\\a", "\\a"},        {"end\\", "end\\"},  {"\\\\n", "\\\r\n"}, {"\\\\", "\\"}, {"\\【", "\\【"},
        {"plain", "plain"},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(CE01_RTGDataS::Unescape(text), want) << text.toStdString();
}

TEST(E01_RTGDataS, OutputFieldGivesAAndB)
{
    struct Case {
        QString text;
        int a, b;
    };
    // An empty half zeroes both numbers, but a half that is not a number zeroes only itself. A
    // third part is ignored.
    const QList<Case> cases = {{"3_12", 3, 12}, {"312", 0, 0}, {"_3", 0, 0}, {"3_", 0, 0},
                               {"3_1_2", 3, 1}, {"x_2", 0, 2}, {"", 0, 0}};
    for (const Case& c : cases) {
        int a = -1, b = -1;
        CE01_RTGDataS::SplitOutputField(c.text, &a, &b);
        EXPECT_EQ(a, c.a) << c.text.toStdString();
        EXPECT_EQ(b, c.b) << c.text.toStdString();
    }
}

TEST(E01_RTGDataS, RecordNamesItsProcessedColumnOrFailsWith274)
{
    CModelTestApp app;
    CE01_ConvertRTG2KSX converter(QStringLiteral("/nowhere/job.rtg"));
    CM0102_FldFormat& fld = *converter.GetKSX()->m_pFileProcess->m_pFldFormat;
    for (const char* name : {"コード", "名前"})
        fld.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fld, name, 0));

    // B counts columns from 1, so 3_2 picks 名前. The last argument ends the new field name, and
    // empty table names are dropped.
    CE01_RTGDataS s(&converter, {"S12", "3_2", "\\(", "\\n", "5", "", "t1.txt", "", "t2.txt"}, 4);
    ASSERT_EQ(s.CreateData(), 0);
    EXPECT_EQ(s.GetProcessNo(), 12);
    EXPECT_EQ(s.GetA(), 3);
    EXPECT_EQ(s.GetB(), 2);
    EXPECT_EQ(s.GetPrefix(), "(");
    EXPECT_EQ(s.GetSuffix(), "\r\n");
    EXPECT_EQ(s.GetCharCount(), "5");
    EXPECT_EQ(s.GetTables(), QStringList({"t1.txt", "t2.txt"}));
    EXPECT_EQ(s.GetNewFieldName(), "F3_2_名前_4");
    EXPECT_TRUE(s.ShowsNewField());

    // With two columns B must be 1 or 2; 312 and _3 fail because they split to 0.
    for (const QString& output : QStringList{"3_3", "312", "_3", "1_0", "1_-1"}) {
        CE01_RTGDataS bad(&converter, {"S1", output, "", "", "A"}, 1);
        EXPECT_EQ(bad.CreateData(), 1) << output.toStdString();
    }
    EXPECT_EQ(app.Boxes().ShownTexts(), QStringList(5, CStringTable::Load(274)));

    for (const auto& [count, shows] : QList<QPair<QString, bool>>{{"A", true}, {"1", true}, {"0", false},
                                                                  {"-2", false}, {"x", false}, {"a", false}}) {
        CE01_RTGDataS c(&converter, {"S1", "1_1", "", "", count}, 1);
        ASSERT_EQ(c.CreateData(), 0);
        EXPECT_EQ(c.ShowsNewField(), shows) << count.toStdString();
    }
}
