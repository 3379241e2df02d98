/*
 * Checks the processed column of a style sheet: how it is read from and written to XML, copied,
 * edited through dialog values, given parts of another column, renamed and supplied with
 * conversion tables. Each test starts from a reset document, and its columns are either loaded
 * straight from parsed XML or added to the document's text section. Tests that need table data
 * write small tab-separated files into the application's folder before loading, because the tables
 * are read from there into a cache the document shares between columns. Failures surface as return
 * codes and as message box texts, and both are compared.
 */
#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M0200_FieldRenamer.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "model/NewFieldDialogValues.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QMap>
#include <gtest/gtest.h>

namespace {
// Without declaration and indentation the result is one unbroken string, so a test can compare the
// whole output exactly, attribute order included.
QString Written(const CXmlElement& element)
{
    CXmlWriter::Options options;
    options.declaration = false;
    options.indent = false;
    return CXmlWriter::Write(element, options);
}

// A parse failure is only recorded here, because the ASSERT macros need a function returning void.
// Callers dereference the result at once, so the text passed in has to be well formed.
std::unique_ptr<CXmlElement> Parse(const QString& text)
{
    std::unique_ptr<CXmlElement> node = CXmlReader::Parse(text);
    EXPECT_TRUE(node) << text.toStdString();
    return node;
}

class NewFieldTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkpath also creates the parents, so the application's folder itself exists before a test
        // writes its table files there.
        QDir().mkpath(m_app.Folder() + "usr/work");
        m_app.ResetDocument();
    }
    CKSX& Doc() { return *m_app.GetDocument(); }
    CM04_TextProcess& Section() { return *Doc().m_pTextProcess; }
    // The name is appended without a separator, so Folder() has to end in one for the file to lie
    // inside the folder.
    QString Path(const QString& name) const { return m_app.Folder() + name; }
    QStringList Shown() { return m_app.Boxes().ShownTexts(); }
    // A processed column of the document with one table reference per path.
    CM0402_NewField& AddColumn(const QString& name, const QStringList& paths)
    {
        // The column is completed before the section takes ownership. The reference returned at
        // the end refers to the heap object, not to the list slot, so it stays valid when further
        // columns are added.
        auto field = std::make_unique<CM0402_NewField>(&Section());
        field->m_strName = name;
        for (const QString& path : paths) {
            auto file = std::make_unique<CM04020301_File>(field->m_pConversionTable.get(), path, 0);
            // Taken before the file is added, so numbering starts at 1: two paths give 0 + 1 and
            // then 1 + 1.
            file->m_nNum = field->m_pConversionTable->GetCount() + 1;
            field->m_pConversionTable->AddFile(std::move(file));
        }
        Section().AddNewField(std::move(field));
        return *Section().m_aNewField.back();
    }

    CModelTestApp m_app;
};

struct CRenames : CM0200_FieldRenamer {
    QMap<QString, QString> map;
    // The name itself is the fallback, so a column missing from the map keeps its name instead of
    // becoming empty.
    QString GetNewName(const QString& name) const override { return map.value(name, name); }
};
} // namespace

