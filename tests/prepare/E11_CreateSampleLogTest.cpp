/*
 * Checks the log that sums up a sample run, both through the getters and line by line. Record
 * counts come from the document's file list, while byte sizes come from the files on disk, so a
 * test can set them independently. The record choice must pass CheckFormat before the log engine
 * uses it. The minimum, average and maximum flags are read from the document instead.
 */
#include "prepare/E11_CreateSampleLog.h"
#include "prepare/E11_UseRecord.h"
#include "tests/model/ModelTestApp.h"
#include "tests/prepare/SampleJob.h"

#include <gtest/gtest.h>

using namespace samplejob;

namespace {
class E11_CreateSampleLog : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.ResetDocument();
        doc = app.GetDocument();
        app.GetINI()->SetText(CZWTINI::kSampleLogFName, app.Folder() + "サンプル作成結果.txt");
        doc->m_pInitial->m_SampleText.SetValue(app.Folder() + "text.txt");
    }
    // Input files of these sizes (sparse) and record counts.
    void AddInput(const QString& name, qint64 bytes, int records)
    {
        // The file's content is never meant to match the records: resize only gives it a length,
        // and AddFile puts the records straight into the document.
        QFile f(app.Folder() + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(bytes));
        AddFile(*doc, QList<QStringList>(records, QStringList{"v"}), app.Folder() + name);
    }

    CModelTestApp app;
    CKSX* doc = nullptr;
};
} // namespace

TEST_F(E11_CreateSampleLog, LinesAndTotalsOfTheExample)
{
    AddInput("a.csv", 1234567, 5);
    AddInput("b.csv", 10, 3);
    // The sample text is written directly, because the log needs only its size and the layout
    // engine does not run here.
    WriteAllBytes(app.Folder() + "text.txt", QByteArray(2048, 'x'));
    CE11_UseRecord use(doc->m_pFileProcess->m_pOrgDB.get(), "1,3-4,2/2");
    ASSERT_EQ(use.CheckFormat(), 0);
    CE11_CreateSampleLog log(&use);
    ASSERT_EQ(log.ExecProc(), 0);
    // Records 1, 3 and 4 of file 1 and record 2 of file 2 make four, and the three sample records,
    // on after the reset, bring it to seven.
    EXPECT_EQ(log.GetOutputRecordCount(), 7);
    EXPECT_EQ(log.GetInputRecordTotal(), 8);
    EXPECT_EQ(log.GetInputSizeTotal(), 1234577);
    EXPECT_EQ(log.GetOutputSize(), 2048);
    EXPECT_EQ(log.GetLogPath(), app.Folder() + "サンプル作成結果.txt");
    EXPECT_EQ(ReadLines(log.GetLogPath()), QStringList({
                                               "★★★　サンプル作成結果　★★★",
                                               "●オリジナルＤＢ（入力）",
                                               "・ファイル0001：" + app.Folder() + "a.csv",
                                               "・ファイル0002：" + app.Folder() + "b.csv",
                                               "・レコード数合計　　：8件",
                                               "・ファイルサイズ合計：1,234,577バイト",
                                               "●サンプル文書用テキスト（出力）",
                                               "・ファイル　　　　　　　　　　　：" + app.Folder() + "text.txt",
                                               "・オリジナルＤＢ　使用レコード№：1,3,4,2/2",
                                               "・サンプルＤＢ　使用レコード　　：最小,平均,最大",
                                               "・ファイルサイズ　　　　　　　　：2,048バイト",
                                               "★★★　以上　★★★",
                                           }));
}

TEST_F(E11_CreateSampleLog, NoChoicesSamplesOffLargeFilesAndFailures)
{
    // Beyond 4 GB the totals stay exact.
    AddInput("big.csv", 5000000000LL, 20);
    // With all three flags off, the output count is the chosen records alone: 5-20 gives 20 - 5 +
    // 1 = 16.
    doc->m_pFileProcess->m_pSampleRecord->SetFromView(0, 0, 0, QString());
    CE11_UseRecord none(doc->m_pFileProcess->m_pOrgDB.get(), "5-20");
    ASSERT_EQ(none.CheckFormat(), 0);
    CE11_CreateSampleLog log(&none);
    ASSERT_EQ(log.ExecProc(), 0);
    EXPECT_EQ(log.GetInputSizeTotal(), 5000000000LL);
    EXPECT_EQ(log.GetOutputRecordCount(), 16);
    EXPECT_EQ(log.GetOutputSize(), 0); // no sample text: no error
    const QStringList lines = ReadLines(log.GetLogPath());
    EXPECT_EQ(lines.value(4), "・ファイルサイズ合計：5,000,000,000バイト");
    // Ranges are written out number by number, so 16 records need 15 commas.
    EXPECT_EQ(lines.value(7).count(u','), 15);
    EXPECT_EQ(lines.value(8), "・サンプルＤＢ　使用レコード　　：");

    // An empty choice is valid and leaves the log line with its label only.
    CE11_UseRecord empty(doc->m_pFileProcess->m_pOrgDB.get(), "");
    ASSERT_EQ(empty.CheckFormat(), 0);
    CE11_CreateSampleLog noRecords(&empty);
    ASSERT_EQ(noRecords.ExecProc(), 0);
    EXPECT_EQ(ReadLines(noRecords.GetLogPath()).value(7), "・オリジナルＤＢ　使用レコード№：");
    EXPECT_EQ(noRecords.GetOutputRecordCount(), 0);

    // An input file that cannot be opened, or a log that cannot be written.
    AddFile(*doc, {{"v"}}, app.Folder() + "gone.csv");
    CE11_CreateSampleLog missingInput(&empty);
    EXPECT_EQ(missingInput.ExecProc(), 1);
    // The run fails, yet the record total still includes the unreadable file's one record: 20 + 1.
    EXPECT_EQ(missingInput.GetInputRecordTotal(), 21);
    // Removing the unreadable input leaves the log path as the only cause of the next failure.
    doc->m_pFileProcess->m_pOrgDB->m_aOrder.pop_back();
    app.GetINI()->SetText(CZWTINI::kSampleLogFName, app.Folder() + "no/folder/log.txt");
    EXPECT_EQ(CE11_CreateSampleLog(&empty).ExecProc(), 1);
}
