/*
 * Sort keys and the conversion tables they refer to are taken from XML and back, through copies,
 * dialog and view values, and on to reading the table files. A key owns its table references,
 * while the rows sit in a table that references to the same file share. LoadTables reads the files
 * of one key; CheckConvTables later compares the document's tables with the disk, reads again what
 * has changed and returns 1 when a table cannot be had. The tests therefore write the files first,
 * set file times by hand where a change must be noticed, and look at both the return value and the
 * message shown.
 */
#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M030100_ConvTable.h"
#include "model/M03_SortKeys.h"
#include "model/M04020301_File.h"
#include "model/SortKeyDialogValues.h"
#include "model/SortViewValues.h"
#include "platform/FileReason.h"
#include "platform/TextEncoding.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// Fills only XXXX; a text that also has YYYY, as 350 does, needs its own replace.
QString Message(int id, const QString& x = QString())
{
    return CStringTable::Load(id).replace("XXXX", x);
}

QString Written(const CXmlElement& element)
{
    CXmlWriter::Options options;
    options.declaration = false;
    options.indent = false;
    return CXmlWriter::Write(element, options);
}

class SortKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_app.Folder() + "usr/work");
        m_app.ResetDocument();
    }
    CKSX& Doc() { return *m_app.GetDocument(); }
    QString Path(const QString& name) const { return m_app.Folder() + name; }
    // A key of the document with one table reference per path.
    CM0301_Field& AddKey(const QStringList& paths, short encoding = 0)
    {
        CM03_SortKeys& keys = *Doc().m_pSortKeys;
        keys.m_aField.push_back(std::make_unique<CM0301_Field>(&keys));
        CM0301_Field& key = *keys.m_aField.back();
        key.m_nNum = keys.GetCount();
        for (const QString& path : paths) {
            key.m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(&key, path, encoding));
            key.m_aConversionTable.back()->m_nNum = key.GetTableCount();
        }
        return key;
    }
    static void SetTime(const QString& path, const QDateTime& time)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(time, QFileDevice::FileModificationTime));
    }
    QStringList Shown() { return m_app.Boxes().ShownTexts(); }

    CModelTestApp m_app;
};
} // namespace

