/*
 * Tests the sample database of the document model: a title row and three records (minimum,
 * average, maximum) that come either from a tab-separated text file or from records kept in the
 * style sheet. Both sources are checked against the column definitions, so the fixture first loads
 * two columns, A and B. A test then sets m_strFName or fills the stored records, runs one
 * conversion, and compares the rows, the stored records and the last message box. A conversion
 * that fails is expected to return 1, show a message and leave the four rows empty.
 */
#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <cerrno>
#include <gtest/gtest.h>

namespace {
// Builds the expected message from the same string table the model uses, with x in place of the
// XXXX marker. A string without the marker comes back unchanged.
QString Filled(int id, const QString& x)
{
    return CStringTable::Load(id).replace(QStringLiteral("XXXX"), x);
}

// What the messages name for rows built from the records the style sheet keeps.
const QString kOwnRecords = QStringLiteral("（この KSX に保存されたサンプルレコード）");

// Flattens a row into a list, so one comparison checks the number of fields, their order and their
// values.
QStringList Values(const CM010101_DBRecord& row)
{
    QStringList out;
    for (int i = 0; i < row.GetFieldCount(); ++i)
        out << row.GetValue(i);
    return out;
}

class SampleDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so the tests can rely on
        // the folder and the two columns being there.
        ASSERT_TRUE(QDir(m_app.Folder()).mkpath("usr/work"));
        auto defs = CXmlReader::Parse(QStringLiteral("<fld_format><order num=\"1\" ksx=\"1\" layout=\"1\" name=\"A\"/>"
                                                     "<order num=\"2\" ksx=\"2\" layout=\"2\" name=\"B\"/></fld_format>"));
        ASSERT_TRUE(defs);
        ASSERT_EQ(Process().m_pFldFormat->OpenKSX(*defs), 0);
    }
    CM01_FileProcess& Process() { return *m_doc.m_pFileProcess; }
    CM0103_SampleDB& DB() { return *Process().m_pSampleDB; }
    QStringList Shown() { return m_app.Boxes().ShownTexts(); }
    // Writes to the same sample.txt on repeated calls, so a later text replaces the earlier one.
    // The check is an EXPECT because ASSERT needs a function that returns void.
    QString WriteFile(const QString& text)
    {
        const QString path = m_app.Folder() + "sample.txt";
        EXPECT_EQ(CUtf16TextFile::WriteWhole(path, text), 0);
        return path;
    }
    // Field counts are not negative, so a sum of zero means that the title and the three records
    // are empty together.
    bool RowsEmpty()
    {
        return DB().m_title.GetFieldCount() + DB().m_min.GetFieldCount() + DB().m_ave.GetFieldCount() +
                   DB().m_max.GetFieldCount() == 0;
    }

    // Declared before the document, so the application is built first and destroyed last.
    CModelTestApp m_app;
    CKSX m_doc;
};

TEST_F(SampleDBTest, FileWithBlankLinesAndExtraRowsFillsStoredRecords)
{
    // The blank lines are skipped. After the title A, B the next three rows become minimum (a, b),
    // average (aa, bb) and maximum (aaa, bbb); the row x, y is one too many and is ignored without
    // a message.
    DB().m_strFName = WriteFile("A\tB\r\n\r\na\tb\r\naa\tbb\r\n\r\naaa\tbbb\r\nx\ty\r\n");
    // A leftover that loading must replace: if the fields of the file were appended to it, the
    // count checked below would be 3 instead of 2.
    DB().m_minRecord.AddField("old", "kept?");
    ASSERT_EQ(DB().CvtSampleDBFile2KSX(), 0);
    EXPECT_TRUE(Shown().isEmpty());
    EXPECT_EQ(Values(DB().m_title), QStringList({"A", "B"}));
    EXPECT_EQ(Values(DB().m_max), QStringList({"aaa", "bbb"}));
    ASSERT_EQ(DB().m_minRecord.GetFieldCount(), 2);
    // A stored field pairs a title with the value in the same column, here B from the title row
    // with b from the minimum row.
    EXPECT_EQ(DB().m_minRecord.GetField(1).m_strName, "B");
    EXPECT_EQ(DB().m_minRecord.GetField(1).m_strValue, "b");
    EXPECT_EQ(DB().m_aveRecord.GetField(0).m_strValue, "aa");
    EXPECT_TRUE(DB().HasRecords());
}