TEST_F(NewFieldTest, ColumnReadsItsPartsAndWritesThemBackInOrder)
{
    // The input differs on purpose from what saving produces: both in_field elements carry number
    // 3, a comment and an unknown element stand between them, "to" is not numeric, and the
    // attribute order of the file elements varies.
    std::unique_ptr<CXmlElement> node = Parse(QStringLiteral(
        "<new_field name=\"見出し\" num=\"4\" delimiter2join=\"￥ｓ\" w_delimiter=\"yes\">"
        "<in_field num=\"3\" name=\"著者\"/><!--c--><other/><in_field num=\"3\" name=\"書名\"/>"
        "<string_selection><from flag=\"yes\" num=\"2\" mark=\"&lt;\"/><to flag=\"yes\" num=\"1\" mark=\"」\"/>"
        "<xtract flag=\"yes\" from=\"2\" to=\"x\"/></string_selection>"
        "<conversion_table><file num=\"1\" fname=\"/t/a.txt\" encoding=\"シフトJIS\" sheet=\"\"/>"
        "<file num=\"2\" fname=\"/t/b.xlsx\" sheet=\"順\" encoding=\"自動選択\" rdb=\"yes\" format=\"xls\" "
        "search_field=\"2\" replace_field=\"3\" first_record=\"4\"/></conversion_table>"
        "<additional_word><prefix word=\"＜B＞\" if_empty=\"yes\"/><suffix word=\"￥ｎ\" if_empty=\"no\"/></additional_word>"
        "</new_field>"));
    CM0402_NewField field(&Section());
    ASSERT_EQ(field.OpenKSX(*node), 0);
    EXPECT_EQ(field.m_strName, "見出し");
    EXPECT_EQ(field.m_nNum, 4);
    // The delimiter is stored in an escaped full-width form, because a bare space would be hard to
    // see in the attribute. Loading turns it into the real space and saving has to turn it back.
    EXPECT_EQ(field.m_strDelimiter2Join, " ");
    EXPECT_EQ(field.m_nWDelimiter, 1);
    ASSERT_EQ(field.GetInFieldCount(), 2); // document order, stored numbers kept
    EXPECT_EQ(field.GetInField(0).m_strName, "著者");
    EXPECT_EQ(field.GetInField(1).m_nNum, 3);
    const CStringSelectionValues selection = field.m_pStringSelection->GetValues();
    EXPECT_EQ(selection.from.flag, 1);
    EXPECT_EQ(selection.from.num, 2);
    EXPECT_EQ(selection.from.mark, "<"); // marks are not unescaped
    EXPECT_EQ(selection.to.mark, "」");
    EXPECT_EQ(selection.xtract.from, 2);
    EXPECT_EQ(selection.xtract.to, 0); // not a number
    ASSERT_EQ(field.m_pConversionTable->GetCount(), 2);
    EXPECT_EQ(field.m_pConversionTable->GetFile(0)->m_nEncoding, 2);
    EXPECT_EQ(field.m_pConversionTable->GetFile(1)->m_nFirstRecord, 4);
    EXPECT_EQ(field.m_pConversionTable->GetFile(1)->m_pParent, field.m_pConversionTable.get());
    // Unlike the marks above, the added words are unescaped on load: full-width brackets become
    // plain ones, and the suffix becomes a carriage return and line feed.
    EXPECT_EQ(field.m_pAdditionalWord->m_pPrefix->m_strWord, "<B>");
    EXPECT_EQ(field.m_pAdditionalWord->m_pPrefix->m_nIfEmpty, 1);
    EXPECT_EQ(field.m_pAdditionalWord->m_pSuffix->m_strWord, "\r\n");

    CXmlElement out("new_field");
    ASSERT_EQ(field.Save(out), 0);
    // The comment and the unknown element are gone, each part is preceded by its own heading
    // comment, and "to" is written as the 0 it was loaded as. The sheet now comes before the
    // encoding in both files, while the first file gains none of the database attributes it did
    // not have.
    EXPECT_EQ(Written(out),
              "<new_field name=\"見出し\" num=\"4\" delimiter2join=\"￥ｓ\" w_delimiter=\"yes\">"
              "<in_field num=\"3\" name=\"著者\"/><in_field num=\"3\" name=\"書名\"/>"
              "<!--★ 文字抽出 ★--><string_selection><from flag=\"yes\" num=\"2\" mark=\"&lt;\"/>"
              "<to flag=\"yes\" num=\"1\" mark=\"」\"/><xtract flag=\"yes\" from=\"2\" to=\"0\"/></string_selection>"
              "<!--★ 変換テーブル ★--><conversion_table>"
              "<file num=\"1\" fname=\"/t/a.txt\" sheet=\"\" encoding=\"シフトJIS\"/>"
              "<file num=\"2\" fname=\"/t/b.xlsx\" sheet=\"順\" encoding=\"自動選択\" rdb=\"yes\" format=\"xls\" "
              "search_field=\"2\" replace_field=\"3\" first_record=\"4\"/></conversion_table>"
              "<!--★ 前後への付加文字 ★--><additional_word><prefix word=\"＜B＞\" if_empty=\"yes\"/>"
              "<suffix word=\"￥ｎ\" if_empty=\"no\"/></additional_word></new_field>");
}

