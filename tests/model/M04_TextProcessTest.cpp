/*
 * Checks the text section of a document, which owns the processed columns, the naming rule and the
 * settings of the two column tests. Unique names are worked out from the columns in the list, the
 * document's input columns and some reserved names. Loading and saving are tried on separate
 * section objects that only refer to the document, so its own section stays unaffected. Views work
 * on copies of the columns, which replace the section's list when they are committed.
 */
#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M04_TextProcess.h"
#include "model/NewFieldListValues.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

namespace {
QString Written(const CXmlElement& element)
{
    CXmlWriter::Options options;
    options.declaration = false;
    options.indent = false;
    return CXmlWriter::Write(element, options);
}

class TextProcessTest : public ::testing::Test {
protected:
    void SetUp() override { m_app.ResetDocument(); }
    CKSX& Doc() { return *m_app.GetDocument(); }
    CM04_TextProcess& Section() { return *Doc().m_pTextProcess; }
    CM0402_NewField& AddColumn(const QString& name)
    {
        auto field = std::make_unique<CM0402_NewField>(&Section());
        field->m_strName = name;
        Section().AddNewField(std::move(field));
        return *Section().m_aNewField.back();
    }
    void AddInputColumn(const QString& name)
    {
        CM0102_FldFormat& format = *Doc().m_pFileProcess->m_pFldFormat;
        format.m_aOrder.push_back(std::make_unique<CM010201_Order>(&format, name, 1));
    }
    CModelTestApp m_app;
};
} // namespace

TEST_F(TextProcessTest, NamesInUseGetTheSuffixAndTheNextFreeNumber)
{
    for (const char* name : {"N", "N~1", "M~3", "Z~0", "~1", "A", "A__1", "自身"})
        AddColumn(name);
    AddInputColumn("書名");
    AddInputColumn("書名~1");
    // Index 7 is the last name added above. It stands for the column being named and is passed
    // along so that its own entry does not count as a clash.
    const CM0402_NewField* self = Section().GetNewField(7);
    // A name already in use loses a trailing suffix and number, and counting restarts at 1. "N"
    // and "N~1" both lead to "N~2", since 1 is taken. "M~3" becomes "M~1" and not plain "M",
    // although that is free. A number 0 is not recognised as one, so "Z~0" is extended as a whole.
    // The reserved names count as used although no column bears them, and an empty suffix puts the
    // number directly behind the name.
    const struct {
        const char* suffix;
        const char* name;
        const char* expected;
    } cases[] = {
        {"~", "新", "新"},
        {"~", "n", "n"}, // names are compared case-sensitively
        {"~", "自身", "自身"}, // the column being named is not compared with itself
        {"~", "N", "N~2"},
        {"~", "N~1", "N~2"},
        {"~", "M~3", "M~1"}, // the number written only says there is one
        {"~", "Z~0", "Z~0~1"},
        {"~", "~1", "~1~1"}, // a suffix at the first character does not count
        {"~", "書名", "書名~2"}, // input columns are in use too
        {"~", "#ＤＢレコード番号", "#ＤＢレコード番号~1"},
        {"~", "!#出力最終レコード番号", "!#出力最終レコード番号~1"},
        {"__", "A", "A__2"},
        {"", "A", "A1"},
    };
    for (const auto& c : cases) {
        Section().m_pNewName->m_strSuffix = QString::fromUtf8(c.suffix);
        EXPECT_EQ(Section().MakeUniqueName(QString::fromUtf8(c.name), Section().m_aNewField, self), QString::fromUtf8(c.expected))
            << c.suffix << " " << c.name;
    }

    Section().m_pNewName->m_strSuffix = "~";
    // Without a column to leave out, every entry of the list counts. The message names both the
    // wanted and the chosen name.
    EXPECT_EQ(Section().MakeUniqueNameAndReport("N", Section().m_aNewField, nullptr), "N~2");
    EXPECT_EQ(m_app.Boxes().ShownTexts(),
              QStringList {CStringTable::Load(306).replace("XXXX", "N").replace("YYYY", "N~2")});
    // A free name is returned unchanged and without a message, so the count of boxes stays at 1.
    EXPECT_EQ(Section().MakeUniqueNameAndReport("新", Section().m_aNewField, nullptr), "新");
    EXPECT_EQ(m_app.Boxes().ShownTexts().size(), 1);
}

