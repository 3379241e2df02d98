/*
 * Converts small RTG files into style sheets and checks the sheet, the log and the message boxes
 * that result. WriteRtg() puts the lines of a case into a file, Convert() runs the converter on
 * it, and Ksx() gives the sheet it built. The Describe functions turn the flow and the new fields
 * into text, so that a whole sheet is compared with one list. The output folders must exist before
 * a conversion, as its outputs are tested before the input is read. A failed or cancelled run must
 * leave neither sheet nor log.
 */
#include "core/StringTable.h"
#include "core/UiServices.h"
#include "model/KSX.h"
#include "platform/FileCalls.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"
#include "prepare/E01_ConvertRTG2KSX.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <cerrno>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <functional>
#include <gtest/gtest.h>

namespace {
QString Message(int id, const QString& x = QString(), const QString& y = QString())
{
    return CStringTable::Load(id).replace("XXXX", x).replace("YYYY", y);
}

// The flow as lines: one per node, indented by depth; conditions with their comparisons.
void Describe(const CM0500_StyleItem& node, int depth, QStringList& out)
{
    const QString indent(depth * 2, u' ');
    // An empty name with an empty group prints as "if  {}", with two blanks. The expectations
    // below have it as the last way of a branch, the one without comparisons.
    if (const CM0503_If* item = node.AsIf()) {
        QStringList fields;
        const CM070101_Group& group = *item->GetLink()->GetGroup();
        for (int i = 0; i < group.GetFieldCount(); ++i) {
            const CM07010101_Field& f = *group.GetField(i);
            fields << QStringList{f.GetName(), f.GetObject1(), f.GetObject2Label(), f.GetObject2Value(),
                                  f.GetRelationalOperator()}
                          .join(u'|');
        }
        out << indent + "if " + item->m_strName + " {" + fields.join("; ") + "}";
    } else if (const CM0501_StyleBun* bun = node.AsStyleBun()) {
        // A shortcut shows the same text as the item it refers to, so the arrow alone tells the
        // two apart.
        out << indent + "bun " + bun->m_strName + (bun->IsShortcut() ? " -> " : " = ") + bun->GetLink()->GetText();
    } else if (node.AsBranch()) {
        out << indent + "branch";
    }
    // Children are visited even if the node itself printed no line, so an item of another kind
    // shows as a gap in the indent and does not hide what is below it.
    for (const CM0500_StyleItem* child : node.GetChildren())
        Describe(*child, depth + 1, out);
}

QStringList DescribeFlow(const CKSX& ksx)
{
    QStringList out;
    for (const CM0500_StyleItem* child : ksx.m_pProcedureFlow->GetChildren())
        Describe(*child, 0, out);
    return out;
}

QStringList DescribeNewFields(const CKSX& ksx)
{
    QStringList out;
    for (const auto& f : ksx.m_pTextProcess->m_aNewField) {
        QStringList in;
        for (const auto& i : f->m_aInField)
            in << QString::number(i->m_nNum) + ":" + i->m_strName;
        const CAdditionalWordValues words = f->m_pAdditionalWord->GetValues();
        const CXtractValues x = f->m_pStringSelection->m_pXtract->GetValues();
        QStringList tables;
        for (const auto& t : f->m_pConversionTable->m_aFile)
            tables << QString::number(t->m_nNum) + ":" + QFileInfo(t->m_strFName).fileName();
        // The first arg() fills %1 to %3 at once, and each later one fills the lowest marker left,
        // up to %10. The calls must therefore keep the order of the markers.
        out << QStringLiteral("%1 in[%2] pre[%3/%4] suf[%5/%6] xtract[%7,%8,%9] tables[%10]")
                   .arg(f->m_strName, in.join(","), words.prefix.word)
                   .arg(words.prefix.ifEmpty)
                   .arg(words.suffix.word)
                   .arg(words.suffix.ifEmpty)
                   .arg(x.flag)
                   .arg(x.from)
                   .arg(x.to)
                   .arg(tables.join(","));
    }
    return out;
}

struct E01_ConvertRTG2KSX : ::testing::Test {
    CModelTestApp app;
    QString dir;  // the program folder
    QString data; // the fixtures, with "@DIR@" made this folder

