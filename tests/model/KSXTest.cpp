/*
 * Drives CKSX from outside: a test writes a sheet into the folder of the test application, opens
 * it, and checks the result code, the loaded model and the message boxes shown. Many tests begin
 * with the one fixture text, alter it by replace or remove, and pass it through AsFile and Write.
 * Saved files are compared byte for byte, searched as text, or opened again by a second document.
 * The boxes in m_app answer from a script, and their list of shown texts keeps growing within a
 * test, so several tests note its length first and look only at what was added.
 */
#include "core/ProgressWindow.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "model/KSX.h"
#include "platform/FileReason.h"
#include "platform/Utf16TextFile.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// The fixture's text, kept as UTF-8 with LF, in the file's own form: FF FE, UTF-16LE, CR LF.
QString FixtureText() { return QString::fromUtf8(ReadAllBytes(TestDataPath("ksx/full.ksx.txt"))).replace("\n", "\r\n"); }
// Adds the mark and encodes, nothing more; line ends go out as they come, which is why FixtureText
// has already turned LF into CR LF.
QByteArray AsFile(const QString& text) { return CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text); }

// k374 and k392 are matched with startsWith, so text that a box adds behind them is not checked.
const QString k374 = QStringLiteral("ksx ファイルが書式不良のため、開けません。ファイルを確認してください。\r\n\r\nファイル名：");
const QString k392 = QStringLiteral(
    "ZWT 設定ファイル（拡張子ksx ）のバージョンがZWT プログラムのバージョンより新しいため開くことができません。");

// GoogleTest builds a new fixture object for each test, so boxes, scripted answers and automatic
// mode held by m_app do not carry over from one test to the next.
class KSXTest : public ::testing::Test {
protected:
    // Uses EXPECT_TRUE because the ASSERT macros need a function returning void. With the default
    // name, a later call in the same test replaces in.ksx, which the table-driven loops rely on.
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("in.ksx"))
    {
        // The name is appended directly, so Folder() has to end with a separator.
        const QString path = m_app.Folder() + name;
        EXPECT_TRUE(WriteAllBytes(path, bytes));
        return path;
    }
    CModelTestApp m_app;
};
} // namespace

// Checks loading and saving against each other: the model values prove the content was really
// read, and the byte comparison proves that nothing was lost or reordered on the way out.
TEST_F(KSXTest, FixtureOpensAndSavesBackByteIdentical)
{
    const QByteArray original = AsFile(FixtureText());
    CKSX doc(Write(original));
    ASSERT_EQ(doc.Open(), CKSX::kOpened) << m_app.Boxes().ShownTexts().join("|").toStdString();
    EXPECT_EQ(doc.m_strVersionTag, "2.0");

    const CM0102_FldFormat& fields = *doc.m_pFileProcess->m_pFldFormat;
    ASSERT_EQ(fields.m_aOrder.size(), 4u);
    // Quotes and angle brackets have to be escaped in the XML attribute, so this name covers
    // unescaping here and escaping in the save below.
    EXPECT_EQ(fields.m_aOrder[1]->m_strName, QStringLiteral("著者 \"名\" <>"));
    EXPECT_EQ(fields.m_aOrder[1]->m_aLayout, (QList<int> {3, 2}));
    EXPECT_EQ(fields.GetOrderIndex(QStringLiteral("ＩＳＢＮ")), 3);
    const CM09_Initial& initial = *doc.m_pInitial;
    // The getters give tags in ASCII characters, although a new document's file stores the same
    // kind of template with full-width brackets and curly quotes, as the next test shows.
    EXPECT_EQ(initial.m_SampleRecord.GetComment(), QStringLiteral("<C xR=\"%rc_no%\"/>\r\n"));
    // The template is split around its field name placeholder: what stands before %field_name% is
    // the start, what follows it is the end, so start + name + end makes a complete tag.
    EXPECT_EQ(initial.m_XMLField.GetTagStart(), QStringLiteral("<C xF=\""));
    EXPECT_EQ(initial.m_XMLField.GetTagEnd(), QStringLiteral("\"/>"));
    EXPECT_EQ(initial.m_KSXComment.GetMaxLength(), 80);
    EXPECT_EQ(initial.m_FolderDefinition.m_UsrTableFolder.GetValue(), "/opt/zwt/usr/table");
    EXPECT_EQ(initial.m_ShowDialog.GetFieldPalette(), 2);
    EXPECT_EQ(initial.m_ShowDialog.GetConfirmation(), 0);

    // Both flags are raised by hand; otherwise the check that a successful save clears them would
    // pass without the save doing anything.
    doc.m_bModified = doc.m_bOptionsModified = true;
    const QString copy = m_app.Folder() + "copy.ksx";
    ASSERT_EQ(doc.Save(copy), 0);
    EXPECT_EQ(doc.GetPathName(), copy);
    EXPECT_FALSE(doc.m_bModified || doc.m_bOptionsModified);
    const QByteArray saved = ReadAllBytes(copy);
    EXPECT_EQ(saved, original);
    if (saved != original) { // show the first difference as text
        // Skips the two bytes of the mark and prints at most 4000 characters, since a failed
        // comparison of raw UTF-16 bytes is hard to read.
        EXPECT_EQ(QString::fromUtf16(reinterpret_cast<const char16_t*>(saved.constData() + 2), saved.size() / 2 - 1)
                      .left(4000),
                  FixtureText().left(4000));
    }
    // The save before this one moved the document's path to copy.ksx, so with true as second
    // argument that file is written again and the name passed here is ignored. The next checks
    // would catch a stray file in the working directory.
    ASSERT_EQ(doc.Save(QStringLiteral("ignored.ksx"), true), 0); // its own path
    EXPECT_EQ(ReadAllBytes(copy), original);
    EXPECT_FALSE(QFile::exists(QStringLiteral("ignored.ksx")));
    EXPECT_TRUE(m_app.Boxes().ShownTexts().isEmpty());
}

