/*
 * Drives CE12_AutoCreateKSX over a two-file sample database and checks the style statements it
 * makes from a tagged sample text. The fixture builds the application, document, database and
 * layout document anew for each test. Some tests go through ExecProc with its export; others hand
 * the text over directly, in the order load database, set text, check text, create statements.
 * Results are read back from the procedure flow, and the recording services supply the message
 * boxes shown and the nodes announced to the navigation tree. Refused or failed input must leave
 * the flow, the undo stack and the modified flag as they were.
 */
#include "core/HeadlessServices.h"
#include "core/ZWT.h"
#include "prepare/E11_CreateLayoutFile.h"
#include "prepare/E11_CreateSampleDB.h"
#include "prepare/E11_MakeKumiSample.h"
#include "prepare/E11_UseRecord.h"
#include "prepare/E12_AutoCreateKSX.h"
#include "tests/core/PtkTestHome.h"
#include "tests/prepare/SampleJob.h"

#include <gtest/gtest.h>

using namespace samplejob;

namespace {
// Quiet services that also record the nodes announced for the navigation tree.
class CTreeRecordingServices : public CHeadlessServices {
public:
    // Item ids of the node, the parent and the reference (0: none), and whether it goes after.
    void InsertFlowItem(CM0500_StyleItem* node, CM0500_StyleItem* parent, CM0500_StyleItem* reference,
                        bool after) override
    {
        // The second number is the parent's type rather than an id, so expectations compare it
        // with kRoot. A missing reference is stored as 0, as happens when the flow was empty
        // before the insertion.
        m_inserted.append({node->GetItemId(), parent->GetType(), reference ? reference->GetItemId() : 0, after ? 1 : 0});
    }
    QList<QList<int>> m_inserted;
};

// Sets up what one test needs and keeps borrowed pointers to the services and the document, both
// of which the application holds. The records are AB, C and DE in the first file and XYZ, ab and Q
// in the second. The expected values count on this order: C is the minimum, XYZ the maximum and AB
// the average record.
class E12_AutoCreateKSX : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        app.GetINI()->ReadINI();
        auto s = std::make_unique<CTreeRecordingServices>();
        s->SetQuiet(true);
        // The raw pointer has to be taken before the move, because the unique_ptr is empty once
        // the application has it.
        services = s.get();
        app.SetServices(std::move(s));
        app.ResetDocument();
        doc = app.GetDocument();
        AddColumn(*doc, "品名", 1, "1");
        AddColumn(*doc, "価格", 2, "");
        AddFile(*doc, {{"AB", "10"}, {"C", "5"}, {"DE", "100"}});
        AddFile(*doc, {{"XYZ", "20"}, {"ab", "30"}, {"Q", "40"}});
        CE11_CreateSampleDB sampleDB;
        // The sample records must exist before a test calls LoadSampleDB, so the database is
        // created here, after both columns and files are in place.
        ASSERT_EQ(sampleDB.ExecProc(), 0);
        autoDoc = home.MakeDocument("自動 生成.ptk", {"表紙", "本 文"}, {"cover", ""});
        doc->m_pFileProcess->m_pKSXAutoDoc->SetFromView({autoDoc, QStringLiteral("本 文"), {}});
    }
    CM05_ProcedureFlow& Flow() { return *doc->m_pProcedureFlow; }
    // "name: text" of every top-level statement, in flow order.
    QStringList Statements()
    {
        // Builds one string per direct child of the flow. A statement without linked contents
        // shows as "?", and an item that is no statement as "other", so an unexpected item breaks
        // the comparison instead of crashing it.
        QStringList out;
        for (const CM0500_StyleItem* item : Flow().GetChildren()) {
            const CM0501_StyleBun* node = item->AsStyleBun();
            out << (node ? node->m_strName + ": " + (node->GetLink() ? node->GetLink()->GetText() : "?") : "other");
        }
        return out;
    }
    // Replaces the section on disk through a document of its own, which stands in for a user
    // editing the sample between two steps. ASSERT leaves only this helper, so the calling test
    // continues after a failure here.
    void SetSection(const QString& text)
    {
        CPtkDocument ptk;
        ASSERT_EQ(ptk.Load(autoDoc), 0);
        ptk.SetSectionText(ptk.FindSection("本 文"), text);
        ASSERT_EQ(ptk.Save(autoDoc), 0);
    }
    void AddStatement(const QString& name)
    {
        // A null reference adds the node to the flow itself. This bypasses the step under test, so
        // the undo stack and the modified flag stay as they were, which the failed export test
        // depends on.
        CM0501_StyleBun* node = Flow().InsertStyleBunAfter(&Flow(), nullptr);
        ASSERT_NE(node, nullptr);
        node->m_strName = name;
    }
    // Checks and creates from a given text, without the layout application.
    int CreateFrom(CE12_AutoCreateKSX& run, const QString& text)
    {
        // Stops at the first step that fails, so a text refused by CheckTaggedText never reaches
        // CreateStyleBun.
        if (run.LoadSampleDB() != 0)
            return 1;
        run.SetExportedText(text);
        if (run.CheckTaggedText() != 0)
            return 1;
        return run.CreateStyleBun();
    }

    // The order of these members matters: app is built from home.Path(), so home must be declared
    // first. It is then also destroyed last, after the application that works in its folder.
    CPtkTestHome home;
    CZWTApp app{home.Path()};
    CTreeRecordingServices* services = nullptr;
    CKSX* doc = nullptr;
    QString autoDoc;
};
} // namespace

