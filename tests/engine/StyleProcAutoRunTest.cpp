// A batch run of the built executable writes the tagged text of a real style sheet.
#include "platform/FileReason.h"
#include "tests/engine/ExecutionFixture.h"

#include <cerrno>
#include <gtest/gtest.h>

namespace {
// Decodes the bytes after a little-endian mark; content that does not start with FF FE comes back
// as a readable placeholder, so a failed comparison shows the cause. The size is halved because
// fromUtf16 counts code units, not bytes.
QString Utf16(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    if (!b.startsWith("\xFF\xFE"))
        return QStringLiteral("<no mark>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

// Two input files, a processed column, a statement with pseudo columns, a condition on the first
// record of each file and a closing statement; the flow as the style sheet file stores it.
QString WriteStyledJob(const QString& folder, const QString& encoding)
{
    using exectest::Escape;
    // The arguments show up in the values as file number and record count: r1-1 to r1-3 here, r2-1
    // and r2-2 below, which makes the five records of the expected totals.
    WriteAllBytes(folder + "a.csv", exectest::CsvBytes(1, 3));
    WriteAllBytes(folder + "b.csv", exectest::CsvBytes(2, 2));
    // The contents numbers tie each node of the flow to its definition, so they must agree: flow
    // node 一番 has contents 2 and prints the definition with ［先頭］. Tags inside the statements are
    // stored with full-width signs and ￥ｎ for a line break, which keeps them apart from the XML
    // markup around them.
    const QString xml =
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<kelvaran_style_sheet ver=\"1.0\">\r\n"
        "<file_process>\r\n<org_db format=\"csv\" title_rec=\"1\" first_rec=\"2\">\r\n"
        "<order num=\"1\" fname=\"" + Escape(folder + "a.csv") + "\" sheet=\"\" encoding=\"自動選択\"/>\r\n"
        "<order num=\"2\" fname=\"" + Escape(folder + "b.csv") + "\" sheet=\"\" encoding=\"自動選択\"/></org_db>\r\n"
        "<fld_format>\r\n<order num=\"1\" ksx=\"1\" layout=\"1\" name=\"id\"/>\r\n"
        "<order num=\"2\" ksx=\"2\" layout=\"2\" name=\"name\"/></fld_format></file_process>\r\n"
        "<text_process><new_name suffix=\"~\"/>"
        "<new_field name=\"加工\" num=\"1\" delimiter2join=\"\" w_delimiter=\"no\"><in_field num=\"1\" name=\"name\"/>"
        "</new_field></text_process>\r\n"
        "<procedure_flow><style_bun name=\"見出し\" contents=\"1\"/>"
        "<if name=\"先頭\" contents=\"1\"><style_bun name=\"一番\" contents=\"2\"/></if>"
        "<style_bun name=\"末尾\" contents=\"3\"/></procedure_flow>\r\n"
        "<style_definitions>"
        "<style_bun contents=\"1\">＜C xF=”!#出力レコード番号”/＞/＜C xF=”!#出力最終レコード番号”/＞ ＜C xF=”name”/＞￥ｎ</style_bun>"
        "<style_bun contents=\"2\">［先頭］＜C xF=”!#ＤＢファイル番号”/＞￥ｎ</style_bun>"
        "<style_bun contents=\"3\">＜C xF=”加工”/＞＜C xF=”無い列”/＞;</style_bun></style_definitions>\r\n"
        "<if_definitions><if contents=\"1\"><group logical_operator=\"and\">"
        "<field name=\"id\" object1=\"の数字が\" object2=\"数字：1\" relational_operator=\"と等しい\"/>"
        "</group></if></if_definitions>\r\n"
        "<execution><sample_db input=\"no\"/>"
        "<output_text output=\"yes\" fname=\"" + Escape(folder + "stored.txt") + "\" encoding=\"" + encoding +
        "\" open=\"no\"/>"
        "<test_output_text fname=\"" + Escape(folder + "test.txt") + "\" encoding=\"Unicode\" open=\"no\"/>"
        "</execution>\r\n</kelvaran_style_sheet>\r\n";
    const QString path = folder + "job.ksx";
    // The stored form is the byte-order mark, then the <2.0> prefix, then the XML, all in UTF-16.
    WriteAllBytes(path, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(QStringLiteral("<2.0>") + xml));
    return path;
}

// One line per record, with nothing between records. The condition compares the number in id with
// 1, so only r1-1 and r2-1 get the ［先頭］ line, which ends in the file number. The closing statement
// prints the processed column, then nothing for the column that does not exist, then the
// semicolon.
const QString kExpected = QString::fromUtf16(u"1/5 r1-1\r\n［先頭］1\r\nr1-1;"
                                             u"2/5 r1-2\r\nr1-2;"
                                             u"3/5 r1-3\r\nr1-3;"
                                             u"4/5 r2-1\r\n［先頭］2\r\nr2-1;"
                                             u"5/5 r2-2\r\nr2-2;");
} // namespace

TEST(StyleProcAutoRun, ABatchRunWritesTheTaggedTextAndTheCheckSheet)
{
    // Only a build without the user interface may lack the executable; with it, a missing
    // executable has to fail the test instead of skipping it.
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();
    WriteStyledJob(folder, "Unicode");
    // Exit code 100 is the success value here and 101 the failure value further down. The status
    // text is streamed so that a failing run explains itself.
    ASSERT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/o:" + folder + "out.txt", "/s:st.txt"}).exitCode, 100)
        << Utf16(folder + "st.txt").toStdString();
    EXPECT_EQ(Utf16(folder + "out.txt"), kExpected);
    // The /o: path takes the place of the one stored in the style sheet, so the stored path must
    // stay untouched.
    EXPECT_FALSE(QFile::exists(folder + "stored.txt"));

    const QString sheet = Utf16(home.FilePath("usr/log/出力データチェックシート.txt"));
    EXPECT_TRUE(sheet.startsWith(QString::fromUtf16(u"入力レコード数合計：\t5\r\n抽出レコード数合計：\t5\r\n"
                                                    u"出力レコード数合計：\t5\r\n")))
        << sheet.toStdString();
    // Output record 4 is the first record of file 2, because file 1 supplies records 1 to 3. The
    // leading line break in the pattern ties the 4 to the start of a row.
    EXPECT_TRUE(sheet.contains(QString::fromUtf16(u"\r\n4\t2\t1\t\t見出し\t末尾\r\n"))) << sheet.toStdString();
}

TEST(StyleProcAutoRun, ShiftJisTaggedText)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();
    WriteStyledJob(folder, "シフトJIS");
    // Without /o: the path and the encoding stored in the style sheet decide where and how the
    // text is written.
    ASSERT_EQ(RunZwt(folder, {"/auto", "job.ksx", "/s:st.txt"}).exitCode, 100) << Utf16(folder + "st.txt").toStdString();
    const QByteArray bytes = ReadAllBytes(folder + "stored.txt");
    // The literal is split before the 1 because a hex escape takes every hex digit that follows
    // it. Starting the comparison at byte 0 also shows that Shift-JIS output carries no mark.
    EXPECT_TRUE(bytes.startsWith("1/5 r1-1\r\n\x81\x6D\x90\xE6\x93\xAA\x81\x6E" "1\r\n")) << bytes.toStdString();
    EXPECT_TRUE(bytes.endsWith("5/5 r2-2\r\nr2-2;"));
}

// A disk that fills while the tagged text is written: the run fails with the file-error message in
// the status file, naming the file and the system's reason, and the earlier tagged text stays.
TEST(StyleProcAutoRun, AFailedWriteKeepsTheEarlierTaggedTextAndTheStatusSaysWhy)
{
    if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
        GTEST_SKIP() << "built without the executable";
    CTestHome home;
    const QString folder = home.Path();
    const QString ksx = WriteStyledJob(folder, "Unicode");
    // Without the intermediate files, so that the tagged text is the first file past the limit.
    QString xml = Utf16(ksx);
    // Each pass puts its element right after sample_db and keeps sample_db itself, so the next
    // pass finds it again and all three elements end up in the file.
    for (const char* kind : {"record_selection", "sort_file", "string_conversion"})
        xml.replace("<sample_db input=\"no\"/>", QStringLiteral("<sample_db input=\"no\"/><intermediate process=\"%1\" "
                                                                 "output=\"no\" fname=\"x\" encoding=\"Unicode\"/>").arg(kind));
    // Utf16 dropped the mark when it read the file, so it has to be put back; the <2.0> prefix is
    // still part of the text.
    ASSERT_TRUE(WriteAllBytes(ksx, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(xml)));
    ASSERT_TRUE(exectest::RewriteCsv(folder + "a.csv", 1, 3000)); // about 80 KB read, 140 KB to write
    ASSERT_TRUE(WriteAllBytes(folder + "out.txt", "earlier run"));
    const QByteArray input = ReadAllBytes(folder + "a.csv");
    // The limit of 100000 lies between the size of the input and that of the output, so a file as
    // large as the input still fits and the tagged text does not.
    const SRunResult run =
        RunZwtWithFileLimit(folder, {"/auto", "job.ksx", "/o:" + folder + "out.txt", "/s:st.txt"}, 100000);
    EXPECT_EQ(run.exitCode, 101);
    // The reason is EFBIG and not ENOSPC because a file size limit stops the write, not a disk
    // that is really full.
    EXPECT_EQ(Utf16(folder + "st.txt"), folder + "out.txt\r\n" + CFileReason::Text(EFBIG) + "\r\n");
    EXPECT_EQ(ReadAllBytes(folder + "out.txt"), QByteArray("earlier run"));
    EXPECT_EQ(ReadAllBytes(folder + "a.csv"), input);
    // A failed run must not leave a check sheet that describes output which was never put in
    // place.
    EXPECT_FALSE(QFile::exists(home.FilePath("usr/log/出力データチェックシート.txt")));
}
