/*
 * Runs the sample engines in sequence over small in-memory jobs and compares the tagged text file
 * they write. The sample database must run first, since it supplies the minimum, average and
 * maximum records, and the record choice must be parsed before the layout engine uses it. Results
 * are read back from the path stored in the document, so each reset has to set the paths again.
 */
#include "prepare/E11_CreateLayoutFile.h"
#include "prepare/E11_CreateSampleDB.h"
#include "prepare/E11_UseRecord.h"
#include "tests/model/ModelTestApp.h"
#include "tests/prepare/SampleJob.h"

#include <gtest/gtest.h>

using namespace samplejob;

namespace {
class E11_CreateLayoutFile : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    // Also called inside a test's loop. The document pointer is fetched after each reset so that
    // no pointer from before it is used.
    void Reset()
    {
        app.ResetDocument();
        doc = app.GetDocument();
        doc->m_pInitial->m_FrequencyTable.SetValue(app.Folder() + "freq.tsv");
        doc->m_pInitial->m_SampleText.SetValue(TextPath());
    }
    QString TextPath() const { return app.Folder() + "サンプル文書用tag付き.txt"; }
    // Runs the sample database and the sample text; gives the text's lines.
    QStringList Run(short min, short ave, short max, const QString& records, int* result = nullptr)
    {
        // SetFromView takes the average first, whereas Run takes the minimum first; swapping them
        // would switch on the wrong sample record.
        doc->m_pFileProcess->m_pSampleRecord->SetFromView(ave, min, max, records);
        CE11_CreateSampleDB sampleDB;
        EXPECT_EQ(sampleDB.ExecProc(), 0);
        CE11_UseRecord use(records);
        EXPECT_EQ(use.CheckFormat(), 0);
        // The engine gets pointers to both earlier engines, so they must live until ExecProc
        // returns.
        CE11_CreateLayoutFile text(&sampleDB, &use);
        const int r = text.ExecProc();
        if (result)
            *result = r;
        else
            EXPECT_EQ(r, 0);
        return ReadLines(TextPath());
    }

    CModelTestApp app;
    CKSX* doc = nullptr;
};
} // namespace

TEST_F(E11_CreateLayoutFile, WorkedExampleWithTwoFiles)
{
    AddColumn(*doc, "品名", 1, "1");
    AddColumn(*doc, "価格", 2, "2");
    AddFile(*doc, {{"AB", "10"}, {"C", "5"}, {"DE", "100"}});
    AddFile(*doc, {{"XYZ", "20"}, {"ab", "30"}, {"Q", "40"}});
    // The name lengths are 2, 1, 2, 3, 2, 1: C is the earliest shortest, and AB the first of the
    // commonest length, also nearest the mean 11/6. Each column is chosen by itself. Choice 2 is
    // C/5 in file 1 and 3/2 is Q/40 in file 2; the maximum is off.
    EXPECT_EQ(Run(1, 1, 0, "2,3/2"), QStringList({
                                         "<C xR=\"最小レコード\"/>",
                                         "<C xF=\"品名\">C<C /xF>",
                                         "<C xF=\"価格\">5<C /xF>",
                                         "<C xR=\"平均レコード\"/>",
                                         "<C xF=\"品名\">AB<C /xF>",
                                         "<C xF=\"価格\">10<C /xF>",
                                         "<C xR=\"2\"/>",
                                         "<C xF=\"品名\">C<C /xF>",
                                         "<C xF=\"価格\">5<C /xF>",
                                         "<C xR=\"3/2\"/>",
                                         "<C xF=\"品名\">Q<C /xF>",
                                         "<C xF=\"価格\">40<C /xF>",
                                     }));
    // The ini's second part follows the record tag, unescaped like it.
    app.GetINI()->SetText(CZWTINI::kSampleRecordComment2, QStringLiteral("＜P＞"));
    EXPECT_EQ(Run(0, 0, 1, "").value(0), "<C xR=\"最大レコード\"/><P>");
}

TEST_F(E11_CreateLayoutFile, EdgeCasesOfTheSequenceAndTheValues)
{
    // Fields are written by layout position from 1 up to the first unused one, so column c at
    // position 4 is lost when 3 is free. A value that looks like a placeholder must come out
    // unchanged, and the CR LF inside x and y splits one field over two expected lines.
    const struct {
        const char* what;
        QStringList layouts; // of columns a, b, c
        short min, ave, max;
        QString records;
        QStringList lines;
    } cases[] = {
        {"all off, no records: the mark only", {"1", "2", ""}, 0, 0, 0, "", {}},
        {"no position 1: record lines only", {"2", "3", ""}, 1, 0, 0, "1", {"<C xR=\"最小レコード\"/>", "<C xR=\"1\"/>"}},
        {"a gap: position 4 unused", {"1", "2", "4"}, 0, 0, 0, "1",
         {"<C xR=\"1\"/>", "<C xF=\"a\">a1<C /xF>", "<C xF=\"b\">%field_name%<C /xF>"}},
        {"a column at two positions", {"1,3", "2", ""}, 0, 0, 0, "1",
         {"<C xR=\"1\"/>", "<C xF=\"a\">a1<C /xF>", "<C xF=\"b\">%field_name%<C /xF>", "<C xF=\"a\">a1<C /xF>"}},
        {"a record named twice, one of file 2", {"", "", "1"}, 0, 0, 0, "1,1,2/2",
         {"<C xR=\"1\"/>", "<C xF=\"c\">x", "y<C /xF>", "<C xR=\"1\"/>", "<C xF=\"c\">x", "y<C /xF>", "<C xR=\"2/2\"/>",
          "<C xF=\"c\"><C /xF>"}},
    };
    for (const auto& c : cases) {
        Reset();
        AddColumn(*doc, "a", 1, c.layouts[0]);
        AddColumn(*doc, "b", 2, c.layouts[1]);
        AddColumn(*doc, "c", 3, c.layouts[2]);
        AddFile(*doc, {{"a1", "%field_name%", "x\r\ny"}});
        // These records hold one value only, so column c of record 2/2 is written as an empty
        // field.
        AddFile(*doc, {{"a2"}, {"a3"}});
        EXPECT_EQ(Run(c.min, c.ave, c.max, c.records), c.lines) << c.what;
        EXPECT_TRUE(ReadAllBytes(TextPath()).startsWith(CUtf16TextFile::Bom())) << c.what;
    }
}

TEST_F(E11_CreateLayoutFile, AFileThatCannotBeWrittenFails)
{
    AddColumn(*doc, "a", 1, "1");
    AddFile(*doc, {{"v"}});
    doc->m_pInitial->m_SampleText.SetValue(app.Folder() + "no/such/folder/t.txt");
    int result = 0;
    // Passing result keeps Run from expecting 0. The frequency table has its own path, so only the
    // text step fails.
    Run(1, 1, 1, "", &result);
    EXPECT_EQ(result, 1);
}