TEST_F(TextProcessTest, LookupFindsTheFirstColumnOfAName)
{
    AddColumn("a");
    AddColumn("b");
    AddColumn("a");
    // Two columns share this name, at 0 and 2, and the lower index wins.
    EXPECT_EQ(Section().GetNewFieldIndex("a"), 0);
    EXPECT_EQ(Section().GetNewFieldIndex("b"), 1);
    EXPECT_EQ(Section().GetNewFieldIndex("A"), -1);
    EXPECT_EQ(Section().GetNewFieldIndex(""), -1);
}

TEST_F(TextProcessTest, TestSettingsReadTheRecordForTheirTestData)
{
    // The meaning of "record" depends on the test data chosen: min, ave or max (0, 1, 2) for the
    // sample, a number for the original data, and free text for a typed value. "12 ab" is
    // therefore kept whole and does not set the record number to 12. In the last row "KB" is not
    // recognised, so the sample stays selected, and "5", being none of its three words, leaves the
    // default ave.
    const struct {
        const char* attributes;
        short testDB, sample;
        int record;
        const char* kb;
        const char* savedOne; // test_one_field written back
    } cases[] = {
        {"test_db=\"sample_db\" record=\"max\"", 0, 2, 1, "", "test_db=\"sample_db\" record=\"max\" out_field=\"列\""},
        {"test_db=\"original_db\" record=\"12\"", 1, 1, 12, "", "test_db=\"original_db\" record=\"12\" out_field=\"列\""},
        {"test_db=\"kb\" record=\"12 ab\"", 2, 1, 1, "12 ab", "test_db=\"kb\" record=\"12 ab\" out_field=\"列\""},
        {"record=\"min\"", 0, 0, 1, "", "test_db=\"sample_db\" record=\"min\" out_field=\"列\""},
        {"test_db=\"KB\" record=\"5\"", 0, 1, 1, "", "test_db=\"sample_db\" record=\"ave\" out_field=\"列\""},
    };
    for (const auto& c : cases) {
        const QString attributes = QString::fromUtf8(c.attributes);
        std::unique_ptr<CXmlElement> one = CXmlReader::Parse("<test_one_field " + attributes + " out_field=\"列\"/>");
        ASSERT_TRUE(one);
        CM0403_TestOneField test(&Section());
        ASSERT_EQ(test.OpenKSX(*one), 0);
        EXPECT_EQ(test.m_nTestDB, c.testDB) << c.attributes;
        EXPECT_EQ(test.m_nSampleRecord, c.sample) << c.attributes;
        EXPECT_EQ(test.m_nRecordNum, c.record) << c.attributes;
        EXPECT_EQ(test.m_strKbText, QString::fromUtf8(c.kb)) << c.attributes;
        EXPECT_EQ(test.m_strOutField, "列");
        CXmlElement out("test_one_field");
        ASSERT_EQ(test.Save(out), 0);
        // Saving writes the settings as they were understood, so a missing or unrecognised value
        // comes back as its default.
        EXPECT_EQ(Written(out), "<test_one_field " + QString::fromUtf8(c.savedOne) + "/>");
    }
    // The all-column test offers no typed value: "kb" keeps the test data.
    std::unique_ptr<CXmlElement> all = CXmlReader::Parse(QStringLiteral("<test_all_field test_db=\"kb\" record=\"max\"/>"));
    CM0404_TestAllField test(&Section());
    ASSERT_EQ(test.OpenKSX(*all), 0);
    // The unsupported choice falls back to the sample, and the record is then read by the sample's
    // rules, which is why max is still accepted.
    EXPECT_EQ(test.m_nTestDB, 0);
    EXPECT_EQ(test.m_nSampleRecord, 2);
    CXmlElement out("test_all_field");
    ASSERT_EQ(test.Save(out), 0);
    EXPECT_EQ(Written(out), "<test_all_field test_db=\"sample_db\" record=\"max\"/>");
}