TEST_F(SortKeysTest, SectionReadsAndWritesKeysAndTables)
{
    // Untidy input on purpose: a comment, unknown elements, a capital in "Ascending", an unknown
    // encoding and missing attributes. The numbers 3 and 1 are kept as read, not replaced by
    // positions.
    const QString text = QStringLiteral(
        "<sort_keys><!--c--><field num=\"3\" name=\"書名\" order=\"Ascending\">"
        "<conversion_table num=\"2\" fname=\"C:\\t\\a.txt\" encoding=\"UnicodeBE\" sheet=\"\" format=\"csv\"/>"
        "<other/>"
        "<conversion_table fname=\"/t/b.xlsx\" sheet=\"順\" encoding=\"??\" rdb=\"yes\" format=\"xls\" "
        "search_field=\"2\" replace_field=\"3\" first_record=\"4\"/></field>"
        "<x/><field num=\"1\" name=\"著者 &lt;&amp;&gt;\" order=\"descending\"/><field name=\"価格\"/></sort_keys>");
    std::unique_ptr<CXmlElement> node = CXmlReader::Parse(text);
    ASSERT_TRUE(node);
    CM03_SortKeys keys(&Doc());
    ASSERT_EQ(keys.OpenKSX(*node), 0);
    ASSERT_EQ(keys.GetCount(), 3);
    const CM0301_Field& first = *keys.GetField(0);
    EXPECT_EQ(first.GetNum(), 3);
    EXPECT_EQ(first.GetOrder(), CM0301_Field::kAscending);
    ASSERT_EQ(first.GetTableCount(), 2);
    const CM030101_ConversionTable& text1 = *first.GetTable(0);
    EXPECT_EQ(text1.m_nEncoding, CTextEncoding::kUtf16BE);
    EXPECT_EQ(text1.m_nRdb, 0);
    EXPECT_EQ(text1.m_nFormat, CM030100_ConvTableFile::kFormatTsv); // "format" counts only with "rdb"
    const CM030101_ConversionTable& rdb = *first.GetTable(1);
    EXPECT_EQ(rdb.m_nEncoding, 0); // an unknown name keeps the code
    EXPECT_EQ(rdb.m_nRdb, 1);
    EXPECT_EQ(rdb.m_nFormat, CM030100_ConvTableFile::kFormatExcel);
    EXPECT_EQ(rdb.m_nSearchField, 2);
    EXPECT_EQ(rdb.m_nReplaceField, 3);
    EXPECT_EQ(rdb.m_nFirstRecord, 4);
    EXPECT_EQ(rdb.m_pParent, &first);
    EXPECT_EQ(keys.GetField(1)->GetOrder(), CM0301_Field::kDescending);
    EXPECT_EQ(keys.GetField(1)->GetName(), "著者 <&>");
    EXPECT_EQ(keys.GetField(2)->GetOrder(), CM0301_Field::kAscending);

    // Saving brings everything into one form: attributes in a set order, "ascending" in lower
    // case, a missing num as 0, and the unknown encoding under the name of code 0. The csv format
    // is gone because that table has no rdb attribute.
    CXmlElement out("sort_keys");
    ASSERT_EQ(keys.Save(out), 0);
    EXPECT_EQ(Written(out),
              "<sort_keys><field num=\"3\" name=\"書名\" order=\"ascending\">"
              "<conversion_table num=\"2\" fname=\"C:\\t\\a.txt\" encoding=\"UnicodeBE\" sheet=\"\"/>"
              "<conversion_table num=\"0\" fname=\"/t/b.xlsx\" encoding=\"自動選択\" sheet=\"順\" rdb=\"yes\" "
              "format=\"xls\" search_field=\"2\" replace_field=\"3\" first_record=\"4\"/></field>"
              "<field num=\"1\" name=\"著者 &lt;&amp;&gt;\" order=\"descending\"/>"
              "<field num=\"0\" name=\"価格\" order=\"ascending\"/></sort_keys>");

    // A processed column's table writes "sheet" before "encoding" and reads back the same.
    const CXmlElement* rdbNode = node->Elements()[0]->Elements()[2];
    CM04020301_File column(nullptr);
    ASSERT_EQ(column.OpenKSX(*rdbNode), 0);
    CXmlElement file("file");
    ASSERT_EQ(column.Save(file), 0);
    EXPECT_EQ(Written(file), "<file num=\"0\" fname=\"/t/b.xlsx\" sheet=\"順\" encoding=\"自動選択\" rdb=\"yes\" "
                             "format=\"xls\" search_field=\"2\" replace_field=\"3\" first_record=\"4\"/>");
    CM04020301_File back(nullptr);
    ASSERT_EQ(back.OpenKSX(file), 0);
    CXmlElement again("file");
    ASSERT_EQ(back.Save(again), 0);
    EXPECT_EQ(again, file);
}

TEST_F(SortKeysTest, CopiesPasteAndViewCommitOwnTheirTables)
{
    CM0301_Field& source = AddKey({"/t/a.txt", "/t/b.txt"});
    source.m_strName = "書名";
    source.m_nOrder = CM0301_Field::kDescending;
    source.m_nNum = 7;
    // With false the name is dropped, while number, order and tables are copied. The tables are
    // new objects with the copy as parent, so deleting the copy leaves the source its own two.
    auto copy = std::make_unique<CM0301_Field>(source, false);
    EXPECT_TRUE(copy->GetName().isEmpty());
    EXPECT_EQ(copy->GetNum(), 7);
    EXPECT_EQ(copy->GetOrder(), CM0301_Field::kDescending);
    ASSERT_EQ(copy->GetTableCount(), 2);
    EXPECT_EQ(copy->GetTable(1)->m_strFName, "/t/b.txt");
    EXPECT_EQ(copy->GetTable(1)->m_pParent, copy.get());
    copy.reset();
    EXPECT_EQ(source.GetTableCount(), 2);

    CM0301_Field target(Doc().m_pSortKeys.get());
    target.m_strName = "価格";
    // The first three flags choose name, order and tables; the last says whether the source's name
    // may be used. When it is false, the name flag empties the target's name, even though the
    // source is called 書名.
    target.PasteParts(false, true, false, source, true);
    EXPECT_EQ(target.GetName(), "価格");
    EXPECT_EQ(target.GetOrder(), CM0301_Field::kDescending);
    EXPECT_EQ(target.GetTableCount(), 0);
    target.PasteParts(true, false, true, source, false);
    EXPECT_TRUE(target.GetName().isEmpty());
    ASSERT_EQ(target.GetTableCount(), 2);
    EXPECT_EQ(target.GetTable(1)->m_nNum, 2);
    // Source and target are the same key here: clearing the target's tables before copying them
    // would lose both.
    target.PasteParts(false, false, true, target, true); // from itself
    EXPECT_EQ(target.GetTableCount(), 2);
    // Pasted tables replace the old ones, so a source with none leaves the target with none.
    target.PasteParts(false, false, true, CM0301_Field(nullptr), true);
    EXPECT_EQ(target.GetTableCount(), 0);

    CSortKeyDialogValues dialog;
    dialog.name = "著者";
    dialog.order = CM0301_Field::kAscending;
    dialog.tables.push_back(std::make_unique<CM030101_ConversionTable>(nullptr, "/t/c.txt", 2));
    dialog.tables.back()->m_nNum = 5;
    // Numbers from the dialog are not kept: 5 becomes 1, the table's place in the key.
    target.SetFromDialog(dialog);
    EXPECT_EQ(target.GetName(), "著者");
    ASSERT_EQ(target.GetTableCount(), 1);
    EXPECT_EQ(target.GetTable(0)->m_nNum, 1);
    EXPECT_EQ(target.GetTable(0)->m_nEncoding, 2);

    CSortViewValues view;
    view.keys.push_back(std::make_unique<CM0301_Field>(target, true));
    view.keys.push_back(std::make_unique<CM0301_Field>(source, true));
    CM03_SortKeys& keys = *Doc().m_pSortKeys;
    // The view's keys replace the document's list and are renumbered, so the copy of source goes
    // from 7 to 2. The key that source refers to leaves the list here, so that reference must not
    // be used below.
    keys.SetFromView(view);
    ASSERT_EQ(keys.GetCount(), 2);
    EXPECT_EQ(keys.GetField(0)->GetName(), "著者");
    EXPECT_EQ(keys.GetField(1)->GetNum(), 2);
    EXPECT_EQ(keys.GetField(1)->m_pParent, &keys);
}

