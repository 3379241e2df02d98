// The example job of examples/ as scripts/demo runs it: the style sheet with this checkout's paths
// filled in must open without a single message, with every database, table and section loaded.
#include "core/HeadlessServices.h"
#include "core/ZWT.h"
#include "core/ZWTINI.h"
#include "engine/E60_Execution.h"
#include "model/KSX.h"
#include "model/M01_FileProcess.h"
#include "model/M0101_OrgDB.h"
#include "model/M0102_FldFormat.h"
#include "model/M02_RecordSelection.h"
#include "model/M030100_ConvTable.h"
#include "model/M030101_ConversionTable.h"
#include "model/M0301_Field.h"
#include "model/M03_SortKeys.h"
#include "model/M04020301_File.h"
#include "model/M040203_ConversionTable.h"
#include "model/M0402_NewField.h"
#include "model/M04_TextProcess.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M07_IfDefinitions.h"
#include "model/M0804_TemplateDoc.h"
#include "model/M0805_OutputText.h"
#include "model/M0806_OutputDoc.h"
#include "model/M0807_Intermediate.h"
#include "model/M0808_OutputTable.h"
#include "model/M08_Execution.h"
#include "platform/TextEncoding.h"
#include "prepare/E11_UseRecord.h"
#include "tests/engine/ExampleJob.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {
// The program version goes into a saved style sheet; the example carries "1.0".
class CExampleApp : public CZWTApp {
public:
    using CZWTApp::CZWTApp;
    void SetVersion(const QString& version) { m_strVersion = version; }
};

class ExampleJobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        services = StartQuietApp(app);
    }

    // The style sheet in the form the program reads, written the way scripts/demo writes it.
    QString WriteStyleSheet()
    {
        const QString path = examplejob::WriteStyleSheet(home);
        EXPECT_FALSE(path.isEmpty());
        return path;
    }

    CTestHome home;
    CExampleApp app{home.Path()};
    CHeadlessServices* services = nullptr;
};

const CM0402_NewField* NewField(const CKSX& doc, const QString& name)
{
    const CM04_TextProcess& process = *doc.m_pTextProcess;
    for (int i = 0; i < process.GetCount(); ++i)
        if (process.GetNewField(i)->m_strName == name)
            return process.GetNewField(i);
    return nullptr;
}
} // namespace