// Pins down what a document without any input writes, defaults included. The start of the file and
// everything from the file_process heading on are compared; the notice comment in between is not,
// beyond its first words.
TEST_F(KSXTest, NewDocumentWritesTheFrameSectionsAndSettings)
{
    CKSX doc;
    const QString path = m_app.Folder() + "new.ksx";
    ASSERT_EQ(doc.Save(path), 0);
    const QByteArray bytes = ReadAllBytes(path);
    ASSERT_TRUE(bytes.startsWith(AsFile(QStringLiteral("<2.0><?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                                        "<kelvaran_style_sheet ver=\"9.9.9 test\">\r\n\t<!--★★ 注意事項"))));
    // The mark counts as one unit to leave out: a file of 10 bytes holds 10 / 2 - 1 = 4
    // characters.
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), bytes.size() / 2 - 1);
    const QString f = m_app.Folder();
    // %1 stands for the test folder, which differs from run to run. With /tmp/t/ as the folder,
    // %1usr/work becomes /tmp/t/usr/work. Other percent signs, as in %rc_no% or monthlog_%02d.txt,
    // belong to the expected text itself.
    const QString expectedTail = QStringLiteral(
        "\r\n\t<!--★★★ ファイル ★★★-->\r\n\t<file_process>"
        "\r\n\t\t<!--★★ 入力ファイル ★★-->\r\n\t\t<org_db format=\"csv\" title_rec=\"1\" first_rec=\"2\"/>"
        "\r\n\t\t<!--★ ＤＢフィールド定義、KSX での使用順序/不要、組版での使用順序/不要 ★-->\r\n\t\t<fld_format/>"
        "\r\n\t\t<!--★ サンプルＤＢ ★-->\r\n\t\t<sample_db>\r\n\t\t\t<ave_record/>\r\n\t\t\t<max_record/>"
        "\r\n\t\t\t<min_record/></sample_db>"
        "\r\n\t\t<!--★ サンプル文書作成 ★-->\r\n\t\t<sample_doc fname=\"\" section=\"\"/>"
        "\r\n\t\t<!--★★ スタイル文自動生成 ★★-->\r\n\t\t<ksx_auto_doc fname=\"\" section=\"\"/>"
        "\r\n\t\t<!--★★ サンプル作成条件 ★★-->\r\n\t\t<sample_record ave=\"yes\" min=\"yes\" max=\"yes\" num=\"\"/>"
        "\r\n\t\t<layout_file output=\"over_write\"/>\r\n\t\t<in_field null=\"ignored\"/>"
        "\r\n\t\t<ave value=\"ave\"/>\r\n\t\t<excel return=\"￥ｎ\"/></file_process>"
        "\r\n\t<!--★★★ レコード（行）抽出 ★★★-->\r\n\t<record_selection logical_operator=\"and\"/>"
        "\r\n\t<!--★★★ ソートキー設定 ★★★-->\r\n\t<sort_keys/>"
        "\r\n\t<!--★★★ 列データ加工 ★★★-->\r\n\t<!--★★ 処理内容一覧 ★★-->\r\n\t<text_process>"
        "\r\n\t\t<!--★ 加工列名の命名ルール ★-->\r\n\t\t<new_name suffix=\"~\"/>"
        "\r\n\t\t<!--★ 単列テスト ★-->\r\n\t\t<test_one_field test_db=\"sample_db\" record=\"ave\" out_field=\"\"/>"
        "\r\n\t\t<!--★★ 全列テスト ★★-->\r\n\t\t<test_all_field test_db=\"sample_db\" record=\"ave\"/></text_process>"
        "\r\n\t<!--★★★スタイル処理（メイン）／フォルダウィンドウ ★★★-->\r\n\t<procedure_flow/>"
        "\r\n\t<!--★★★ スタイル処理終了 ★★★-->\r\n\t<!--★★★ スタイル文 ★★★-->\r\n\t<style_definitions return_right=\"yes\">"
        "\r\n\t\t<!--★ スタイル名の命名ルール ★-->\r\n\t\t<copy suffix=\"のコピー\"/>\r\n\t\t<!--★ スタイル文の内容 ★-->"
        "\r\n\t\t<!--★ フィールド名は ＜C xF=”フィールド名” /＞ に変換。タグ（field_xml_comment）参照 ★--></style_definitions>"
        "\r\n\t<!--★★★ 条件設定 ★★★-->\r\n\t<if_definitions/>"
        "\r\n\t<!--★★★ テスト実行・一括実行 ★★★-->\r\n\t<execution>"
        "\r\n\t\t<!--★ サンプルＤＢ ★-->\r\n\t\t<sample_db input=\"yes\"/>"
        "\r\n\t\t<!--★★ オリジナルＤＢ ★★-->\r\n\t\t<org_db num=\"0\"/>"
        "\r\n\t\t<!--★ サンプルレコード ★-->\r\n\t\t<sample_record ave=\"yes\" min=\"yes\" max=\"yes\" num=\"\"/>"
        "\r\n\t\t<!--★ 使用するテンプレート ★-->\r\n\t\t<test_template_doc fname=\"\" section=\"\"/>"
        "\r\n\t\t<template_doc fname=\"\" section=\"\"/>"
        "\r\n\t\t<!--★ 表形式テキスト（成果物） ★-->"
        "\r\n\t\t<output_table output=\"no\" fname=\"\" encoding=\"Unicode\" format=\"csv\" field_mod=\"no\" open=\"no\"/>"
        "\r\n\t\t<!--★ タグ付きテキスト（成果物） ★-->"
        "\r\n\t\t<test_output_text fname=\"%1usr/work/テスト用tag付き.txt\" encoding=\"Unicode\" open=\"no\"/>"
        "\r\n\t\t<output_text output=\"no\" fname=\"\" encoding=\"Unicode\" open=\"no\"/>"
        "\r\n\t\t<!--★ 文書ファイル（成果物） ★-->"
        "\r\n\t\t<test_output_doc output=\"no\" fname=\"%1usr/work/プレビュー.ptk\" open=\"no\"/>"
        "\r\n\t\t<output_doc output=\"no\" fname=\"\" open=\"no\"/>"
        "\r\n\t\t<!--★ 中間ファイル ★-->"
        "\r\n\t\t<intermediate process=\"record_selection\" output=\"yes\" fname=\"%1usr/work/行抽出後.tsv\" encoding=\"Unicode\"/>"
        "\r\n\t\t<intermediate process=\"sort_file\" output=\"yes\" fname=\"%1usr/work/ソート後.tsv\" encoding=\"Unicode\"/>"
        "\r\n\t\t<intermediate process=\"string_conversion\" output=\"yes\" fname=\"%1usr/work/列加工後.tsv\" encoding=\"Unicode\"/></execution>"
        "\r\n\t<!--★ システム初期値 ★-->\r\n\t<initial>"
        "\r\n\t\t<!--★ 使用フォルダ ★-->\r\n\t\t<folder_definition>"
        "\r\n\t\t\t<sys_folder dname=\"%1sys\"/>\r\n\t\t\t<usr_folder dname=\"%1usr\"/>"
        "\r\n\t\t\t<sys_table_folder dname=\"%1sys/table\"/>\r\n\t\t\t<usr_table_folder dname=\"%1usr/table\"/></folder_definition>"
        "\r\n\t\t<!--★ 字数分布表 ★-->\r\n\t\t<frequency_table fname=\"%1usr/work/字数分布表.tsv\"/>"
        "\r\n\t\t<!--★ スタイル文自動生成 ★-->\r\n\t\t<style_name prefix=\"Rec_no_\" suffix=\"_\"/>"
        "\r\n\t\t<ksx_comment max_length=\"100\" suffix=\"...\" db_data=\"＜C xD=”%db_data%”/＞\" user_data=\"＜C xT=”%user_data%”/＞\"/>"
        "\r\n\t\t<!--★ サンプル文書作成用タグ付きテキスト ★-->\r\n\t\t<sample_text fname=\"%1usr/work/サンプル文書用tag付き.txt\"/>"
        "\r\n\t\t<sample_record comment=\"＜C xR=”%rc_no%”/＞\"/>"
        "\r\n\t\t<sample_field comment=\"＜C xF=”%field_name%”＞%field_data%＜C /xF＞\"/>"
        "\r\n\t\t<xml_field comment=\"＜C xF=”%field_name%”/＞\"/>"
        "\r\n\t\t<!--★ レイアウトソフト別設定 ★-->\r\n\t\t<layout_soft name=\"PT-K7\"/>"
        "\r\n\t\t<preview_text fname=\"%1usr/work/プレビュー用tag付き.txt\"/>"
        "\r\n\t\t<!--★ ログファイル ★-->\r\n\t\t<log fname=\"%1usr/log/monthlog_%02d.txt\"/>"
        "\r\n\t\t<!--★ 処理結果メッセージ ★-->\r\n\t\t<rtg fname=\"%1usr/log/RTG変換結果.txt\"/>"
        "\r\n\t\t<back_up fname=\"%1usr/log/ファイル収集結果.txt\"/>"
        "\r\n\t\t<check_up fname=\"%1usr/log/出力データチェックシート.txt\"/>"
        "\r\n\t\t<max_length style_name=\"50\" if_name=\"50\"/>"
        "\r\n\t\t<show_dialog field_palette=\"on_edit\" confirmation=\"yes\"/></initial>"
        "\r\n</kelvaran_style_sheet>\r\n");
    // Should the heading be missing, indexOf gives -1 and mid returns the whole text, which begins
    // with the version tag, so the comparison fails instead of passing by accident.
    EXPECT_EQ(text.mid(text.indexOf(u"\r\n\t<!--★★★ ファイル")), QString(expectedTail).replace("%1", f));

    // Guards against a writer whose default output its own reader would refuse.
    CKSX again(path);
    EXPECT_EQ(again.Open(), CKSX::kOpened);
}