TEST_F(E12_AutoCreateKSX, WorkedExampleFromTheTypesetSampleRestyledByTheUser)
{
    // The sample text goes into the document as the sample creation puts it there.
    doc->m_pFileProcess->m_pSampleDoc->SetFromView({autoDoc, QStringLiteral("本 文"), {}});
    // Asks for the minimum, the average and one chosen record, "3/2", which is the third record of
    // the second file. These become the three labels expected below.
    doc->m_pFileProcess->m_pSampleRecord->SetFromView(1, 1, 0, "3/2");
    CE11_CreateSampleDB sampleDB;
    ASSERT_EQ(sampleDB.ExecProc(), 0);
    CE11_UseRecord use("3/2");
    ASSERT_EQ(use.CheckFormat(), 0);
    ASSERT_EQ(CE11_CreateLayoutFile(&sampleDB, &use).ExecProc(), 0);
    ASSERT_EQ(CE11_MakeKumiSample().ExecProc(), 0);

    // The user styles the average value and changes it.
    QString text = CPtkTestHome::SectionText(autoDoc, "本 文");
    const QString plain = QStringLiteral("<C xR=\"平均レコード\"/>\r\n<C xF=\"品名\">AB<C /xF>\r\n");
    ASSERT_TRUE(text.contains(plain)) << text.toStdString();
    // The database value is AB but the styled one is the full-width ＡＢ. Because they differ, the
    // statement must gain an xD tag with the database value and an xT tag with the sample's. S1
    // and S2 show that text around the field survives.
    text.replace(plain, QStringLiteral("<C xR=\"平均レコード\"/>\r\nS1<C xF=\"品名\">ＡＢ<C /xF>S2\r\n"));
    SetSection(text);
    // This name is already taken when the run starts, so the new minimum statement has to become
    // 最小レコード_1. The existing statement keeps its name and ends up last.
    AddStatement("最小レコード");

    // Taken before the run, so that comparing the listings afterwards shows whether the export
    // left a file behind.
    const QStringList exeFolder = QDir(home.FilePath("sys/ext_exe")).entryList(QDir::Files);
    CE12_AutoCreateKSX run;
    ASSERT_EQ(run.ExecProc(), 0) << services->ShownTexts().join("|").toStdString();
    EXPECT_EQ(run.GetRecordLabels(), QStringList({"最小レコード", "平均レコード", "3/2"}));
    EXPECT_EQ(run.GetNewStyleNames(), QStringList({"最小レコード_1", "平均レコード", "Rec_no_3/2"}));
    EXPECT_EQ(Statements(), QStringList({
                                "最小レコード_1: <C xF=\"品名\"/>\r",
                                "平均レコード: S1<C xF=\"品名\"/><C xD=\"AB\"/><C xT=\"ＡＢ\"/>S2\r",
                                "Rec_no_3/2: <C xF=\"品名\"/>\r",
                                "最小レコード: ",
                            }));
    EXPECT_TRUE(doc->m_bModified);
    EXPECT_TRUE(services->ShownTexts().isEmpty());
    EXPECT_EQ(QDir(home.FilePath("sys/ext_exe")).entryList(QDir::Files), exeFolder); // no result file left
}