TEST_F(SortKeysTest, OpenKeepsATableThatFailsAndTheRunCheckRefusesIt)
{
    ASSERT_TRUE(WriteAllBytes(Path("a.txt"), "a\t1\n"));
    ASSERT_TRUE(WriteAllBytes(Path("c.txt"), "c\t3\n"));
    CM0301_Field& key = AddKey({Path("a.txt"), Path("b.txt"), Path("c.txt")});
    EXPECT_EQ(key.LoadTables(), 1);
    ASSERT_EQ(key.GetTableCount(), 3); // kept, not dropped
    EXPECT_EQ(key.GetTable(0)->GetSearchText(0), "a");
    EXPECT_EQ(key.GetTable(1)->GetTable(), nullptr);
    EXPECT_EQ(key.GetTable(2)->m_nNum, 3);
    EXPECT_EQ(Shown(), QStringList {Message(352, Path("b.txt"))});

    EXPECT_EQ(Doc().CheckConvTables(), 1);
    EXPECT_EQ(Shown().last(), Message(352, Path("b.txt")));
    // Once the file is there the check loads it.
    ASSERT_TRUE(WriteAllBytes(Path("b.txt"), "b\t2\n"));
    EXPECT_EQ(Doc().CheckConvTables(), 0);
    EXPECT_EQ(key.GetTable(1)->GetReplaceText(0), "2");

    // A cached table whose file went away; a workbook names its sheet.
    ASSERT_TRUE(QFile::remove(Path("c.txt")));
    // The rows of c.txt were already loaded, but the check asks for the file itself and fails
    // without it.
    EXPECT_EQ(Doc().CheckConvTables(), 1);
    EXPECT_EQ(Shown().last(), Message(352, Path("c.txt")));
    CM030101_ConversionTable& book = *key.GetTable(2);
    book.m_strFName = Path("book.xlsx");
    book.m_nRdb = 1;
    book.m_nFormat = CM030100_ConvTableFile::kFormatExcel;
    book.m_strSheet = "順";
    // Drops the link to the rows read from c.txt; the reference now names another source and must
    // not go on using them.
    book.DetachTable();
    EXPECT_EQ(Doc().CheckConvTables(), 1);
    EXPECT_EQ(Shown().last(), CStringTable::Load(350).replace("XXXX", Path("book.xlsx")).replace("YYYY", "順"));

    // A folder in the table's place is no missing file: the system's reason names it.
    ASSERT_TRUE(QDir().mkpath(Path("c.txt")));
    book.m_strFName = Path("c.txt");
    book.m_nRdb = 0;
    book.m_nFormat = CM030100_ConvTableFile::kFormatTsv;
    EXPECT_EQ(Doc().CheckConvTables(), 1);
    EXPECT_EQ(Shown().last(), Message(247, Path("c.txt") + "\r\n" + CFileReason::Text(EISDIR)));
}