// A refused file must show exactly one box and leave the model as constructed. The fixture has
// four fields and a style name limit of 40, so an empty field list and the default 50 prove that
// nothing from the file got through.
TEST_F(KSXTest, BadFilesAreRefusedAndLoadNothing)
{
    const QString fixture = FixtureText();
    const QByteArray good = AsFile(fixture);
    QString broken = fixture;
    // Without its closing tag the initial element is still open when the root closes, which breaks
    // well-formedness while leaving the text encoding intact.
    broken.remove(QStringLiteral("</initial>"));
    QString newer = fixture;
    // 2.01 is just above the 2.0 that the program writes, so the comparison has to respect the
    // digits behind the point and not only the whole number.
    newer.replace(QStringLiteral("<2.0>"), QStringLiteral("<2.01>"));
    // The expected box tells which check must answer first. The sheet that is both newer and
    // broken expects k392, so the version tag has to be judged before a parse error is reported.
    // One byte less than a whole file leaves half of a UTF-16 unit, hence the odd length case.
    const struct {
        const char* what;
        QByteArray bytes;
        int result;
        QString box; // start of the only box shown
    } cases[] = {
        {"utf-8", fixture.toUtf8(), CKSX::kFailed, k374},
        {"odd length", good.left(good.size() - 1), CKSX::kFailed, k374},
        {"cut short", good.left(good.size() / 2), CKSX::kFailed, k374},
        {"not well-formed", AsFile(broken), CKSX::kFailed, k374},
        {"newer version", AsFile(newer), CKSX::kFailed, k392},
        {"version 3", AsFile(QString(fixture).replace("<2.0>", "<3>")), CKSX::kFailed, k392},
        {"newer and broken", AsFile(QString(broken).replace("<2.0>", "<3>")), CKSX::kFailed, k392},
        {"empty", QByteArray(), CKSX::kFailed, k374},
    };
    for (const auto& c : cases) {
        // An empty script is set for each case because these refusals only inform and need no
        // chosen answer.
        m_app.Boxes().ScriptAnswers({});
        const qsizetype before = m_app.Boxes().ShownTexts().size();
        CKSX doc(Write(c.bytes));
        EXPECT_EQ(doc.Open(), c.result) << c.what;
        const QStringList shown = m_app.Boxes().ShownTexts().mid(before);
        ASSERT_EQ(shown.size(), 1) << c.what;
        EXPECT_TRUE(shown[0].startsWith(c.box)) << c.what << ": " << shown[0].toStdString();
        EXPECT_TRUE(doc.m_pFileProcess->m_pFldFormat->m_aOrder.empty()) << c.what;
        EXPECT_EQ(doc.m_pInitial->m_MaxLength.GetStyleName(), 50) << c.what;
        EXPECT_TRUE(doc.m_pExecution->m_pOutputTable->m_strFName.isEmpty()) << c.what;
    }
}