TEST_F(E12_AutoCreateKSX, ChecksRefuseTextsTheyCannotRead)
{
    const QString r = QStringLiteral("<C xR=\"1\"/>\r\n");
    const struct {
        QString text;
        int result;
        QString message; // the start of the box's text
    } cases[] = {
        {r + "<C xF=\"品名\">v<C /xF>\r\n", 0, ""},
        {r + "<C xF=\"品名", 0, ""}, // no middle: the rest is not examined
        {"no tags at all", 1, "サンプル文書にレコードタグ「<C xR=\"～\">」が全くありません。"},
        {"<C xR=\"1\"", 1, "サンプル文書にレコードタグ「<C xR=\"～\">」が全くありません。"},
        {"styling\r\n" + r, 1, "サンプル文書の先頭がレコードタグ「<C xR=\"～\">」ではありません。"},
        {r + "<C xF=\"無い\">v<C /xF>", 1, "サンプル文書のフィールドタグ「<C xF=\"無い\">」に対応するデータが"},
        {r + "<C xF=\"品名\">v<C /xF>" + r + "<C xF=\"価格\">1", 1,
         "サンプル文書のフィールドタグ「<C xF=\"価格\">」に対応する終了タグがありません。"},
        {r + "<C xF=\"品名\">a<C xF=\"価格\">b<C /xF><C /xF>", 1,
         "サンプル文書のフィールドタグ「<C xF=\"品名\">」に対応する終了タグがありません。"},
    };
    // All cases share one flow and one list of shown texts. The number of boxes is therefore noted
    // before each case: an accepted text must add none and a refused one exactly one.
    for (const auto& c : cases) {
        const qsizetype shown = services->ShownTexts().size();
        CE12_AutoCreateKSX run;
        EXPECT_EQ(CreateFrom(run, c.text), c.result) << c.text.toStdString();
        if (c.result == 0) {
            EXPECT_EQ(services->ShownTexts().size(), shown) << c.text.toStdString();
            continue;
        }
        ASSERT_EQ(services->ShownTexts().size(), shown + 1) << c.text.toStdString();
        EXPECT_TRUE(services->ShownTexts().back().startsWith(c.message)) << services->ShownTexts().back().toStdString();
    }
    // Only the two texts that passed made statements.
    EXPECT_EQ(Flow().GetChildren().size(), 2u);
}

