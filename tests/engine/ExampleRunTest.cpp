// The example job run end to end the way scripts/demo runs it: the built executable in automatic
// mode, without a display, in a test installation where the layout stand-in runs.
#include "platform/PtkDocument.h"
#include "platform/TextEncoding.h"
#include "tests/core/PtkTestHome.h"
#include "tests/engine/ExampleJob.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

namespace {
QString Utf16Text(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    if (!b.startsWith("\xff\xfe"))
        return QStringLiteral("<no FF FE in %1>").arg(path);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

QStringList Lines(const QString& text)
{
    QStringList lines = text.split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

class ExampleRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.IsValid());
        if (!QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))
            GTEST_SKIP() << "built without the executable";
    }

    QString Work(const QString& name) const { return home.FilePath("usr/work/" + name); }

    // Writes the style sheet as scripts/demo does and runs it; the exit code.
    int Run()
    {
        EXPECT_EQ(examplejob::WriteStyleSheet(home), Work("catalogue.ksx"));

        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
            env.remove(name);
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(QStringLiteral(ZWT_BUILD_DIR "/zwt"),
                {"/auto", Work("catalogue.ksx"), "/s:" + Work("status.txt")});
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }

    CPtkTestHome home;
};
} // namespace

TEST_F(ExampleRunTest, BatchRunWritesTheCatalogueAndEveryOutput)
{
    ASSERT_EQ(Run(), 100) << Utf16Text(Work("status.txt")).toStdString();

    // The tagged text, in Shift-JIS, exactly as the job defines it.
    QFile expectedFile(TestDataPath("example/catalogue_tagged.txt"));
    ASSERT_TRUE(expectedFile.open(QIODevice::ReadOnly));
    const QString expected = QString::fromUtf8(expectedFile.readAll());
    const QByteArray sjis = ReadAllBytes(Work("カタログ_タグ付き.txt"));
    ASSERT_FALSE(sjis.isEmpty());
    QString tagged;
    ASSERT_TRUE(CTextEncoding::Decode(sjis, CTextEncoding::kShiftJIS, tagged).ok());
    const QStringList want = Lines(expected);
    const QStringList got = Lines(tagged);
    for (qsizetype i = 0; i < std::min(want.size(), got.size()); ++i)
        ASSERT_EQ(got[i], want[i]) << "line " << i + 1;
    EXPECT_EQ(got.size(), want.size());
    EXPECT_EQ(tagged, expected);

    // The document: the template's other sections kept, the text in 本文.
    CPtkDocument doc;
    ASSERT_EQ(doc.Load(Work("カタログ.ptk")), 0) << doc.ErrorString().toStdString();
    ASSERT_EQ(doc.Sections().size(), 3);
    EXPECT_EQ(doc.Sections()[0].name, "表紙");
    EXPECT_EQ(doc.Sections()[1].name, "本文");
    EXPECT_EQ(doc.Sections()[1].text, expected);
    EXPECT_TRUE(doc.Sections()[2].text.startsWith("<P s=\"奥付\">"));

    // The output table: chosen and renamed columns, DB columns, then pseudo, then processed ones.
    const QStringList table = Lines(Utf16Text(Work("カタログ一覧.tsv")));
    ASSERT_EQ(table.size(), 36);
    EXPECT_EQ(table[0], "品番\t品名\t分類\t在庫数\t掲載番号\t価格\t管理番号");
    EXPECT_EQ(table[1], "E006\t印鑑ケース\t事務用品\t9\t1\t1,500円\tE006-1");
    EXPECT_EQ(table[35], "A001\t万年筆　黒\t筆記具\t12\t35\t3,500円\tA001-1");

    // The intermediate files: 35 rows each after the header; the sorted ones carry both keys.
    const QStringList selected = Lines(Utf16Text(Work("カタログ_行抽出後.tsv")));
    ASSERT_EQ(selected.size(), 36);
    EXPECT_TRUE(selected[1].startsWith("A001\t")) << selected[1].toStdString();
    const QStringList sorted = Lines(Utf16Text(Work("カタログ_ソート後.tsv")));
    ASSERT_EQ(sorted.size(), 36);
    EXPECT_TRUE(sorted[0].contains("!#ソートキー1\t!#昇順／降順1\t!#ソートキー2\t!#昇順／降順2"));
    EXPECT_TRUE(sorted[1].contains("\t08事11務05用09品\t1\tいんかんけーす\t1\t1\t35")) << sorted[1].toStdString();
    const QStringList processed = Lines(Utf16Text(Work("カタログ_列加工後.tsv")));
    ASSERT_EQ(processed.size(), 36);
    EXPECT_TRUE(processed[0].endsWith("\t価格表示\t分類英名\t入数\t索引\t管理番号\t説明文"));
    EXPECT_TRUE(processed[34].endsWith("\t12,000円\tWriting instruments\t\tま\tA007-1\t１４金ペン先￥ｎ化粧箱入り"))
        << processed[34].toStdString();

    // The check sheet counts input, extracted and output records.
    const QStringList sheet = Lines(Utf16Text(home.FilePath("usr/log/出力データチェックシート.txt")));
    ASSERT_GE(sheet.size(), 3);
    EXPECT_EQ(sheet[0], "入力レコード数合計：\t40");
    EXPECT_EQ(sheet[1], "抽出レコード数合計：\t35");
    EXPECT_EQ(sheet[2], "出力レコード数合計：\t35");
}