// A file that cannot be read is reported as such, with the system's reason, and not as malformed.
TEST_F(KSXTest, UnreadableFilesShowTheFileErrorWithTheSystemsReasonOnly)
{
    // Two ways to fail at reading: a path that does not exist, and one that exists but is a
    // directory.
    const QString missing = m_app.Folder() + "none.ksx";
    const QString folder = m_app.Folder() + "folder.ksx";
    ASSERT_TRUE(QDir().mkdir(folder));
    for (const QString& path : {missing, folder}) {
        const qsizetype before = m_app.Boxes().ShownTexts().size();
        CKSX doc(path);
        EXPECT_EQ(doc.Open(), CKSX::kFailed);
        const QStringList shown = m_app.Boxes().ShownTexts().mid(before);
        ASSERT_EQ(shown.size(), 1) << shown.join("|").toStdString();
        EXPECT_TRUE(shown[0].startsWith(path + "\r\n")) << shown[0].toStdString();
        // The 2 is the CR LF behind the path, so anything longer means that a reason follows. Its
        // wording is left open here because the two paths fail for different reasons.
        EXPECT_GT(shown[0].size(), path.size() + 2) << "no reason given";
    }
    // The first box belongs to the missing file, the first path of the loop, so its reason can be
    // fixed to ENOENT.
    EXPECT_TRUE(m_app.Boxes().ShownTexts().first().endsWith(CFileReason::Text(ENOENT)));
}