TEST_F(E12_AutoCreateKSX, AFailedExportChangesNothing)
{
    // A script that reports 200 in the result file it is given.
    WriteAllBytes(home.FilePath("sys/ext_exe/r200.vbs"),
                  "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in /r:*) printf 200 > \"${a#/r:}\";; esac; done\n");
    QFile::setPermissions(home.FilePath("sys/ext_exe/r200.vbs"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Listed after the script was written, so the script is in both listings and only a leftover
    // result file could make them differ.
    const QStringList before = QDir(home.FilePath("sys/ext_exe")).entryList(QDir::Files);
    AddStatement("既存");
    app.GetINI()->SetText(CZWTINI::kLayoutSoftExportExe, "r200.vbs");
    CE12_AutoCreateKSX run;
    EXPECT_EQ(run.ExecProc(), 1);
    // The usual exporter is put back so that the second failure comes from the missing document
    // and not from the script reporting 200.
    app.GetINI()->SetText(CZWTINI::kLayoutSoftExportExe, "k7_cntrl.vbs");
    EXPECT_EQ(QDir(home.FilePath("sys/ext_exe")).entryList(QDir::Files), before); // the result file is gone

    // A document that is not there.
    doc->m_pFileProcess->m_pKSXAutoDoc->SetFromView({home.FilePath("none.ptk"), QStringLiteral("本 文"), {}});
    EXPECT_EQ(CE12_AutoCreateKSX().ExecProc(), 1);

    ASSERT_EQ(services->ShownTexts().size(), 2);
    for (const QString& shown : services->ShownTexts())
        EXPECT_TRUE(shown.startsWith("サンプル文書からタグ付きテキストの書き出しに失敗しました。")) << shown.toStdString();
    EXPECT_EQ(Statements(), QStringList({"既存: "}));
    EXPECT_FALSE(doc->m_pUndoProcedureFlow->CanUndo());
    EXPECT_FALSE(doc->m_bModified);
    EXPECT_TRUE(CPtkTestHome::WaitGone());
}

TEST_F(E12_AutoCreateKSX, DatabaseValuesOfTheLabels)
{
    // ConvertFieldTag compares the sample's data with the value of the labelled record. Equal
    // values, as for Q in "3/2", give the bare reference. So does a label that finds no record:
    // number 0, a number too large for 32 bits, file 9 of two, or file 0. Quotes, < and & in the
    // data turn full-width inside the xT comment.
    CE12_AutoCreateKSX run;
    ASSERT_EQ(run.LoadSampleDB(), 0);
    const QString tag = QStringLiteral("<C xF=\"品名\">");
    const QString ref = QStringLiteral("<C xF=\"品名\"/>");
    const struct {
        QString label, data, expected;
    } cases[] = {
        {"3/2", "x", ref + "<C xD=\"Q\"/><C xT=\"x\"/>"},
        {"3/2", "Q", ref},
        {"3", "DE", ref},
        {"最大レコード", "XYZ", ref},
        {"最小レコード", "\"<&\"", ref + "<C xD=\"C\"/><C xT=\"”＜＆”\"/>"},
        {"0", "x", ref},
        {"9999999999", "x", ref},
        {"3/9", "x", ref},
        {"2/0", "x", ref},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run.ConvertFieldTag(c.label, tag, c.data), c.expected) << c.label.toStdString() << " " << c.data.toStdString();
    EXPECT_EQ(run.ConvertFieldTag("1", "<C xF=\"無い\">", "x"), "<C xF=\"無い\"/>");
}

TEST_F(E12_AutoCreateKSX, LineBreakSubstitutesAndCutComments)
{
    // Sets ￥ｎ as the substitute for a line break. Data with a real break is converted before the
    // comparison, so "a\r\nb" equals the stored "a￥ｎb" and needs no comment tags.
    doc->m_pFileProcess->m_pExcel->m_value = QStringLiteral("￥ｎ");
    CM0103_SampleDB& sample = *doc->m_pFileProcess->m_pSampleDB;
    const QString pair = QStringLiteral("\U00020B9F");
    // Comments are cut at 100 UTF-16 units. Here unit 100 would be the first half of a surrogate
    // pair, so the cut falls back to 99 units; the plain run of 150 c keeps all 100.
    const QString longValue = QString(99, u'a') + pair + QString(49, u'b'); // 150 units, a pair at 99-100
    sample.m_minRecord.Clear();
    sample.m_minRecord.AddField("品名", "a￥ｎb");
    sample.m_minRecord.AddField("価格", "");
    sample.m_maxRecord.Clear();
    sample.m_maxRecord.AddField("品名", longValue);
    sample.m_maxRecord.AddField("価格", QString(150, u'c'));
    CE12_AutoCreateKSX run;
    ASSERT_EQ(run.LoadSampleDB(), 0);
    EXPECT_EQ(run.ConvertFieldTag("最小レコード", "<C xF=\"品名\">", "a\r\nb"), "<C xF=\"品名\"/>");
    EXPECT_EQ(run.ConvertFieldTag("最小レコード", "<C xF=\"品名\">", "a\nc"),
              "<C xF=\"品名\"/><C xD=\"a￥ｎb\"/><C xT=\"a￥ｎc\"/>");
    EXPECT_EQ(run.ConvertFieldTag("最大レコード", "<C xF=\"品名\">", "x"),
              "<C xF=\"品名\"/><C xD=\"" + QString(99, u'a') + "...\"/><C xT=\"x\"/>");
    EXPECT_EQ(run.ConvertFieldTag("最大レコード", "<C xF=\"価格\">", "x"),
              "<C xF=\"価格\"/><C xD=\"" + QString(100, u'c') + "...\"/><C xT=\"x\"/>");
}

TEST_F(E12_AutoCreateKSX, StatementsGoToTheTopInDocumentOrderAndOneUndoTakesThemBack)
{
    // The same label twice tests naming within one run: the second statement becomes 最小レコード_1.
    // Line breaks after a record tag are dropped, even two in a row before C, while the break
    // ending A leaves a single \r.
    const QString text = QStringLiteral("<C xR=\"最小レコード\"/>\r\nA\r\n<C xR=\"最小レコード\"/>B<C xR=\"1\"/>\r\n\r\nC");
    { // An empty flow: the first is appended, the others follow it.
        CE12_AutoCreateKSX run;
        ASSERT_EQ(CreateFrom(run, text), 0);
        EXPECT_EQ(Statements(), QStringList({"最小レコード: A\r", "最小レコード_1: B", "Rec_no_1: C"}));
        ASSERT_EQ(services->m_inserted.size(), 3);
        const auto& items = Flow().GetChildren();
        EXPECT_EQ(services->m_inserted[0], QList<int>({items[0]->GetItemId(), CM0500_StyleItem::kRoot, 0, 1}));
        EXPECT_EQ(services->m_inserted[2], QList<int>({items[2]->GetItemId(), CM0500_StyleItem::kRoot, items[1]->GetItemId(), 1}));
    }
    // Existing items: the new block comes before the first of them.
    services->m_inserted.clear();
    doc->m_bModified = false;
    CE12_AutoCreateKSX run;
    ASSERT_EQ(CreateFrom(run, text), 0);
    EXPECT_EQ(Statements(), QStringList({"最小レコード_2: A\r", "最小レコード_3: B", "Rec_no_1_1: C", "最小レコード: A\r",
                                         "最小レコード_1: B", "Rec_no_1: C"}));
    // The reference is the item that was first before the run, now at index 3, and the final 0
    // means the node went before it.
    EXPECT_EQ(services->m_inserted.value(0),
              QList<int>({Flow().GetChildren()[0]->GetItemId(), CM0500_StyleItem::kRoot, Flow().GetChildren()[3]->GetItemId(), 0}));
    EXPECT_TRUE(doc->m_bModified);
    // A single Undo has to remove all three new statements, so the run must record them as one
    // step.
    ASSERT_EQ(doc->m_pUndoProcedureFlow->Undo(), 0);
    EXPECT_EQ(Statements(), QStringList({"最小レコード: A\r", "最小レコード_1: B", "Rec_no_1: C"}));
}

TEST_F(E12_AutoCreateKSX, UniqueNamesNeverOverflow)
{
    CE12_AutoCreateKSX run;
    EXPECT_EQ(run.GetUniqueStyleName("最小レコード"), "最小レコード");
    AddStatement("最小レコード");
    AddStatement("最小レコード_1");
    AddStatement("Rec_no_12");
    EXPECT_EQ(run.GetUniqueStyleName("最小レコード"), "最小レコード_2");
    // Rec_no_12 merely begins with Rec_no_1. That is enough to deny the bare name, but its 2 is
    // not read as a suffix number, so counting starts at _1.
    EXPECT_EQ(run.GetUniqueStyleName("Rec_no_1"), "Rec_no_1_1");
    AddStatement("最小レコード_99999999999");
    EXPECT_EQ(run.GetUniqueStyleName("最小レコード"), "最小レコード_100000000000");
    // This suffix exceeds 64 bits and has a leading zero. The next name must still be the exact
    // successor, without wrapping and without the zero.
    AddStatement("最小レコード_0999999999999999999999999");
    EXPECT_EQ(run.GetUniqueStyleName("最小レコード"), "最小レコード_1000000000000000000000000");
    // Conditions count too; shortcuts do not.
    CM0503_If* condition = Flow().InsertIfAfter(&Flow(), nullptr);
    ASSERT_NE(condition, nullptr);
    condition->m_strName = "平均レコード_4";
    EXPECT_EQ(run.GetUniqueStyleName("平均レコード"), "平均レコード_5");
    CM0501_StyleBun* shortcut = Flow().CreateStyleBunShortcut(&Flow(), *Flow().GetChildren()[0]->AsStyleBun(), nullptr);
    ASSERT_NE(shortcut, nullptr);
    shortcut->m_strName = "最大レコード";
    EXPECT_EQ(run.GetUniqueStyleName("最大レコード"), "最大レコード");
}