TEST_F(ExampleJobTest, OpensInAutomaticModeWithEveryDatabaseAndTableAndNoMessage)
{
    app.SetAutoMode(true); // a refused file or table fails the open here instead of being dropped
    const QString path = WriteStyleSheet();
    ASSERT_EQ(app.OpenKSX(path), 0) << services->ShownTexts().join("\n").toStdString();
    EXPECT_TRUE(services->ShownTexts().isEmpty()) << services->ShownTexts().join("\n").toStdString();
    const CKSX& doc = *app.GetDocument();

    // Both databases, with the same seven columns; quoted commas and line breaks stay in their value.
    const CM0101_OrgDB& db = *doc.m_pFileProcess->m_pOrgDB;
    ASSERT_EQ(db.m_aOrder.size(), 2u);
    EXPECT_EQ(db.m_aOrder[0]->GetRecordCount(), 24u);
    EXPECT_EQ(db.m_aOrder[1]->GetRecordCount(), 16u);
    const CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    const int code = fields.GetOrderIndex("商品コード");
    const int note = fields.GetOrderIndex("説明");
    ASSERT_GE(code, 0);
    ASSERT_GE(note, 0);
    const auto records = db.GetAllRecords();
    ASSERT_EQ(records.size(), 40u);
    EXPECT_EQ(records[0].GetValue(note), "細字、\"鉄ペン先\"");
    // A line break inside a value is held as the line-break text until the output.
    EXPECT_EQ(records[6].GetValue(note), "14金ペン先￥ｎ化粧箱入り");
    EXPECT_EQ(records[24].GetValue(code), "C100");
    EXPECT_EQ(records[27].GetValue(note), "イタチ毛, 細字用");

    EXPECT_EQ(doc.m_pRecordSelection->GetFieldCount(), 2);

    // Two sort keys, the first through the stroke-count table.
    const CM03_SortKeys& keys = *doc.m_pSortKeys;
    ASSERT_EQ(keys.GetCount(), 2);
    ASSERT_EQ(keys.GetField(0)->GetTableCount(), 1);
    const CM030101_ConversionTable& strokes = *keys.GetField(0)->GetTable(0);
    ASSERT_NE(strokes.GetTable(), nullptr);
    EXPECT_EQ(strokes.GetForm(), "h1形式");
    EXPECT_EQ(strokes.GetRecordCount(), 13);
    EXPECT_EQ(strokes.GetSearchText(0), "筆");
    EXPECT_EQ(strokes.GetReplaceText(0), "12筆");

    // Six processed columns; one table of each of the other forms, each loaded.
    EXPECT_EQ(doc.m_pTextProcess->GetCount(), 6);
    const struct {
        const char* column;
        const char* form;
        int rows;
    } tables[] = {{"価格表示", "標準形式", 1}, {"分類英名", "RDB 形式", 5}, {"説明文", "pl形式", 3}};
    for (const auto& t : tables) {
        const CM0402_NewField* field = NewField(doc, QString::fromUtf8(t.column));
        ASSERT_NE(field, nullptr) << t.column;
        ASSERT_EQ(field->m_pConversionTable->GetCount(), 1) << t.column;
        const CM04020301_File& file = *field->m_pConversionTable->GetFile(0);
        ASSERT_NE(file.GetTable(), nullptr) << t.column;
        EXPECT_EQ(file.GetForm(), QString::fromUtf8(t.form)) << t.column;
        EXPECT_EQ(file.GetRecordCount(), t.rows) << t.column;
    }
    EXPECT_EQ(NewField(doc, "分類英名")->m_pConversionTable->GetFile(0)->GetReplaceText(4), "Office supplies");
    EXPECT_TRUE(NewField(doc, "説明文")->m_pConversionTable->GetFile(0)->GetTable()->GetScript().contains("tr{0-9A-Za-z.}"));
    EXPECT_TRUE(NewField(doc, "価格表示")->m_pConversionTable->GetFile(0)->GetTable()->GetScript().contains(
        "($_ =~ s/(\\d)(?=(\\d{3})+(?!\\d))/$1,/g)"));
    ASSERT_NE(NewField(doc, "管理番号"), nullptr);
    EXPECT_EQ(NewField(doc, "管理番号")->GetInFieldCount(), 2);

    // The flow's definitions, with field tags unescaped.
    ASSERT_EQ(doc.m_pStyleDefinitions->GetStyleBunCount(), 8);
    EXPECT_EQ(doc.m_pStyleDefinitions->GetStyleBun(5)->GetText(), "<P s=\"注記\"><C xF=\"入数\"/></P>\r");
    EXPECT_EQ(doc.m_pIfDefinitions->GetIfCount(), 5);

    // Every output of a batch run is on, into the installation's work folder.
    const CM08_Execution& run = *doc.m_pExecution;
    EXPECT_EQ(run.m_pOutputTable->m_nOutput, 1);
    EXPECT_EQ(run.m_pOutputText->m_nOutput, 1);
    EXPECT_EQ(run.m_pOutputText->m_nEncoding, 2);
    EXPECT_EQ(run.m_pOutputDoc->m_nOutput, 1);
    EXPECT_EQ(run.m_pTemplateDoc->GetSection(), "本文");
    ASSERT_EQ(run.m_aIntermediate.size(), 3u);
    for (const auto& file : run.m_aIntermediate) {
        EXPECT_EQ(file->m_nOutput, 1);
        EXPECT_TRUE(file->m_strFName.startsWith(home.FilePath("usr/work/"))) << file->m_strFName.toStdString();
    }
}

// The batch-run view completes the output table before it runs; the example's is complete
// already, under names of its own, so the view writes what the automatic run writes.
TEST_F(ExampleJobTest, OutputTableIsCompleteAndItsNamesAreUnique)
{
    ASSERT_EQ(app.OpenKSX(WriteStyleSheet()), 0);
    CM0808_OutputTable& table = *app.GetDocument()->m_pExecution->m_pOutputTable;
    const auto columns = [&table] {
        QStringList out;
        for (const auto& field : table.m_aField)
            out << QStringLiteral("%1|%2|%3").arg(field->m_strName).arg(field->m_nOutput).arg(field->m_strModName);
        return out;
    };
    const QStringList stored = columns();
    table.UpdateFieldList();
    EXPECT_EQ(columns(), stored);
    QStringList names, written;
    for (const auto& field : table.m_aField) {
        EXPECT_FALSE(names.contains(field->m_strModName)) << field->m_strModName.toStdString();
        names << field->m_strModName;
        if (field->m_nOutput == 1)
            written << field->m_strModName;
    }
    EXPECT_EQ(written, QStringList({"品番", "品名", "分類", "在庫数", "掲載番号", "価格", "管理番号"}));
}