TEST_F(NewFieldTest, OddValuesLoadAsStoredDefaults)
{
    // No attributes; flags that are not exactly "yes"/"no" keep their value; a second selection
    // element loads over the first.
    std::unique_ptr<CXmlElement> node = Parse(QStringLiteral(
        "<new_field w_delimiter=\"YES\">"
        "<string_selection><from flag=\"yes\" num=\"2\" mark=\"a\"/><xtract flag=\"yes\" from=\"3\" to=\"4\"/></string_selection>"
        "<string_selection><from flag=\"1\"/><xtract flag=\"no\" from=\"-1\"/></string_selection>"
        "<additional_word><prefix if_empty=\"1\"/></additional_word></new_field>"));
    CM0402_NewField field(&Section());
    ASSERT_EQ(field.OpenKSX(*node), 0);
    EXPECT_TRUE(field.m_strName.isEmpty());
    EXPECT_EQ(field.m_nNum, 0);
    EXPECT_EQ(field.m_nWDelimiter, 0);
    // The second element changes "from" in two ways: its flag "1" is not recognised, so the 1 set
    // by the first element survives, whereas the absent number and mark are reset from 2 and "a"
    // to 0 and empty.
    const CStringSelectionValues s = field.m_pStringSelection->GetValues();
    EXPECT_EQ(s.from.flag, 1);
    EXPECT_EQ(s.from.num, 0);
    EXPECT_TRUE(s.from.mark.isEmpty());
    EXPECT_EQ(s.xtract.flag, 0);
    EXPECT_EQ(s.xtract.from, -1); // kept; the engine refuses it
    EXPECT_EQ(s.xtract.to, 0);
    EXPECT_EQ(field.m_pAdditionalWord->m_pPrefix->m_nIfEmpty, 0);
}

TEST_F(NewFieldTest, CopiesDialogAndPasteRebuildOwnParts)
{
    CM0402_NewField& source = AddColumn("元", {"/t/a.txt", "/t/b.txt"});
    source.AddInField(std::make_unique<CM040201_InField>(nullptr, "書名"));
    source.m_pStringSelection->m_pFrom->m_strMark = "「";
    source.m_pAdditionalWord->m_pSuffix->m_strWord = "」";

    auto copy = std::make_unique<CM0402_NewField>(source);
    // The copy names the section as its parent although the section does not own it. Its parts
    // must point to the copy, not to the source, or they would be left dangling once the source is
    // destroyed.
    EXPECT_EQ(copy->m_pParent, &Section());
    EXPECT_EQ(copy->m_pConversionTable->m_pParent, copy.get());
    EXPECT_EQ(copy->m_pConversionTable->GetFile(1)->m_pParent, copy->m_pConversionTable.get());
    EXPECT_EQ(copy->m_pStringSelection->m_pFrom->m_pParent, copy->m_pStringSelection.get());
    EXPECT_EQ(copy->GetInField(0).m_pParent, copy.get());
    EXPECT_EQ(copy->m_pAdditionalWord->m_pSuffix->m_strWord, "」");
    // Destroying the copy must leave the source's two files in place, which shows that the parts
    // are duplicated and not shared.
    copy.reset();
    EXPECT_EQ(source.m_pConversionTable->GetCount(), 2);

    CNewFieldDialogValues dialog = source.GetDialogValues();
    dialog.name = "新";
    dialog.inFields = QStringList {"a", "b", "c"};
    // Dropping the first table and giving the remaining one number 9 shows that the position
    // counts and not the stored number: b.txt arrives in the target as number 1.
    dialog.tables.erase(dialog.tables.begin());
    dialog.tables.back()->m_nNum = 9;
    CM0402_NewField target(&Section());
    // Set beforehand so that the later check for 0 proves the dialog's selection overwrites the
    // target's old one.
    target.m_pStringSelection->m_pTo->m_nFlag = 1;
    target.SetFromDialog(dialog);
    EXPECT_EQ(target.m_strName, "新");
    ASSERT_EQ(target.GetInFieldCount(), 3);
    EXPECT_EQ(target.GetInField(2).m_nNum, 3);
    ASSERT_EQ(target.m_pConversionTable->GetCount(), 1);
    EXPECT_EQ(target.m_pConversionTable->GetFile(0)->m_nNum, 1);
    EXPECT_EQ(target.m_pConversionTable->GetFile(0)->m_strFName, "/t/b.txt");
    EXPECT_EQ(target.m_pStringSelection->m_pTo->m_nFlag, 0);
    EXPECT_EQ(target.m_pStringSelection->m_pFrom->m_strMark, "「");

    // Only the tables: the target's selection and words stay.
    target.m_pStringSelection->m_pFrom->m_strMark = "x";
    target.m_pAdditionalWord->m_pSuffix->m_strWord = "y";
    // The three flags choose, in order, the string selection, the conversion tables and the
    // additional words. The pasted tables replace the target's list, so the single b.txt gives way
    // to the source's two files, and their parent becomes the target.
    target.PasteParts(false, true, false, source);
    EXPECT_EQ(target.m_pConversionTable->GetCount(), 2);
    EXPECT_EQ(target.m_pConversionTable->GetFile(0)->m_strFName, "/t/a.txt");
    EXPECT_EQ(target.m_pConversionTable->m_pParent, &target);
    EXPECT_EQ(target.m_pStringSelection->m_pFrom->m_strMark, "x");
    EXPECT_EQ(target.m_pAdditionalWord->m_pSuffix->m_strWord, "y");
    EXPECT_EQ(target.m_strName, "新");
    target.PasteParts(true, false, true, source);
    EXPECT_EQ(target.m_pStringSelection->m_pFrom->m_strMark, "「");
    EXPECT_EQ(target.m_pAdditionalWord->m_pSuffix->m_strWord, "」");
}