// A lone surrogate would reach the tagged text as "?": the file is refused, naming its line and byte.
TEST_F(KSXTest, ALoneSurrogateIsRefusedNamingTheFileAndPosition)
{
    QString text = FixtureText();
    const qsizetype at = text.indexOf(u"著者");
    ASSERT_GT(at, 0);
    // U+D800 is a high surrogate and needs a low one behind it. The character that follows is an
    // ordinary kanji, so the pair stays incomplete.
    text[at] = QChar(0xD800);
    const QString path = Write(AsFile(text));
    CKSX doc(path);
    EXPECT_EQ(doc.Open(), CKSX::kFailed);
    const QStringList shown = m_app.Boxes().ShownTexts();
    ASSERT_EQ(shown.size(), 1);
    const qsizetype line = text.left(at).count(u'\n') + 1;
    // The mark takes 2 bytes and each UTF-16 unit before the place 2 more, and the count begins at
    // 1. At index 10 this gives 2 + 20 + 1 = byte 23.
    const QString where = QStringLiteral("%1 行目（%2 バイト目）").arg(line).arg(2 + at * 2 + 1); // bytes from 1
    EXPECT_TRUE(shown[0].contains(QStringLiteral("ファイル：") + path)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(where)) << shown[0].toStdString() << " / " << where.toStdString();
    EXPECT_TRUE(doc.m_pFileProcess->m_pFldFormat->m_aOrder.empty());
}

// These departures from the usual frame must open without a box. The limit of 40 differs from the
// default 50, so it shows that the initial section was read and not merely skipped.
TEST_F(KSXTest, AcceptedVariationsOfTheFrame)
{
    const QString fixture = FixtureText();
    // Starts at the XML declaration, which leaves the version tag out.
    const QString xml = fixture.mid(fixture.indexOf(u"<?"));
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"tag 1.5", AsFile(QString(fixture).replace("<2.0>", "<1.5>"))},
        {"tag not a number", AsFile(QString(fixture).replace("<2.0>", "<abc>"))},
        {"no mark, no tag", CUtf16TextFile::Encode(xml)},
        {"only the root", AsFile(xml.mid(xml.indexOf(u"<kelvaran")))},
        {"other root name", AsFile(QString(fixture).replace("kelvaran_style_sheet", "other_root"))},
    };
    for (const auto& c : cases) {
        CKSX doc(Write(c.bytes));
        EXPECT_EQ(doc.Open(), CKSX::kOpened) << c.what;
        EXPECT_EQ(doc.m_pFileProcess->m_pFldFormat->m_aOrder.size(), 4u) << c.what;
        EXPECT_EQ(doc.m_pInitial->m_MaxLength.GetStyleName(), 40) << c.what;
    }
    EXPECT_TRUE(m_app.Boxes().ShownTexts().isEmpty());
    // Leading blanks and trailing letters do not disturb the number, and text that starts with a
    // letter counts as 0. A tag that is no number is therefore older than the program and not
    // refused as newer.
    EXPECT_DOUBLE_EQ(CKSX::VersionValue(" 2.5x"), 2.5);
    EXPECT_DOUBLE_EQ(CKSX::VersionValue(".5"), 0.5);
    EXPECT_DOUBLE_EQ(CKSX::VersionValue("v3"), 0.0);
}

// The same file is opened three times: answered No, answered Yes, and in automatic mode, where
// nobody is there to answer and the sheet opens without asking.
TEST_F(KSXTest, SmallerEditionAsksOutsideAutomaticMode)
{
    // Depends on the fixture's exact ver text. If that changed, the replace would find nothing,
    // the edition attribute would be missing and no question would come up.
    const QByteArray bytes = AsFile(QString(FixtureText()).replace("ver=\"9.9.9 test\"", "ver=\"1\" edition=\"ZWV\""));
    const QString path = Write(bytes);
    m_app.Boxes().ScriptAnswers({MessageAnswer::kNo});
    CKSX declined(path);
    EXPECT_EQ(declined.Open(), CKSX::kCancelled);
    // Declining must leave the model as empty as a refused file does.
    EXPECT_TRUE(declined.m_pFileProcess->m_pFldFormat->m_aOrder.empty());
    ASSERT_EQ(m_app.Boxes().ShownTexts().size(), 1);
    EXPECT_TRUE(m_app.Boxes().ShownTexts()[0].startsWith(QStringLiteral("この設定ファイル（KSX ファイル）")));

    m_app.Boxes().ScriptAnswers({MessageAnswer::kYes});
    CKSX accepted(path);
    EXPECT_EQ(accepted.Open(), CKSX::kOpened);
    EXPECT_EQ(accepted.m_pFileProcess->m_pFldFormat->m_aOrder.size(), 4u);

    m_app.SetAutoMode(true);
    CKSX automatic(path);
    EXPECT_EQ(automatic.Open(), CKSX::kOpened);
    // The two boxes are the questions of the first two opens, as the list is not emptied when new
    // answers are scripted.
    EXPECT_EQ(m_app.Boxes().ShownTexts().size(), 2); // no new question
}