    void SetUp() override
    {
        dir = app.Folder();
        data = dir + "data";
        // The sheet goes to usr/work and the log to usr/log. Without these folders the output test
        // refuses the conversion with message 276.
        ASSERT_TRUE(QDir(dir).mkpath("usr/work"));
        ASSERT_TRUE(QDir(dir).mkpath("usr/log"));
        ASSERT_TRUE(QDir(dir).mkpath("data"));
        ASSERT_TRUE(CopyTestData("rtg", data));
    }
    QString KsxPath() const { return dir + "usr/work/rtg2ksx_tmp.ksx"; }
    QString LogPath() const { return dir + "usr/log/RTG変換結果.txt"; }
    QStringList Shown() { return app.Boxes().ShownTexts(); }
    // An RTG file of these lines, UTF-8, "@DIR@" made the fixture folder.
    QString WriteRtg(const QStringList& lines, const QString& eol = "\r\n")
    {
        // A new case overwrites the former one's file. join() puts no line end after the last
        // line, so a list must end in "" to get one.
        const QString path = data + "/t.rtg";
        QString text = lines.join(eol);
        text.replace("@DIR@", data);
        EXPECT_TRUE(WriteAllBytes(path, text.toUtf8()));
        return path;
    }
    // Converts the file; the converter stays for inspection.
    int Convert(const QString& path)
    {
        // The former converter is destroyed here, so nothing taken from it should be used after
        // this call.
        converter = std::make_unique<CE01_ConvertRTG2KSX>(path);
        converter->SetKSXFName();
        return converter->ExecProc();
    }
    CKSX& Ksx() { return *converter->GetKSX(); }
    // Holds as long as no conversion in the same test has succeeded: the files of an earlier run
    // stay on the disk and make it false.
    bool NothingWritten() const { return !QFile::exists(KsxPath()) && !QFile::exists(LogPath()); }
    std::unique_ptr<CE01_ConvertRTG2KSX> converter;
};

// Common start of many cases: a tab-separated file whose title line names コード, 名前, 分類 and 価格, so
// that column numbers 1 to 4 are valid.
const QStringList kDB = {"K1\t@DIR@/db.txt", "K5\t1"};
} // namespace