// The document and the table land where the system puts them, however their paths are spelled: a
// linked folder followed by ".." (the parent of the link's target, not the folder the text
// names), and a link into another file system, where the layout application's document and the
// table are made beside their files, so no rename crosses file systems. No private folder, lock
// or temporary file stays behind.
TEST_F(ExampleRunTest, OutputsThroughALinkAndDotDotLandWhereTheSystemPutsThem)
{
    ASSERT_EQ(examplejob::WriteStyleSheet(home), Work("catalogue.ksx"));
    ASSERT_TRUE(QDir().mkpath(Work("sub/inner")));
    ASSERT_TRUE(QFile::link(Work("sub/inner"), Work("lk")));
    struct Case {
        QString spelled; // the folder part of both outputs, relative to usr/work
        QString folder;  // where they land
    };
    QList<Case> cases = {{"lk/..", QFileInfo(Work("sub")).canonicalFilePath()}};
    const COtherFileSystemFolder shm(Work(""));
    if (const QString s = shm.Path(); !s.isEmpty()) {
        ASSERT_TRUE(QDir().mkpath(s + "inner"));
        ASSERT_TRUE(QFile::link(s + "inner", Work("shm")));
        cases.append({"shm/..", s.chopped(1)});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.spelled.toStdString());
        const SRunResult run = RunZwt(home.Path(), {"/auto", Work("catalogue.ksx"), "/o:" + Work(c.spelled + "/文書.ptk"),
                                                    "/t:" + Work(c.spelled + "/一覧.tsv"), "/s:" + Work("status.txt")},
                                      60000);
        ASSERT_EQ(run.exitCode, 100) << Utf16Text(Work("status.txt")).toStdString() << run.err.toStdString();
        CPtkDocument doc;
        ASSERT_EQ(doc.Load(c.folder + "/文書.ptk"), 0) << doc.ErrorString().toStdString();
        ASSERT_EQ(doc.Sections().size(), 3);
        EXPECT_FALSE(doc.Sections()[1].text.isEmpty());
        EXPECT_EQ(Lines(Utf16Text(c.folder + "/一覧.tsv")).size(), 36);
        EXPECT_EQ(QDir(c.folder).entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{"inner", "一覧.tsv", "文書.ptk"}));
        EXPECT_FALSE(QFile::exists(Work("文書.ptk")));
        EXPECT_FALSE(QFile::exists(Work("一覧.tsv")));
    }
}