TEST_F(SampleDBTest, BadFilesShowTheirMessageAndLeaveNothingLoaded)
{
    // In order, the texts have two records instead of three (284), three titles for two columns
    // (285), a record with one value for two columns (286), the titles in the wrong order (289)
    // and no content (281).
    struct Case {
        const char* text;
        int message;
    } cases[] = {
        {"A\tB\r\na\tb\r\naa\tbb\r\n", 284},
        {"A\tB\tC\r\na\tb\r\naa\tbb\r\naaa\tbbb\r\n", 285},
        {"A\tB\r\na\r\naa\tbb\r\naaa\tbbb\r\n", 286},
        {"B\tA\r\na\tb\r\naa\tbb\r\naaa\tbbb\r\n", 289},
        {"", 281},
    };
    for (const Case& c : cases) {
        // The stored minimum is reset to one known field, so the last check of the loop shows that
        // a failed conversion leaves the stored records alone.
        DB().m_minRecord.Clear();
        DB().m_minRecord.AddField("A", "stays");
        DB().m_strFName = WriteFile(QString::fromUtf8(c.text));
        EXPECT_EQ(DB().CvtSampleDBFile2KSX(), 1) << c.message;
        ASSERT_FALSE(Shown().isEmpty());
        EXPECT_EQ(Shown().last(), Filled(c.message, DB().m_strFName));
        EXPECT_TRUE(RowsEmpty()) << c.message;
        EXPECT_EQ(DB().m_minRecord.GetField(0).m_strValue, "stays");
    }
    DB().m_strFName = m_app.Folder() + "missing.txt";
    EXPECT_EQ(DB().LoadSampleDB(), 1);
    EXPECT_EQ(Shown().last(), Filled(280, DB().m_strFName));
    CUnsearchableFolder locked(m_app.Folder() + "locked");
    // The file has to be written before the folder is locked; afterwards it could not be reached.
    // It exists, so the expected message is 247 with the system's reason, not the 280 of a missing
    // file.
    ASSERT_TRUE(WriteAllBytes(locked.FilePath("db.txt"), "x") && locked.Lock());
    DB().m_strFName = locked.FilePath("db.txt");
    // File modes do not hold back root, and without them no EACCES would arise, hence the wrapper
    // around the call.
    EXPECT_EQ(RunBoundByFileModes([&] { return DB().LoadSampleDB(); }), 1);
    EXPECT_EQ(Shown().last(), Filled(247, DB().m_strFName + "\r\n" + CFileReason::Text(EACCES)));
    // An empty file name fails as well, but without a message, so the number of boxes must stay
    // the same.
    const qsizetype before = Shown().size();
    DB().m_strFName.clear();
    EXPECT_EQ(DB().LoadSampleDB(), 1);
    EXPECT_EQ(Shown().size(), before);
}

TEST_F(SampleDBTest, RowsRebuiltFromStoredRecords)
{
    for (CM0103_Record* r : {&DB().m_aveRecord, &DB().m_maxRecord, &DB().m_minRecord}) {
        r->AddField("A", "v1");
        // The second value holds characters that have a special meaning in XML or are easily
        // normalized there.
        r->AddField("B", "v2<\r\n");
    }
    // The three records are equal up to here. Changing one value of the minimum makes it visible
    // if the row were built from another record.
    DB().m_minRecord.m_aField[0]->m_strValue = "min";
    ASSERT_EQ(DB().CvtKSX2SampleDB(), 0);
    EXPECT_EQ(Values(DB().m_title), QStringList({"A", "B"}));
    EXPECT_EQ(Values(DB().m_min), QStringList({"min", "v2<\r\n"}));
    EXPECT_EQ(DB().m_min.AsRecord().GetKind(), CM010101_DBRecord::kSample);
    // The lookup goes by title in the minimum row. An unknown title gives no value at all, which
    // differs from a column that holds an empty text.
    EXPECT_EQ(DB().FindFieldValueMin("A"), QString("min"));
    EXPECT_FALSE(DB().FindFieldValueMin("C").has_value());

    // A line break and a less-than sign survive the style sheet.
    CXmlElement saved("sample_db");
    // The element goes from Save straight to OpenKSX of a second document, so what is read there
    // can come from the saved element alone.
    ASSERT_EQ(DB().Save(saved), 0);
    CKSX other;
    ASSERT_EQ(other.m_pFileProcess->m_pSampleDB->OpenKSX(saved), 0);
    EXPECT_EQ(other.m_pFileProcess->m_pSampleDB->m_maxRecord.GetField(1).m_strValue, QString("v2<\r\n"));

    // With the maximum gone, two records remain and the message is 284. Once the average is
    // cleared too, the minimum alone gives 281, the number an empty file gives.
    DB().m_maxRecord.Clear();
    EXPECT_EQ(DB().CvtKSX2SampleDB(), 1);
    EXPECT_EQ(Shown().last(), Filled(284, kOwnRecords));
    EXPECT_TRUE(RowsEmpty());
    DB().m_aveRecord.Clear();
    EXPECT_EQ(DB().CvtKSX2SampleDB(), 1);
    EXPECT_EQ(Shown().last(), Filled(281, kOwnRecords));
    // None of the three (サンプル作成 never ran, as in a new style sheet): said as such, not as damage.
    DB().m_minRecord.Clear();
    EXPECT_TRUE(DB().IsAbsent());
    EXPECT_EQ(DB().CvtKSX2SampleDB(), 1);
    EXPECT_EQ(Shown().last(), CStringTable::Load(1110));
    EXPECT_TRUE(RowsEmpty());
}