TEST_F(SortKeysTest, ChangedTableIsReadAgainForEveryKeyThatSharesIt)
{
    const QString path = Path("t.txt");
    ASSERT_TRUE(WriteAllBytes(path, "#タイトル：旧\n\na\t1\n"));
    // Starting 100 seconds back leaves room for the later steps of 10 and 20 without a file time
    // in the future.
    const QDateTime t0 = QDateTime::currentDateTime().addSecs(-100);
    SetTime(path, t0);
    CM0301_Field& one = AddKey({path}, CTextEncoding::kUtf8);
    CM0301_Field& two = AddKey({path}, CTextEncoding::kUtf8);
    ASSERT_EQ(one.LoadTables() + two.LoadTables(), 0);
    CM030101_ConversionTable& first = *one.GetTable(0);
    CM030101_ConversionTable& second = *two.GetTable(0);
    ASSERT_EQ(first.GetTable(), second.GetTable());
    // Kept to show that a new read fills the same table object. Both references point at it, so
    // putting a new object in its place for one key would leave the other behind.
    CM030100_ConvTable* table = first.GetTable();
    EXPECT_EQ(Doc().CheckConvTables(), 0); // unchanged: nothing read

    // The new header turns the form from standard to h1, which has no script, so the old script
    // must be gone as well.
    ASSERT_TRUE(WriteAllBytes(path, "#タイトル：新\n#logic=\"h1\"\nb\t2\nc\t3\n"));
    SetTime(path, t0.addSecs(10));
    EXPECT_EQ(Doc().CheckConvTables(), 0);
    EXPECT_EQ(first.GetTable(), table);
    EXPECT_EQ(second.GetRecordCount(), 2);
    EXPECT_EQ(second.GetContents(), "新"); // the other key took the table's values
    EXPECT_EQ(second.GetForm(), CM030100_ConvTableFile::kFormH1);
    EXPECT_TRUE(table->GetScript().isEmpty());

    // A change that cannot be read keeps the rows and forgets the time, so the next check tries again.
    ASSERT_TRUE(WriteAllBytes(path, "#タイトル：壊\nd\t\xff\n"));
    SetTime(path, t0.addSecs(20));
    EXPECT_EQ(Doc().CheckConvTables(), 1);
    EXPECT_EQ(second.GetSearchText(0), "b");
    EXPECT_FALSE(table->GetFileTime().isValid());
    ASSERT_TRUE(WriteAllBytes(path, "#タイトル：直\nd\t4\n"));
    // The same time as the broken version, on purpose. Had the failed read remembered t0 + 20, the
    // mended file would look unchanged and the rows for b and c would stay.
    SetTime(path, t0.addSecs(20));
    EXPECT_EQ(Doc().CheckConvTables(), 0);
    EXPECT_EQ(first.GetSearchText(0), "d");
    EXPECT_EQ(first.GetContents(), "直");
}

TEST_F(SortKeysTest, OpeningAStyleSheetLoadsTheKeysTablesAndFailsAutomaticRunsOnAMissingOne)
{
    const CKeepMissingFileNames::Installed keepNames; // the opening goes on to the tables
    ASSERT_TRUE(WriteAllBytes(Path("a.txt"), "a\t1\n"));
    AddKey({Path("a.txt"), Path("gone.txt")});
    ASSERT_EQ(Doc().Save(Path("s.ksx")), 0);

    // Outside automatic mode a missing table does not fail the opening: the result is 0, and
    // message 352 names the file.
    ASSERT_EQ(m_app.OpenKSX(Path("s.ksx")), 0);
    const CM0301_Field& key = *m_app.GetDocument()->m_pSortKeys->GetField(0);
    ASSERT_EQ(key.GetTableCount(), 2);
    EXPECT_EQ(key.GetTable(0)->GetRecordCount(), 1);
    EXPECT_EQ(key.GetTable(0)->GetForm(), CM030100_ConvTableFile::kFormStandard);
    EXPECT_EQ(Shown().last(), Message(352, Path("gone.txt")));

    m_app.SetAutoMode(true);
    // The same style sheet now gives 1: in automatic mode gone.txt alone is enough to fail the
    // opening.
    EXPECT_EQ(m_app.OpenKSX(Path("s.ksx")), 1);
    m_app.SetAutoMode(false);
}