TEST_F(KSXTest, UnknownNodesAreSkippedAndMissingSectionsKeepDefaults)
{
    // The sections stand in another order than a save writes them, so reading must not depend on
    // order. The initial element inside later_section is a trap: the reader has to skip an unknown
    // section with all its children instead of picking a known name out of it.
    const QString text = QStringLiteral(
        "<2.0><?xml version=\"1.0\" encoding=\"UTF-16\"?><kelvaran_style_sheet ver=\"1\" extra=\"x\">"
        "stray text<later_section a=\"1\"><initial/></later_section><!--c-->"
        "<initial><!--inside--><unknown/><max_length style_name=\"12abc\" if_name=\"abc\" other=\"1\"/>"
        "<show_dialog field_palette=\"ALWAYS\"/></initial>"
        "<file_process><fld_format><order num=\"1\" name=\"a\"/><note/></fld_format></file_process>"
        "</kelvaran_style_sheet>");
    CKSX doc(Write(AsFile(text)));
    ASSERT_EQ(doc.Open(), CKSX::kOpened);
    // Digits are taken up to the first other character, so 12abc gives 12. Text without leading
    // digits gives 0 and not the default of 50: a bad number overwrites the setting, unlike the
    // unknown word below.
    EXPECT_EQ(doc.m_pInitial->m_MaxLength.GetStyleName(), 12);
    EXPECT_EQ(doc.m_pInitial->m_MaxLength.GetIfName(), 0);
    EXPECT_EQ(doc.m_pInitial->m_ShowDialog.GetFieldPalette(), 0); // unknown word keeps the setting
    EXPECT_EQ(doc.m_pInitial->m_ShowDialog.GetConfirmation(), 1); // missing keeps it
    // No style_name element is in the text, so the prefix from construction remains.
    EXPECT_EQ(doc.m_pInitial->m_StyleName.GetPrefix(), "Rec_no_");
    ASSERT_EQ(doc.m_pFileProcess->m_pFldFormat->m_aOrder.size(), 1u);
    const CM010201_Order& order = *doc.m_pFileProcess->m_pFldFormat->m_aOrder[0];
    // The order element carries just num and name; the attributes it lacks read as 0 and as an
    // empty list.
    EXPECT_EQ(order.m_nKSX, 0);
    EXPECT_TRUE(order.m_aLayout.isEmpty());
    EXPECT_EQ(doc.m_pSortKeys->GetCount(), 0);

    const QString saved = m_app.Folder() + "saved.ksx";
    ASSERT_EQ(doc.Save(saved), 0);
    const QByteArray bytes = ReadAllBytes(saved);
    // Skipped content is not kept for the next save. The search runs over the encoded bytes, so
    // each word is encoded without a mark before it is looked up.
    for (const char16_t* gone : {u"later_section", u"inside", u"unknown", u"note", u"stray", u"extra"})
        EXPECT_EQ(bytes.indexOf(CUtf16TextFile::Encode(QStringView(gone))), -1) << QString::fromUtf16(gone).toStdString();
}

TEST_F(KSXTest, FailedSaveKeepsOldPathFileAndFlags)
{
    const QString path = Write(AsFile(FixtureText()));
    CKSX doc(path);
    ASSERT_EQ(doc.Open(), CKSX::kOpened);
    // Raised so that the check after the failed save can tell a kept flag from one that was
    // cleared too early.
    doc.m_bModified = true;

    // The parent folders do not exist and the save must not create them, which makes the system's
    // reason ENOENT.
    const QString nowhere = m_app.Folder() + "no/such/folder/x.ksx";
    const qsizetype boxes = m_app.Boxes().ShownTexts().size();
    EXPECT_EQ(doc.Save(nowhere), 1);
    EXPECT_EQ(doc.GetPathName(), path);
    EXPECT_TRUE(doc.m_bModified);
    // One box: 272 with the name and the system's reason below it.
    EXPECT_EQ(m_app.Boxes().ShownTexts().mid(boxes),
              QStringList(CStringTable::Load(272).replace("XXXX", nowhere + "\r\n" + CFileReason::Text(ENOENT))));

    // A document never given a path has nowhere to save to. The name passed beside true must not
    // be used as a fallback, so the save fails and the box shows an empty file name.
    CKSX untitled;
    const qsizetype before = m_app.Boxes().ShownTexts().size();
    EXPECT_EQ(untitled.Save(QStringLiteral("ignored.ksx"), true), 1);
    const QStringList shown = m_app.Boxes().ShownTexts().mid(before);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("ファイルを保存できません。\r\nファイル名：\r\nファイル名がありません。")));
    EXPECT_FALSE(QFile::exists(QStringLiteral("ignored.ksx")));
}

// A save that breaks off must not cost the user the previous file. At two bytes a character the
// limit of 1024 bytes is reached after 512 characters, far fewer than the fixed frame of a sheet
// needs.
TEST_F(KSXTest, SaveThatCannotWriteEverythingLeavesTheOldFile)
{
    const QByteArray old = AsFile(FixtureText());
    const QString path = Write(old);
    CKSX doc(path);
    ASSERT_EQ(doc.Open(), CKSX::kOpened);
    // Makes the new content differ from the old, so that finding the old bytes afterwards really
    // means the file was not replaced.
    doc.m_pInitial->m_StyleName.m_strPrefix = QStringLiteral("changed");

    // Files may not grow beyond 1 KiB while saving: the write fails half way.
    const int result = RunWithFileSizeLimit(1024, [&] { return doc.Save(path); });

    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadAllBytes(path), old);
    // The exact listing also catches a leftover under a name this test does not know.
    EXPECT_EQ(QDir(m_app.Folder()).entryList(QDir::Files), QStringList {"in.ksx"}); // no temporary left
}