// The dialog edits values taken from the column itself; taking them back must not reach
// through the list the column is replacing.
TEST_F(NewFieldTest, AColumnTakesBackItsOwnDialogValuesWithItsTables)
{
    ASSERT_TRUE(WriteAllBytes(Path("a.txt"), "a\t1\n"));
    CM0402_NewField& column = AddColumn("列", {Path("a.txt")});
    ASSERT_EQ(column.m_pConversionTable->LoadTables(), 0);
    // The address is remembered to show later that the loaded table comes through the round trip.
    // LoadTables is not called again, so a file rebuilt without its table would return null.
    const CM030100_ConvTable* table = column.m_pConversionTable->GetFile(0)->GetTable();
    ASSERT_NE(table, nullptr);
    CNewFieldDialogValues values = column.GetDialogValues();
    values.name = "列2";
    column.SetFromDialog(values);
    EXPECT_EQ(column.m_strName, "列2");
    ASSERT_EQ(column.m_pConversionTable->GetCount(), 1);
    EXPECT_EQ(column.m_pConversionTable->GetFile(0)->m_pParent, column.m_pConversionTable.get());
    EXPECT_EQ(column.m_pConversionTable->GetFile(0)->GetTable(), table);
}

TEST_F(NewFieldTest, TablesLoadThroughTheSharedCacheAndAFailingOneIsKept)
{
    ASSERT_TRUE(WriteAllBytes(Path("a.txt"), "a\t1\n"));
    ASSERT_TRUE(WriteAllBytes(Path("c.txt"), "c\t3\n"));
    CM0402_NewField& one = AddColumn("一", {Path("a.txt"), Path("b.txt"), Path("c.txt")});
    CM0402_NewField& two = AddColumn("二", {Path("c.txt")});
    // One failing file gives the result 1 but does not end the loop: b.txt does not exist, yet
    // c.txt after it is loaded and keeps number 3.
    EXPECT_EQ(one.m_pConversionTable->LoadTables(), 1);
    EXPECT_EQ(two.m_pConversionTable->LoadTables(), 0);
    const CM040203_ConversionTable& tables = *one.m_pConversionTable;
    ASSERT_EQ(tables.GetCount(), 3);
    EXPECT_EQ(tables.GetFile(0)->GetSearchText(0), "a");
    EXPECT_EQ(tables.GetFile(1)->GetTable(), nullptr);
    EXPECT_EQ(tables.GetFile(2)->m_nNum, 3);
    // Both columns name c.txt and must get the same table object. The cache therefore holds two
    // tables, for a.txt and c.txt, with no entry for the file that failed.
    EXPECT_EQ(tables.GetFile(2)->GetTable(), two.m_pConversionTable->GetFile(0)->GetTable());
    EXPECT_EQ(Doc().GetConvTables().size(), 2u);
    EXPECT_EQ(Shown(), QStringList {CStringTable::Load(352).replace("XXXX", Path("b.txt"))});
    EXPECT_EQ(tables.GetFile(1)->GetDocument(), &Doc());

    // The run's check covers the processed columns' tables too.
    EXPECT_EQ(Doc().GetConvTableReferences().size(), 4u);
    // Four references are checked, three from the first column and one from the second, with c.txt
    // counted twice. The result stays 1 until b.txt exists. The check then loads it into the
    // waiting file entry, so its text is available without another LoadTables call.
    EXPECT_EQ(Doc().CheckConvTables(), 1);
    ASSERT_TRUE(WriteAllBytes(Path("b.txt"), "b\t2\n"));
    EXPECT_EQ(Doc().CheckConvTables(), 0);
    EXPECT_EQ(tables.GetFile(1)->GetReplaceText(0), "2");

    // A copy finds the same cached table.
    CM0402_NewField copy(one);
    EXPECT_EQ(copy.m_pConversionTable->GetFile(0)->GetTable(), tables.GetFile(0)->GetTable());
}

