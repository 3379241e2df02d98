#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "engine/E67_OutputTable.h"
#include "tests/engine/IntermediateTestDoc.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
const QString kPseudo = QStringLiteral("!#ＤＢファイル番号,!#ＤＢレコード番号,!#ＤＢ最終レコード番号,"
                                       "!#出力レコード番号,!#出力最終レコード番号");

// Columns A and C are used in the style sheet, B is not; two processed columns; three records in
// two files, in run order.
class OutputTableTest : public ::testing::Test, protected CIntermediateTestDoc {
protected:
    void SetUp() override
    {
        AddColumn("A", 1);
        AddColumn("B", 0);
        AddColumn("C\r\nc", 2);
        CM010101_Order* first = AddFile({{"a1", "b1", "x,y"}, {"a\r\n2", "b2", "say \"hi\""}});
        CM010101_Order* second = AddFile({{"a\n3", "b3", "c3"}});
        AddNewField("P");
        AddNewField("Q");
        UseDocument();
        run.m_aRecords = {second->GetRecord(0), first->GetRecord(0), first->GetRecord(1)};
        SetProcessed({{"p1", "q1"}, {"p,2", "q2"}, {"p\r\n3", "q3"}});
        table = doc->m_pExecution->m_pOutputTable.get();
        table->m_strFName = app.Folder() + "table.csv";
    }
    void Choose(const QString& name, short output, const QString& modName)
    {
        table->m_aField.push_back(std::make_unique<CM080801_Field>(table, name));
        table->m_aField.back()->m_nOutput = output;
        table->m_aField.back()->m_strModName = modName;
    }
    QString Write()
    {
        CE67_OutputTable writer(&run);
        EXPECT_EQ(writer.ExecProc(), 0);
        return ReadText(table->m_strFName);
    }

    CM0808_OutputTable* table = nullptr;
};

TEST_F(OutputTableTest, WithoutColumnChoiceEveryUsedColumnAndAllNumbersAreWrittenAsQuotedCsv)
{
    table->m_nFormat = 1;
    table->m_nFieldMod = 0;
    EXPECT_EQ(Write(), "A,C<br>c," + kPseudo + ",P,Q\r\n"
                       "\"a\n3\",c3,2,1,1,1,3,p1,q1\r\n"
                       "a1,\"x,y\",1,1,2,2,3,\"p,2\",q2\r\n"
                       "a<br>2,\"say \"\"hi\"\"\",1,2,2,3,3,p<br>3,q3\r\n");
}

TEST_F(OutputTableTest, ColumnChoiceSelectsAndRenamesByTheFirstEntryOfAName)
{
    table->m_nFormat = 0;
    table->m_nFieldMod = 1;
    Choose("A", 1, "Alpha");
    Choose("A", 0, "ignored");
    Choose("B", 1, "Beta"); // not used in the style sheet: never written
    Choose("!#出力レコード番号", 1, "No");
    Choose("P", 0, "Pe");
    Choose("Q", 1, "Q\r\nq");
    // Tab-separated values keep their commas; a lone line break is the return text, as CR LF is.
    EXPECT_EQ(Write(), "Alpha\tNo\tQ<br>q\r\n"
                       "a<br>3\t1\tq1\r\n"
                       "a1\t2\tq2\r\n"
                       "a<br>2\t3\tq3\r\n");
}

TEST_F(OutputTableTest, ColumnChoiceWithAnEmptyListWritesEmptyLines)
{
    table->m_nFieldMod = 1;
    EXPECT_EQ(Write(), "\r\n\r\n\r\n\r\n");
}

TEST_F(OutputTableTest, NoRecordsGiveTheHeaderOnly)
{
    run.m_aRecords.clear();
    SetProcessed({});
    EXPECT_EQ(Write(), "A,C<br>c," + kPseudo + ",P,Q\r\n");
}

// A style sheet that says シフトJIS (as the file dialog once offered) gets the table in UTF-16LE,
// one log line saying so, and keeps its own value.
TEST_F(OutputTableTest, AShiftJisTableIsWrittenInUtf16WithALogLineAndTheStyleSheetKeepsItsValue)
{
    table->m_nFormat = 1;
    table->m_nFieldMod = 0;
    const QString line = QStringLiteral("出力テーブルの文字コード「シフトJIS」は使えないため、Unicode（UTF-16LE）で出力します: ") + table->m_strFName;
    CTraceLog::Configure(app.Folder() + "log%02d.txt", 1);
    for (short encoding : {short(2), short(3)}) {
        table->m_nEncoding = encoding;
        const QString before = QFile::exists(CTraceLog::CurrentFile()) ? ReadUtf16Text(CTraceLog::CurrentFile()) : QString();
        EXPECT_TRUE(Write().startsWith("A,C<br>c,")) << encoding; // after FF FE
        const QString added = ReadUtf16Text(CTraceLog::CurrentFile()).mid(before.size());
        EXPECT_EQ(added.count(line), encoding == 2 ? 1 : 0) << added.toStdString();
        EXPECT_EQ(table->m_nEncoding, encoding);
    }
    CTraceLog::Configure(QString(), 1);
}

TEST_F(OutputTableTest, ATableInAMissingFolderFailsWithTheOutputError)
{
    table->m_strFName = app.Folder() + "missing/table.csv";
    CE67_OutputTable writer(&run);
    EXPECT_EQ(writer.ExecProc(), 1);
    EXPECT_FALSE(QFile::exists(table->m_strFName));
    ASSERT_EQ(app.Boxes().ShownTexts().size(), 1);
    EXPECT_TRUE(app.Boxes().ShownTexts().first().contains(table->m_strFName));
}
} // namespace