TEST_F(KSXTest, CharactersXmlForbidsAreDroppedWithALogLineSoTheFileReopens)
{
    // The log settings are static and shared by the whole process, so they are kept here and put
    // back once the log has been read.
    const QString previousPattern = CTraceLog::FilePattern();
    const int previousLevel = CTraceLog::Level();
    CTraceLog::Configure(m_app.Folder() + "log_%02d.txt", 1);

    CKSX doc;
    // The literal is split after \x01 because a hex escape takes in all hex digits that follow,
    // and b is one: unsplit, it would be read as the single character \x1b.
    doc.m_pFileProcess->m_pFldFormat->m_aOrder.push_back(
        std::make_unique<CM010201_Order>(doc.m_pFileProcess->m_pFldFormat.get(), QStringLiteral("a\x01" "b\x1f"), 1));
    // U+FFFF is excluded from XML 1.0 just like the control characters above, but lies at the
    // other end of the range.
    doc.m_pInitial->m_StyleName.m_strPrefix = QStringLiteral("p") + QChar(0xFFFF);
    const QString path = m_app.Folder() + "x.ksx";
    ASSERT_EQ(doc.Save(path), 0);
    // Read while the pattern still points into the test folder; after the old settings return,
    // CurrentFile would no longer refer to this log.
    const QByteArray logBytes = ReadAllBytes(CTraceLog::CurrentFile());
    const QString log = QString::fromUtf16(reinterpret_cast<const char16_t*>(logBytes.constData() + 2),
                                           logBytes.size() / 2 - 1);
    CTraceLog::Configure(previousPattern, previousLevel);

    CKSX back(path);
    ASSERT_EQ(back.Open(), CKSX::kOpened);
    // The forbidden characters vanish without a substitute, and their neighbours close up to ab.
    EXPECT_EQ(back.m_pFileProcess->m_pFldFormat->m_aOrder[0]->m_strName, "ab");
    EXPECT_EQ(back.m_pInitial->m_StyleName.GetPrefix(), "p");
    EXPECT_TRUE(log.contains(QStringLiteral("要素：order"))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("要素：style_name"))) << log.toStdString();
}

TEST_F(KSXTest, ACancelAtAnyStepOfTheReadLeavesNothingOfTheFile)
{
    const QString path = Write(AsFile(FixtureText()));
    // Cancels at the first progress step, then at the second, and so on to the last, so that no
    // point of the read can leave a partly filled document behind.
    for (int pump = 1; pump <= CKSX::kOpenProgressSteps; ++pump) {
        m_app.Boxes().CancelProgressAtPump(pump);
        // Opening reports into a progress window that is already up, so the window has to be shown
        // before Open and closed again in each round.
        m_app.ShowProgress("open", "text", 0, 12, 1);
        CKSX doc(path);
        // Set beforehand to show that a cancelled open leaves the flags as they were: this one
        // stays raised, the other stays down.
        doc.m_bModified = true;
        EXPECT_EQ(doc.Open(), CKSX::kCancelled) << pump;
        EXPECT_TRUE(doc.m_pFileProcess->m_pFldFormat->m_aOrder.empty()) << pump;
        EXPECT_TRUE(doc.m_pProcedureFlow->GetStyleBunRegistry().empty()) << pump;
        EXPECT_TRUE(doc.m_pProcedureFlow->GetIfRegistry().empty()) << pump;
        EXPECT_TRUE(doc.m_bModified && !doc.m_bOptionsModified) << pump;
        EXPECT_EQ(m_app.GetProgress()->SubText(), QStringLiteral("KSXファイルを読み込んでいます..."));
        EXPECT_EQ(m_app.GetProgress()->SubUpper(), CKSX::kOpenProgressSteps);
        // The bar has advanced once for each step finished before the cancel: 0 at the first pump,
        // 1 at the second.
        EXPECT_EQ(m_app.GetProgress()->SubPosition(), pump - 1) << pump;
        // CloseProgress answers true after a cancel; the uncancelled run at the end expects false.
        EXPECT_TRUE(m_app.CloseProgress());
    }
    EXPECT_TRUE(m_app.Boxes().ShownTexts().isEmpty());

    // Uncancelled, the bar runs to its end and the whole file is read and bound.
    m_app.Boxes().CancelProgressAtPump(0);
    // Pumps count from 1, so the 0 just set matches none of them and this run goes through.
    m_app.ShowProgress("open", "text", 0, 12, 1);
    CKSX doc(path);
    ASSERT_EQ(doc.Open(), CKSX::kOpened);
    EXPECT_EQ(m_app.GetProgress()->SubPosition(), CKSX::kOpenProgressSteps);
    EXPECT_EQ(doc.m_pFileProcess->m_pFldFormat->m_aOrder.size(), 4u);
    // Makes sure that there are nodes to look at; over an empty registry the loop below would pass
    // without checking any link.
    EXPECT_FALSE(doc.m_pProcedureFlow->GetStyleBunRegistry().empty());
    for (const auto& node : doc.m_pProcedureFlow->GetStyleBunRegistry())
        EXPECT_NE(node->GetLink(), nullptr);
    EXPECT_FALSE(m_app.CloseProgress());
}