TEST_F(E01_ConvertRTG2KSX, FixtureBecomesAStyleSheetAndALog)
{
    const QString rtg = data + "/job_utf16.rtg";
    ASSERT_EQ(Convert(rtg), 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join("\n").toStdString();
    EXPECT_EQ(converter->GetKSXFName(), KsxPath());

    // The sheet is read back from the disk, so the checks below cover what was saved and not just
    // what the converter held in memory.
    CKSX ksx(KsxPath());
    ASSERT_EQ(ksx.Open(), CKSX::kOpened);
    const QString tag = ksx.m_pInitial->m_XMLField.GetComment();
    // A text that inserts a column is the sheet's own tag with the field name put in. replace()
    // changes the string it is called on, hence a copy of the tag for each call.
    auto field = [&](const QString& name) { return QString(tag).replace("%field_name%", name); };
    const QString outRec = "#出力レコード番号|の数字が|";
    // J1_2_名前_1_2 is made of the processing record's "1_2", the name of column 2, a count of the
    // processing records under one condition number, and the number of the alternative. The first
    // two alternatives lead to the same text, so the second holds a shortcut. The nameless one
    // carries the second processing record, S1_4_価格_2. S2_3_分類_1 has no conditions and stands
    // outside a branch.
    const QStringList flow = {
        "if 開始時 {" + outRec + "【特定数値】|1|と等しい}",
        "  bun 先頭テキスト = 先頭のテキスト\r2行目",
        "branch",
        "  if J1_2_名前_1_1 {名前|のデータが|【特定文字列】|本|を含む}",
        "    bun S1_2_名前_1 = " + field("F1_2_名前_1"),
        "  if J1_2_名前_1_2 {価格|の文字数が|【特定数値】|3|以上}",
        "    bun S1_2_名前_1 -> " + field("F1_2_名前_1"),
        "  if  {}",
        "    bun S1_4_価格_2 = \r円",
        "bun S2_3_分類_1 = " + field("F2_3_分類_1"),
        "branch",
        "  if J3_1_コード_1_1 {コード|のデータが|【いずれかの文字】|a-c|で始まる}",
        "    bun S3_1_コード_1 = " + field("F3_1_コード_1"),
        "if 完了時 {" + outRec + "最終行||と等しい}",
        "  bun 末尾テキスト = 末尾のテキスト",
    };
    EXPECT_EQ(DescribeFlow(ksx), flow);
    EXPECT_EQ(DescribeNewFields(ksx), QStringList({
                                          "F1_2_名前_1 in[1:名前] pre[「/1] suf[」/1] xtract[0,0,0] tables[1:table.txt]",
                                          "F2_3_分類_1 in[1:分類] pre[(/1] suf[)/1] xtract[1,1,2] tables[]",
                                          "F3_1_コード_1 in[1:コード] pre[/1] suf[/1] xtract[0,0,0] tables[]",
                                      }));

    // The table reference was described when it was made.
    const CM04020301_File& table = *Ksx().m_pTextProcess->GetNewField(0)->m_pConversionTable->GetFile(0);
    EXPECT_EQ(table.GetName(), "table.txt");
    EXPECT_EQ(table.GetForm(), CM030100_ConvTableFile::kFormStandard);

    const CM0101_OrgDB& orgDB = *ksx.m_pFileProcess->m_pOrgDB;
    ASSERT_EQ(orgDB.m_aOrder.size(), 1u);
    EXPECT_EQ(orgDB.m_aOrder[0]->m_strFName, data + "/db.txt");
    EXPECT_EQ(orgDB.m_aOrder[0]->m_nFormat, CM010101_Order::kTab);
    EXPECT_EQ(orgDB.m_nTitleRec, 1);
    EXPECT_EQ(orgDB.m_nFirstRec, 2);
    QStringList defs;
    for (const auto& d : ksx.m_pFileProcess->m_pFldFormat->m_aOrder)
        defs << QStringLiteral("%1 %2 %3 %4").arg(d->m_nNum).arg(d->m_strName).arg(d->m_nKSX).arg(d->m_aLayout.value(0));
    EXPECT_EQ(defs, QStringList({"1 コード 1 1", "2 名前 2 2", "3 分類 3 3", "4 価格 4 4"}));
    // The upper limit of a K6 record becomes a condition on the record number; its start goes to
    // m_nFirstRec instead.
    ASSERT_EQ(ksx.m_pRecordSelection->GetFieldCount(), 1);
    const CM0201_Field& range = *ksx.m_pRecordSelection->GetField(0);
    EXPECT_EQ(QStringList({range.GetName(), range.GetObject1(), range.GetObject2Label(), range.GetObject2Value(),
                           range.GetRelationalOperator()}),
              QStringList({"#ＤＢレコード番号", "の数字が", "【特定数値】", "100", "以下"}));
    EXPECT_EQ(ksx.m_pExecution->m_pOutputText->m_strFName, data + "/out.txt");

    // The counts follow from the flow above: six "if" lines, the nameless one included, and seven
    // "bun" lines less the shortcut, which makes six. The three new fields give 加工列数 3. Both sizes
    // are read from the files, so this text must be built after the conversion.
    const QString log = "★★★　RTG 変換結果 ★★★\r\n"
                        "●RTG ファイル\r\n"
                        "・ファイル　：" + rtg + "\r\n"
                        "・サイズ　　：" + QLocale(QLocale::English).toString(QFileInfo(rtg).size()) + "バイト\r\n"
                        "・レコード数：3\r\n"
                        "・条件設定数：3\r\n"
                        "・処理設定数：4\r\n"
                        "●KSX ファイル\r\n"
                        "・ファイル　：" + KsxPath() + "\r\n"
                        "・サイズ　　：" + QLocale(QLocale::English).toString(QFileInfo(KsxPath()).size()) + "バイト\r\n"
                        "・条件文　　：6\r\n"
                        "・スタイル文：6\r\n"
                        "・加工列数　：3\r\n";
    EXPECT_EQ(ReadAllBytes(LogPath()), CUtf16TextFile::Bom() + CUtf16TextFile::Encode(log));
}

TEST_F(E01_ConvertRTG2KSX, ShiftJISFileWithLineFeeds)
{
    // The converter is given a path and no encoding. It has to find that out from the bytes, or
    // the column name would not come out as 名前.
    ASSERT_EQ(Convert(data + "/job_sjis.rtg"), 0);
    EXPECT_EQ(DescribeFlow(Ksx()), QStringList({"bun S1_2_名前_1 = " + QString(Ksx().m_pInitial->m_XMLField.GetComment())
                                                                          .replace("%field_name%", "F1_2_名前_1")}));
    EXPECT_EQ(DescribeNewFields(Ksx()),
              QStringList({"F1_2_名前_1 in[1:名前] pre[＜/1] suf[＞/1] xtract[0,0,0] tables[]"}));
}

TEST_F(E01_ConvertRTG2KSX, RecordVariantsChangeWhatTheyShould)
{
    // These two names differ in case alone, so the file system must tell them apart. DB.CSV holds
    // tabs and db.csv commas: the lower-case ending selects the comma format, the upper-case one
    // does not.
    ASSERT_TRUE(WriteAllBytes(data + "/DB.CSV", ReadAllBytes(data + "/db.txt")));
    ASSERT_TRUE(WriteAllBytes(data + "/db.csv", "x,y\r\n1,2\r\n"));
    ASSERT_TRUE(WriteAllBytes(data + "/dup.txt", "a\tb\ta\r\n1\t2\t3\r\n"));
    const QString defaultText = CKSX().m_pExecution->m_pOutputText->m_strFName;
    auto defs = [](CKSX& k) {
        QStringList names;
        for (const auto& d : k.m_pFileProcess->m_pFldFormat->m_aOrder)
            names << d->m_strName;
        return names.join(",");
    };
    auto orgDB = [](CKSX& k) -> CM0101_OrgDB& { return *k.m_pFileProcess->m_pOrgDB; };
    auto tag = [](CKSX& k, const QString& name) { return k.m_pInitial->m_XMLField.GetComment().replace("%field_name%", name); };
    struct Case {
        const char* name;
        QStringList lines;
        // Returns void, as the ASSERT macros need. A failed one ends this check but not the loop
        // over the cases.
        std::function<void(CKSX&)> check;
        QString eol = "\r\n";
    };
    const QList<Case> cases = {
        {"K0 with three fields", {"K0\ta\tb", "K0"}, [&](CKSX& k) { EXPECT_EQ(k.m_pExecution->m_pOutputText->m_strFName, defaultText); }},
        {"K1 .CSV is tab-separated", {"K1\t@DIR@/DB.CSV", "K1\t@DIR@/db.txt\textra"},
         [&](CKSX& k) {
             ASSERT_EQ(orgDB(k).m_aOrder.size(), 1u);
             EXPECT_EQ(orgDB(k).m_aOrder[0]->m_nFormat, CM010101_Order::kTab);
         }},
        {"K1 .csv is comma-separated", {"K1\t@DIR@/db.csv", "K5\t1"},
         [&](CKSX& k) {
             EXPECT_EQ(orgDB(k).m_nFormat, CM010101_Order::kComma);
             EXPECT_EQ(defs(k), "x,y");
         }},
        {"K5 with one field keeps the title setting", {"K1\t@DIR@/db.txt", "K5"},
         [&](CKSX& k) { EXPECT_EQ(defs(k), "コード,名前,分類,価格"); }},
        {"K5 0: generated names", {"K1\t@DIR@/db.txt", "K5\t0"},
         [&](CKSX& k) {
             EXPECT_EQ(orgDB(k).m_nTitleRec, 0);
             EXPECT_EQ(orgDB(k).m_aOrder[0]->m_nFirstRec, 1);
             EXPECT_EQ(defs(k), "列001,列002,列003,列004");
         }},
        {"a second K5 rebuilds the definitions", {"K1\t@DIR@/db.txt", "K5\t1", "K5\t1"},
         [&](CKSX& k) { EXPECT_EQ(defs(k), "コード,名前,分類,価格"); }},
        {"a second K5 reads the file with its own setting", {"K1\t@DIR@/db.txt", "K5\t1", "K5\t0"},
         [&](CKSX& k) {
             EXPECT_EQ(defs(k), "列001,列002,列003,列004");
             EXPECT_EQ(orgDB(k).m_aOrder[0]->GetRecordCount(), 4u);
         }},
        {"a repeated title name switches the title off", {"K1\t@DIR@/dup.txt", "K5\t1"},
         [&](CKSX& k) {
             // The names a, b, a repeat, so the title is switched off. Unlike with K5 0, which
             // moves the first data record to 1, it stays 2 here, and the title line is not taken
             // as data.
             EXPECT_EQ(orgDB(k).m_aOrder[0]->m_nTitleRec, 0);
             EXPECT_EQ(orgDB(k).m_aOrder[0]->m_nFirstRec, 2);
             EXPECT_EQ(defs(k), "列001,列002,列003");
         }},
        {"K6 A", kDB + QStringList{"K6\tA\t100"},
         [&](CKSX& k) {
             // A start that is no number voids the whole record: the 100 after it sets no limit
             // either.
             EXPECT_EQ(k.m_pRecordSelection->GetFieldCount(), 0);
             EXPECT_EQ(orgDB(k).m_aOrder[0]->m_nFirstRec, 2);
         }},
        {"K6 1 100", kDB + QStringList{"K6\t1\t100"},
         [&](CKSX& k) {
             ASSERT_EQ(k.m_pRecordSelection->GetFieldCount(), 1);
             EXPECT_EQ(k.m_pRecordSelection->GetField(0)->GetObject2Value(), "100");
             EXPECT_EQ(orgDB(k).m_nFirstRec, 2);
         }},
        {"K6 5 empty, K6 with two fields", kDB + QStringList{"K6\t5\t", "K6\t9"},
         [&](CKSX& k) {
             // The empty limit adds no condition. The second K6 lacks a field and is ignored, so
             // the start stays 5 and does not become 9.
             EXPECT_EQ(k.m_pRecordSelection->GetFieldCount(), 0);
             EXPECT_EQ(orgDB(k).m_nFirstRec, 5);
             EXPECT_EQ(orgDB(k).m_aOrder[0]->m_nFirstRec, 5);
         }},
        {"two K2 and two K3", {"K2\t@DIR@/header.txt", "K3\t@DIR@/header.txt", "K2\t@DIR@/trailer.txt\t@DIR@/trailer.txt",
                               "K3\t@DIR@/trailer.txt"},
         [&](CKSX& k) {
             // Three pairs of condition and text: both K2 records add a 開始時 pair, while the second
             // K3 replaces the first. A K2 with two files joins their texts, here the trailer's
             // twice.
             const QStringList flow = DescribeFlow(k);
             ASSERT_EQ(flow.size(), 6);
             EXPECT_TRUE(flow[0].startsWith("if 開始時"));
             EXPECT_EQ(flow[3], "  bun 先頭テキスト = 末尾のテキスト末尾のテキスト");
             EXPECT_TRUE(flow[4].startsWith("if 完了時"));
             EXPECT_EQ(flow[5], "  bun 末尾テキスト = 末尾のテキスト");
         }},
        {"CR, empty lines and TAB-only lines", {"\t\t", "K1\t@DIR@/db.txt", "", "\t", "K5\t1"},
         [&](CKSX& k) { EXPECT_EQ(defs(k), "コード,名前,分類,価格"); }, "\r"},
        {"LF", {"K1\t@DIR@/db.txt", "K5\t1", ""}, [&](CKSX& k) { EXPECT_EQ(defs(k), "コード,名前,分類,価格"); }, "\n"},
        {"processing records without conditions", kDB + QStringList{"S1\t1_1\t\t\tA", "S2\t1_2\t<\t>\t0", "S\t1_3"},
         [&](CKSX& k) {
             // The last field picks the content: A inserts the column and needs a new field, 0
             // leaves just prefix and suffix, here "<>". The record for 1_3 has too few fields and
             // adds nothing.
             EXPECT_EQ(DescribeFlow(k), QStringList({"bun S1_1_コード_1 = " + tag(k, "F1_1_コード_1"),
                                                     "bun S1_2_名前_1 = <>"}));
             EXPECT_EQ(k.m_pTextProcess->GetCount(), 1);
         }},
        {"And, Or and none with two processing records",
         kDB + QStringList{"J1\t1\tChar\ta\tCn\tAnd", "J1\t2\tChar\tb\tCn\tOr", "J1\t3\tChar\tc\tCn", "S1\t1_2\t\t\tA",
                           "S1\t1_3\tx\ty\t0"},
         [&](CKSX& k) {
             // And and Or tie a condition to the one after it: a and b share the first
             // alternative, Or ends it, and c makes the second. The names take their column from
             // the processing record, not from the columns compared.
             EXPECT_EQ(DescribeFlow(k), QStringList({
                                            "branch",
                                            "  if J1_2_名前_1_1 {コード|のデータが|【特定文字列】|a|を含む; "
                                            "名前|のデータが|【特定文字列】|b|を含む}",
                                            "    bun S1_2_名前_1 = " + tag(k, "F1_2_名前_1"),
                                            "  if J1_2_名前_1_2 {分類|のデータが|【特定文字列】|c|を含む}",
                                            "    bun S1_2_名前_1 -> " + tag(k, "F1_2_名前_1"),
                                            "  if  {}",
                                            "    bun S1_3_分類_2 = xy",
                                        }));
         }},
        {"equal condition numbers share the branch and count the block on",
         kDB + QStringList{"J1\t1\tChar\ta\tCn", "S1\t1_1\t\t\t0", "J1\t1\tChar\tb\tCn", "S1\t1_2\tp\t\t0"},
         [&](CKSX& k) {
             // The second J1 opens no branch of its own. Its name ends in 2_1, for block 2 and
             // alternative 1, where the first ends in 1_1. With no prefix, suffix or column, the
             // first text is empty.
             EXPECT_EQ(DescribeFlow(k), QStringList({"branch", "  if J1_1_コード_1_1 {コード|のデータが|【特定文字列】|a|を含む}",
                                                     "    bun S1_1_コード_1 = ",
                                                     "  if J1_2_名前_2_1 {コード|のデータが|【特定文字列】|b|を含む}",
                                                     "    bun S1_2_名前_2 = p"}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(Convert(WriteRtg(c.lines, c.eol)), 0);
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join("\n").toStdString();
        c.check(Ksx());
        EXPECT_TRUE(QFile::exists(KsxPath()));
        EXPECT_TRUE(QFile::exists(LogPath()));
    }
}

// A file without one RTG record is no RTG file: refused with a message naming it, nothing saved.
TEST_F(E01_ConvertRTG2KSX, AFileWithoutRecordsIsRefused)
{
    const QString cause = "RTG ファイルのレコード（K0～K6、J、S）がありません。";
    for (const QStringList& lines : {QStringList{}, QStringList{"", ""}, QStringList{"これは RTG ファイルではありません"},
                                     QStringList{"K7\tx", "X1\t1"}}) {
        SCOPED_TRACE(lines.join("|").toStdString());
        // The list of boxes grows over the whole test; mid(before) leaves those of this pass,
        // which must be exactly one.
        const qsizetype before = Shown().size();
        EXPECT_EQ(Convert(WriteRtg(lines)), 1);
        EXPECT_EQ(Shown().mid(before), QStringList{Message(9743, data + "/t.rtg", cause)});
        EXPECT_TRUE(NothingWritten());
    }
}

TEST_F(E01_ConvertRTG2KSX, BadRecordsFailWithTheirMessageAndSaveNothing)
{
    struct Case {
        const char* name;
        QStringList lines;
        QString message;
    };
    const QString rtgPath = data + "/t.rtg";
    CUnsearchableFolder locked(data + "/locked");
    // The copy has to come before Lock(), which closes the folder to searching; && keeps that
    // order.
    ASSERT_TRUE(QFile::copy(data + "/db.txt", locked.FilePath("db.txt")) && locked.Lock());
    // Message 368 tells of a file that is not there, 247 of one that cannot be reached, with the
    // system's reason. 274 covers columns that cannot be found: 5 where four are defined, 0, -1,
    // x, "12" without its underscore, and a column asked for before any database is given.
    const QList<Case> cases = {
        {"missing database", {"K1\t@DIR@/none.txt"}, Message(368, data + "/none.txt")},
        {"database behind a folder that may not be searched", {"K1\t@DIR@/locked/db.txt"},
         Message(247, data + "/locked/db.txt\r\n" + CFileReason::Text(EACCES))},
        {"missing header", {"K2\t@DIR@/header.txt\t@DIR@/none2.txt"}, Message(368, data + "/none2.txt")},
        {"missing trailer", {"K3\t@DIR@/none3.txt"}, Message(368, data + "/none3.txt")},
        {"missing table", kDB + QStringList{"S1\t1_1\t\t\tA\t@DIR@/table.txt\t@DIR@/none4.txt"},
         Message(368, data + "/none4.txt")},
        {"K5 before K1", {"K5\t1", "K1\t@DIR@/db.txt"},
         Message(9743, rtgPath, "タイトル指定（K5）の前にオリジナルDB（K1）が指定されていません。")},
        {"condition beyond the definitions", kDB + QStringList{"J1\t5\tChar\ta\tCn"}, Message(274)},
        {"condition column 0", kDB + QStringList{"J1\t0\tChar\ta\tCn"}, Message(274)},
        {"condition column negative", kDB + QStringList{"J1\t-1\tChar\ta\tCn"}, Message(274)},
        {"condition column not a number", kDB + QStringList{"J1\tx\tChar\ta\tCn"}, Message(274)},
        {"processing record without a_b", kDB + QStringList{"S1\t12\t\t\tA"}, Message(274)},
        {"processing record before the database", {"S1\t1_1\t\t\tA"}, Message(274)},
        {"special character answered Cancel", kDB + QStringList{"J1\t1\tChar\ta.b\tCn", "S1\t1_2\t\t\tA"},
         Message(340, "1_2 名前", "1").replace("ZZZZ", "a.b")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = Shown().size();
        const QString rtg = WriteRtg(c.lines);
        // File modes do not hold back root, for whom the locked folder would still open, so the
        // conversion runs through this wrapper.
        EXPECT_EQ(RunBoundByFileModes([&] { return Convert(rtg); }), 1);
        // One box means that nothing after the bad record was reported. In the last case the
        // question itself is that box: no answer is scripted for it, which counts as Cancel.
        ASSERT_EQ(Shown().size(), before + 1) << Shown().join("\n").toStdString();
        EXPECT_EQ(Shown().last(), c.message);
        EXPECT_TRUE(NothingWritten());
    }
}

TEST_F(E01_ConvertRTG2KSX, SpecialCharactersAreAskedOnceAndTakenLiterally)
{
    app.Boxes().ScriptAnswers({MessageAnswer::kOk});
    ASSERT_EQ(Convert(WriteRtg(kDB + QStringList{"J1\t1\tChar\ta.b\tCn", "S1\t1_2\t\t\t0", "J2\t2\tChar\t[x*]\tCn",
                                                 "S1\t1_3\t\t\t0"})),
              0);
    // The one question is about a.b. The bracketed [x*] raises none, although it holds a "*": it
    // becomes 【いずれかの文字】 with x* as its characters.
    EXPECT_EQ(Shown(), QStringList({Message(340, "1_2 名前", "1").replace("ZZZZ", "a.b")}));
    const QStringList flow = DescribeFlow(Ksx());
    EXPECT_EQ(flow.filter("if ").join("\n"), "  if J1_2_名前_1_1 {コード|のデータが|【特定文字列】|a.b|を含む}\n"
                                              "  if J1_3_分類_1_1 {名前|のデータが|【いずれかの文字】|x*|を含む}");
}

TEST_F(E01_ConvertRTG2KSX, DroppedBlocksAreToldOnceAfterSaving)
{
    // The condition numbers come as 0, 3 and 2. Block 0 is dropped, and so is 2, which follows a
    // higher number; 3 stays. The result is still 0 and both files are saved, as the message is a
    // notice and not a refusal.
    ASSERT_EQ(Convert(WriteRtg(kDB + QStringList{"J0\t1\tChar\ta\tCn", "S1\t1_1\t\t\t0", "J3\t1\tChar\tb\tCn",
                                                 "S1\t1_2\t\t\t0", "J2\t1\tChar\tc\tCn", "S1\t1_3\t\t\t0"})),
              0);
    EXPECT_EQ(Shown(), QStringList({Message(9741, "2")}));
    EXPECT_EQ(DescribeFlow(Ksx()).filter("if ").join("\n"), "  if J1_2_名前_1_1 {コード|のデータが|【特定文字列】|b|を含む}");
    EXPECT_EQ(converter->GetDroppedBlockCount(), 2);
    EXPECT_TRUE(QFile::exists(KsxPath()));
    EXPECT_TRUE(QFile::exists(LogPath()));
}

TEST_F(E01_ConvertRTG2KSX, UnwritableOutputsAreFoundBeforeReading)
{
    ASSERT_TRUE(QDir(dir + "usr/log").removeRecursively());
    ASSERT_TRUE(WriteAllBytes(dir + "usr/log", "a file in the way"));
    // The input is missing as well. A single message 276 about the log, and none about the input,
    // shows that the outputs are tested first.
    EXPECT_EQ(Convert(data + "/missing.rtg"), 1);
    EXPECT_EQ(Shown(), QStringList({Message(276, LogPath() + "\r\n" + CFileCalls::Reason(ENOTDIR))}));
    EXPECT_FALSE(QFile::exists(KsxPath()));
}

TEST_F(E01_ConvertRTG2KSX, ACancelAtAnyStepBeforeSavingWritesNothing)
{
    const QString rtg = data + "/job_utf16.rtg";
    // Has to match the number of records in job_utf16.rtg. With the two steps added below, the
    // passes cancel at steps 1 to 16; a number too high would let the last pass run through and
    // save.
    const int records = 14;
    for (int pump = 1; pump <= records + 2; ++pump) {
        SCOPED_TRACE(pump);
        app.Boxes().CancelProgressAtPump(pump);
        app.ShowProgress("ファイルを開く", "ファイルを開いています...", 0, 13, 1);
        // A cancel is no error: the result is 0 as after a full run, and IsCancelled() tells the
        // two apart.
        EXPECT_EQ(Convert(rtg), 0);
        EXPECT_TRUE(converter->IsCancelled());
        EXPECT_TRUE(NothingWritten());
        app.CloseProgress();
    }
    // 0 switches the scripted cancel off. This full run comes last because the files it leaves
    // would make NothingWritten() fail in the passes above.
    app.Boxes().CancelProgressAtPump(0);
    app.ShowProgress("ファイルを開く", "ファイルを開いています...", 0, 13, 1);
    EXPECT_EQ(Convert(rtg), 0);
    EXPECT_FALSE(converter->IsCancelled());
    app.CloseProgress();
    EXPECT_FALSE(NothingWritten());
}