// The example is written the way the program writes a style sheet: saving it again changes
// nothing but the program version.
TEST_F(ExampleJobTest, SavingItAgainGivesTheSameBytes)
{
    app.SetVersion(QStringLiteral("1.0"));
    const QString path = WriteStyleSheet();
    ASSERT_EQ(app.OpenKSX(path), 0);
    const QString saved = home.FilePath("usr/work/saved.ksx");
    ASSERT_EQ(app.GetDocument()->Save(saved), 0);
    const QByteArray before = ReadAllBytes(path);
    const QByteArray after = ReadAllBytes(saved);
    const auto text = [](const QByteArray& b) {
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData()), b.size() / 2).split("\r\n");
    };
    const QStringList want = text(before);
    const QStringList got = text(after);
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(after, before);
}

// A test run on the first three records, as the test-run view starts it: no selection, no sort,
// the records in file order, the test tagged text in Shift-JIS and nothing else.
TEST_F(ExampleJobTest, TestRunOnThreeRecordsWritesTheTestTaggedText)
{
    ASSERT_EQ(app.OpenKSX(WriteStyleSheet()), 0);
    CE11_UseRecord use(QStringLiteral("1-3"));
    ASSERT_EQ(use.CheckFormat(), 0);
    CE60_Execution run(1, &use);
    ASSERT_EQ(run.ExecProc(), 0) << services->ShownTexts().join("\n").toStdString();
    EXPECT_TRUE(services->ShownTexts().isEmpty());

    QString text;
    ASSERT_TRUE(CTextEncoding::Decode(ReadAllBytes(home.FilePath("usr/work/カタログ_テスト.txt")), CTextEncoding::kShiftJIS,
                                      text)
                    .ok());
    EXPECT_EQ(text, QStringLiteral("<Rule type=\"細線\"/>\r\n"
                                   "<P s=\"分類見出し\">筆記具　Writing instruments</P>\r\n"
                                   "<P s=\"商品\">1．万年筆　黒　<C s=\"品番\">A001-1</C><Tab/><C s=\"太字\">3,500円</C>★</P>\r\n"
                                   "<P s=\"説明\">［ま］細字、\"鉄ペン先\"</P>\r\n"
                                   "<P s=\"商品\">2．鉛筆（１２本）　<C s=\"品番\">A002-1</C><Tab/>600円</P>\r\n"
                                   "<P s=\"注記\">入数：１２本</P>\r\n"
                                   "<P s=\"説明\">［え］ＨＢ、六角軸</P>\r\n"
                                   "<P s=\"商品\">3．色鉛筆（２４色）　<C s=\"品番\">A003-1</C><Tab/>1,800円</P>\r\n"
                                   "<P s=\"注記\">入数：２４色</P>\r\n"
                                   "<P s=\"説明\">［い］水彩にも使える芯、缶入り</P>\r\n"
                                   "<Rule type=\"細線\"/>\r\n"
                                   "<P s=\"奥付\">掲載　3　点</P>\r\n"));
    EXPECT_FALSE(QFile::exists(home.FilePath("usr/work/カタログ_タグ付き.txt")));
    EXPECT_FALSE(QFile::exists(home.FilePath("usr/work/カタログ一覧.tsv")));
    EXPECT_FALSE(QFile::exists(home.FilePath("usr/work/カタログ_行抽出後.tsv")));
}

// The batch run inside the process (no layout stand-in needed, so it also runs in builds without
// the executables): every record's tagged text as the job defines it, and the intermediate files.
TEST_F(ExampleJobTest, BatchRunInTheProcessWritesTheExpectedTaggedText)
{
    ASSERT_EQ(app.OpenKSX(WriteStyleSheet()), 0);
    app.GetDocument()->m_pExecution->m_pOutputDoc->m_nOutput = 0;
    CE60_Execution run(0);
    ASSERT_EQ(run.ExecProc(), 0) << services->ShownTexts().join("\n").toStdString();
    EXPECT_TRUE(services->ShownTexts().isEmpty());
    EXPECT_EQ(run.m_aRecords.size(), 35u);

    QFile expected(TestDataPath("example/catalogue_tagged.txt"));
    ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
    QString text;
    ASSERT_TRUE(CTextEncoding::Decode(ReadAllBytes(home.FilePath("usr/work/カタログ_タグ付き.txt")), CTextEncoding::kShiftJIS,
                                      text)
                    .ok());
    EXPECT_EQ(text, QString::fromUtf8(expected.readAll()));
    for (const char* name : {"カタログ_行抽出後.tsv", "カタログ_ソート後.tsv", "カタログ_列加工後.tsv", "カタログ一覧.tsv"})
        EXPECT_GT(ReadAllBytes(home.FilePath(QStringLiteral("usr/work/") + QString::fromUtf8(name))).size(), 1000) << name;
}