TEST(KSX, CollapsedFlowNodesKeepTheirStateInTheFile)
{
    // Plain TEST has no fixture object, so the application is created here, ahead of the documents
    // that need it.
    CModelTestApp app;
    const QString path = app.Folder() + "tree.ksx";
    {
        CKSX doc;
        doc.Init();
        CM05_ProcedureFlow* flow = doc.m_pProcedureFlow.get();
        // Both inserts name the flow itself as their anchor. The later checks expect the branch
        // first and the style item second, so an insert after the flow goes to the end of its
        // children.
        CM0502_Branch* branch = flow->InsertBranch(flow, CM05_ProcedureFlow::kAfter);
        branch->m_nTreeItemState = CM0500_StyleItem::kCollapsed;
        flow->InsertStyleBun(flow, CM05_ProcedureFlow::kAfter);
        ASSERT_EQ(doc.Save(path), 0);
    }
    // The byte array is a temporary that lives until the end of the full expression, by which time
    // fromUtf16 has copied the characters.
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(ReadAllBytes(path).constData() + 2),
                                      (ReadAllBytes(path).size() - 2) / 2);
    // Only the collapsed node carries the attribute, and it comes back; any other value reads
    // as expanded.
    EXPECT_EQ(text.count("tree_item_state"), 1);
    // Opens the file in a new document and returns the states of the two top items in order. With
    // any other number of items it returns an empty list, so the comparison fails instead of
    // reading past the end.
    const auto stateAfterOpen = [&path] {
        CKSX doc(path);
        EXPECT_EQ(doc.Open(), CKSX::kOpened);
        const auto& top = doc.m_pProcedureFlow->GetChildren();
        return top.size() == 2u ? QList<int>{top[0]->m_nTreeItemState, top[1]->m_nTreeItemState} : QList<int>{};
    };
    EXPECT_EQ(stateAfterOpen(), (QList<int>{CM0500_StyleItem::kCollapsed, CM0500_StyleItem::kExpanded}));
    // Saved as 1, the state becomes a value with no meaning to the reader, which must then fall
    // back to expanded for both items.
    text.replace("tree_item_state=\"1\"", "tree_item_state=\"7\"");
    // The length is given explicitly, and the text follows as two bytes a unit in the machine's
    // own order, which fits the FF FE mark on a little-endian machine.
    QByteArray bytes("\xff\xfe", 2);
    bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    ASSERT_TRUE(WriteAllBytes(path, bytes));
    EXPECT_EQ(stateAfterOpen(), (QList<int>{CM0500_StyleItem::kExpanded, CM0500_StyleItem::kExpanded}));
}

// Nesting far beyond any job is refused as a malformed file (message 374), neither crashing the
// reader, the tree's destruction nor the flow's loading; nesting below the limit opens.
TEST_F(KSXTest, DeepNestingIsRefusedAsMalformedWithoutExhaustingTheStack)
{
    // Puts all opening tags before all closing ones, so a depth of 3 means three elements inside
    // one another and not side by side. The definition with contents 1 is there for the linkto of
    // the conditions to refer to.
    auto nested = [](int depth, const QString& open, const QString& close) {
        return "<2.0><?xml version=\"1.0\" encoding=\"UTF-16\"?><kelvaran_style_sheet ver=\"1\"><procedure_flow>" +
               open.repeated(depth) + close.repeated(depth) +
               "</procedure_flow><if_definitions><if contents=\"1\"><group logical_operator=\"and\"/></if>"
               "</if_definitions></kelvaran_style_sheet>";
    };
    const QString cond = QStringLiteral("<if name=\"c\" linkto=\"1\">");
    // The unknown elements show that depth also counts in parts the reader skips, while 900 levels
    // of conditions show that the limit does not hit deep but acceptable sheets.
    const struct {
        const char* what;
        QString text;
        CKSX::OpenResult result;
    } cases[] = {
        {"100000 conditions", nested(100000, cond, "</if>"), CKSX::kFailed},
        {"200000 unknown elements", nested(200000, "<x>", "</x>"), CKSX::kFailed},
        {"900 conditions", nested(900, cond, "</if>"), CKSX::kOpened},
    };
    for (const auto& c : cases) {
        const int shown = m_app.Boxes().ShownTexts().size();
        CKSX doc(Write(AsFile(c.text)));
        EXPECT_EQ(doc.Open(), c.result) << c.what;
        if (c.result == CKSX::kFailed) {
            // Exactly one more box than before: the refusal is reported once, not once for each
            // level.
            ASSERT_EQ(m_app.Boxes().ShownTexts().size(), shown + 1) << c.what;
            EXPECT_TRUE(m_app.Boxes().ShownTexts().last().startsWith(k374)) << c.what;
        }
    }
}