TEST_F(NewFieldTest, OpeningAStyleSheetLoadsTheColumnsTablesAndFailsAutomaticRunsOnAMissingOne)
{
    const CKeepMissingFileNames::Installed keepNames; // the opening goes on to the tables
    ASSERT_TRUE(WriteAllBytes(Path("a.txt"), "a\t1\n"));
    AddColumn("一", {Path("a.txt"), Path("gone.txt")});
    ASSERT_EQ(Doc().Save(Path("s.ksx")), 0);

    ASSERT_EQ(m_app.OpenKSX(Path("s.ksx")), 0);
    // The document is fetched again from the application, because opening a style sheet may leave
    // earlier references pointing to the previous content.
    const CM040203_ConversionTable& tables = *m_app.GetDocument()->m_pTextProcess->GetNewField(0)->m_pConversionTable;
    ASSERT_EQ(tables.GetCount(), 2);
    EXPECT_EQ(tables.GetFile(0)->GetRecordCount(), 1);
    EXPECT_EQ(tables.GetFile(1)->m_strFName, Path("gone.txt"));
    // Only the last message is compared, so other messages shown during the opening do not disturb
    // the test.
    EXPECT_EQ(Shown().last(), CStringTable::Load(352).replace("XXXX", Path("gone.txt")));

    m_app.SetAutoMode(true);
    // The same style sheet opens with 0 interactively but fails in automatic mode. This is an
    // EXPECT so that the mode is switched back even when the check fails.
    EXPECT_EQ(m_app.OpenKSX(Path("s.ksx")), 1);
    m_app.SetAutoMode(false);
}

TEST_F(NewFieldTest, RenamedInputColumnsReachEveryProcessedColumn)
{
    CM0402_NewField& one = AddColumn("一", {});
    CM0402_NewField& two = AddColumn("二", {});
    // The repeated name makes sure that the renaming does not stop at the first match within a
    // column.
    for (const char* name : {"書名", "著者", "書名"})
        one.AddInField(std::make_unique<CM040201_InField>(nullptr, name));
    two.AddInField(std::make_unique<CM040201_InField>(nullptr, "価格"));
    CRenames renames;
    renames.map = {{"書名", "タイトル"}, {"価格", "定価"}};
    Section().UpdateFieldName(renames);
    EXPECT_EQ(one.GetInField(0).m_strName, "タイトル");
    EXPECT_EQ(one.GetInField(1).m_strName, "著者");
    EXPECT_EQ(one.GetInField(2).m_strName, "タイトル");
    EXPECT_EQ(two.GetInField(0).m_strName, "定価");
    EXPECT_EQ(one.m_strName, "一"); // processed column names are not input columns
}