// The input gained a column after サンプル作成 (134 はい adopted it): the stored records no longer
// match the columns. 285 says the rows are the style sheet's own, even where "fname" names a file
// they did not come from, and how to make them again.
TEST_F(SampleDBTest, StoredRecordsThatNoLongerMatchTheColumnsAreNamedAsTheStyleSheetsOwn)
{
    // The three records agree with one another and with the old columns A and B, so the added
    // column C is what makes them fail.
    for (CM0103_Record* r : {&DB().m_aveRecord, &DB().m_maxRecord, &DB().m_minRecord}) {
        r->AddField("A", "a");
        r->AddField("B", "b");
    }
    auto defs = CXmlReader::Parse(QStringLiteral("<fld_format><order num=\"1\" ksx=\"1\" layout=\"1\" name=\"A\"/>"
                                                 "<order num=\"2\" ksx=\"2\" layout=\"2\" name=\"B\"/>"
                                                 "<order num=\"3\" ksx=\"3\" layout=\"3\" name=\"C\"/></fld_format>"));
    ASSERT_TRUE(defs);
    ASSERT_EQ(Process().m_pFldFormat->OpenKSX(*defs), 0);
    // Tried without a file name and with one. The message has to name the stored records both
    // times, which shows that m_strFName plays no part in it.
    for (const QString& fname : {QString(), m_app.Folder() + "old sample.txt"}) {
        DB().m_strFName = fname;
        EXPECT_EQ(DB().CvtKSX2SampleDB(), 1);
        ASSERT_FALSE(Shown().isEmpty());
        EXPECT_EQ(Shown().last(), Filled(285, kOwnRecords));
        EXPECT_TRUE(Shown().last().contains("「サンプル作成」をやり直してください")) << Shown().last().toStdString();
    }
}

TEST_F(SampleDBTest, RepeatedTitleFindsTheLaterColumn)
{
    auto defs = CXmlReader::Parse(QStringLiteral("<fld_format><order num=\"1\" ksx=\"1\" layout=\"1\" name=\"A\"/>"
                                                 "<order num=\"2\" ksx=\"2\" layout=\"2\" name=\"A\"/></fld_format>"));
    // Drops the columns A and B loaded by SetUp before the two columns that share the name A are
    // read.
    Process().m_pFldFormat->m_aOrder.clear();
    ASSERT_EQ(Process().m_pFldFormat->OpenKSX(*defs), 0);
    DB().m_strFName = WriteFile("A\tA\r\n1\t2\r\n3\t4\r\n5\t6\r\n");
    ASSERT_EQ(DB().LoadSampleDB(), 0);
    // Both titles are A, over 1 and 2 in the minimum row. The lookup must give 2, the value of the
    // later column.
    EXPECT_EQ(DB().FindFieldValueMin("A"), QString("2"));
}

TEST_F(SampleDBTest, ElementWithoutChildrenHasNoRecords)
{
    // The file name is read from the attribute, while an unknown child element does not count as a
    // record.
    auto node = CXmlReader::Parse(QStringLiteral("<sample_db fname=\"/x\"><other/></sample_db>"));
    ASSERT_EQ(DB().OpenKSX(*node), 0);
    EXPECT_EQ(DB().GetFName(), "/x");
    EXPECT_FALSE(DB().HasRecords());
}
} // namespace