TEST_F(TextProcessTest, SectionKeepsTheRuleDefaultUnlessTheFileSetsIt)
{
    std::unique_ptr<CXmlElement> none = CXmlReader::Parse(QStringLiteral("<text_process/>"));
    CM04_TextProcess keeps(&Doc());
    ASSERT_EQ(keeps.OpenKSX(*none), 0);
    EXPECT_EQ(keeps.m_pNewName->GetSuffix(), "~");
    CXmlElement out("text_process");
    ASSERT_EQ(keeps.Save(out), 0);
    // The naming rule and both tests are written even though the loaded element contained none of
    // them. There are no heading or elements for columns, as the section has none.
    EXPECT_EQ(Written(out), "<text_process><!--★ 加工列名の命名ルール ★--><new_name suffix=\"~\"/>"
                            "<!--★ 単列テスト ★--><test_one_field test_db=\"sample_db\" record=\"ave\" out_field=\"\"/>"
                            "<!--★★ 全列テスト ★★--><test_all_field test_db=\"sample_db\" record=\"ave\"/></text_process>");

    std::unique_ptr<CXmlElement> empty = CXmlReader::Parse(QStringLiteral("<text_process><new_name/></text_process>"));
    // An element without the attribute clears the suffix, unlike a missing element, which leaves
    // "~" in place.
    CM04_TextProcess cleared(&Doc());
    ASSERT_EQ(cleared.OpenKSX(*empty), 0);
    EXPECT_TRUE(cleared.m_pNewName->GetSuffix().isEmpty());

    // The options dialog marks the document only for a different suffix.
    Doc().m_bOptionsModified = false;
    // The reset document already has this suffix, so setting it again must not count as a change.
    Section().m_pNewName->SetFromDialog("~");
    EXPECT_FALSE(Doc().m_bOptionsModified);
    Section().m_pNewName->SetFromDialog("_");
    EXPECT_TRUE(Doc().m_bOptionsModified);
    EXPECT_EQ(Section().m_pNewName->GetSuffix(), "_");
}

TEST_F(TextProcessTest, ViewCommitReplacesTheColumnsByNumberedCopies)
{
    AddColumn("old");
    CNewFieldListValues view;
    // The numbers are out of order on purpose: the commit keeps the order of the view and
    // renumbers 4, 9, 2 as 1, 2, 3, while the names still show where each column came from.
    for (int num : {4, 9, 2}) {
        // The view's columns have no parent; the committed ones must point to the section.
        view.fields.push_back(std::make_unique<CM0402_NewField>(nullptr));
        view.fields.back()->m_nNum = num;
        view.fields.back()->m_strName = QString::number(num);
    }
    Section().SetFromView(view);
    ASSERT_EQ(Section().GetCount(), 3);
    EXPECT_EQ(Section().GetNewField(0)->m_strName, "4");
    EXPECT_EQ(Section().GetNewField(2)->m_nNum, 3);
    EXPECT_EQ(Section().GetNewField(2)->m_pParent, &Section());
    // An empty view is a valid commit and removes all columns.
    view.fields.clear();
    Section().SetFromStyleBunView(view);
    EXPECT_EQ(Section().GetCount(), 0);
}

TEST_F(TextProcessTest, HandEditedProblemsAreKeptAndListed)
{
    AddInputColumn("書名");
    std::unique_ptr<CXmlElement> node = CXmlReader::Parse(QStringLiteral(
        "<text_process><new_field name=\"a\"><in_field name=\"書名\"/><in_field name=\"消えた列\"/></new_field>"
        "<new_field name=\"a\"><in_field name=\"!#ＤＢファイル番号\"/></new_field></text_process>"));
    CM04_TextProcess section(&Doc());
    ASSERT_EQ(section.OpenKSX(*node), 0);
    ASSERT_EQ(section.GetCount(), 2); // the duplicate stays
    EXPECT_EQ(section.GetNewField(0)->GetInFieldCount(), 2);
    // Each entry pairs the processed column with the input it cannot find. The reserved name in
    // the second column is not an input column of the document either, but it is known and so not
    // listed.
    EXPECT_EQ(section.GetUnknownInFields(), QStringList {"a: 消えた列"});
}
