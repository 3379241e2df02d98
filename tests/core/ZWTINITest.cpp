#include "core/ZWTINI.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
struct IniFixture : ::testing::Test {
    QTemporaryDir dir;
    QString folder() const { return dir.path() + "/"; }
    CZWTINI Read(const QByteArray& content)
    {
        WriteAllBytes(dir.filePath("zwt.ini"), content);
        CZWTINI ini(dir.path());
        ini.ReadINI();
        return ini;
    }
};
} // namespace

TEST_F(IniFixture, DefaultsFillEverythingTheFileLeavesOut)
{
    CZWTINI ini = Read("[LOG]\nLEVEL=2\n");
    EXPECT_EQ(ini.GetLogLevel(), 2);
    EXPECT_EQ(ini.GetAveValue(), 1);
    EXPECT_EQ(ini.GetNewNameSuffix(), "~");
    EXPECT_EQ(ini.GetCryptFileCode(), "!$");
    EXPECT_EQ(ini.GetKsxCommentMaxLength(), 100);
    EXPECT_EQ(ini.GetSampleFieldComment(), QStringLiteral("＜C xF=”%field_name%”＞%field_data%＜C /xF＞"));
    EXPECT_EQ(ini.GetBackUpUsrFolder(), "usr");
    EXPECT_EQ(ini.GetLogFName(), folder() + "usr/log/monthlog_%02d.txt");
    EXPECT_EQ(ini.GetRawText(CZWTINI::kLogFName), folder() + "usr\\log\\monthlog_%02d.txt");
    EXPECT_EQ(ini.GetLayoutSoftImportOption(), " /import /visible /alert /keep_open %s /m:%s /i:%s /s:%s /o:%s /l:%s");
}

TEST_F(IniFixture, ValuesAreTakenByKind)
{
    struct Case { const char* line; CZWTINI::Key key; int expected; };
    const Case cases[] = {
        {"[AVE]\nVALUE=Med\n", CZWTINI::kAveValue, 2},           // code words are case-sensitive
        {"[AVE]\nVALUE=med\n", CZWTINI::kAveValue, 0},
        {"[IN_FIELD]\nNULL=yes\n", CZWTINI::kInFieldNull, 1},
        {"[INTERMEDIATE_SORT_FILE]\nOUTPUT=YES\n", CZWTINI::kIntermediateSortFileOutput, 0},
        {"[KSX_COMMENT]\nMAX_LENGTH=12abc\n", CZWTINI::kKsxCommentMaxLength, 12},
        {"[KSX_COMMENT]\nMAX_LENGTH=abc\n", CZWTINI::kKsxCommentMaxLength, 0},
        {"[KSX_COMMENT]\nMAX_LENGTH= -7\n", CZWTINI::kKsxCommentMaxLength, -7},
        {"[SHOW_DIALOG]\nFIELD_PALETTE=on_style\n", CZWTINI::kShowDialogFieldPalette, 1},
        {"[LOG]\nLEVEL=65538\n", CZWTINI::kLogLevel, 2},           // 16 bits
        {"[LAYOUT_SOFT]\nCOUNT=-3\n", CZWTINI::kLayoutSoftCount, 0}, // negative counts are no entries
    };
    for (const Case& c : cases) {
        CZWTINI ini = Read(c.line);
        EXPECT_EQ(ini.GetNumber(c.key), c.expected) << c.line;
    }
    CZWTINI ini = Read("[NEW_NAME]\nSUFFIX=\n[COPY]\nsuffix = 写 \n");
    EXPECT_EQ(ini.GetNewNameSuffix(), "~");
    EXPECT_EQ(ini.GetCopySuffix(), QStringLiteral("写"));
    const QByteArray longValue(300, 'a');
    EXPECT_EQ(Read("[STYLE_NAME]\nPREFIX=" + longValue + "\n").GetStyleNamePrefix().size(), 300);
}

TEST_F(IniFixture, PathsResolveAgainstTheProgramFolder)
{
    CZWTINI ini(dir.path());
    EXPECT_EQ(ini.MakeAbsolutePath(""), "");
    EXPECT_EQ(ini.MakeAbsolutePath("ab"), folder() + "ab");
    EXPECT_EQ(ini.MakeAbsolutePath("C:x"), folder() + "C:x");
    EXPECT_EQ(ini.MakeAbsolutePath("D:\\logs\\m%02d.txt"), "D:\\logs\\m%02d.txt");
    EXPECT_EQ(ini.MakeAbsolutePath("/var/log/x"), "/var/log/x");
    EXPECT_EQ(ini.MakeRelativePath(folder() + "usr\\x"), "usr\\x");
    EXPECT_EQ(ini.MakeRelativePath("/elsewhere/x"), "/elsewhere/x");
}

TEST_F(IniFixture, FurtherLayoutApplicationsKeepTheirOrder)
{
    CZWTINI ini = Read("[LAYOUT_SOFT]\nOPTION_COUNT=1\nOPTION_EXE_1=tool\nCOUNT=2\nOPTION_COUNT_1=1\nOPTION_COUNT_2=2\n"
                       "OPTION_EXE_1_1=a\nOPTION_EXE_1_2=b\nOPTION_EXE_2_2=c\nNAME_2=Second\n");
    EXPECT_EQ(ini.GetOptionExes(), QStringList{folder() + "tool"});
    EXPECT_EQ(ini.GetOptionNames(), QStringList{""});
    EXPECT_EQ(ini.GetSoftList(CZWTINI::kSoftName), (QStringList{"", "Second"}));
    EXPECT_EQ(ini.GetSoftOptionCounts(), (QList<int>{1, 2}));
    EXPECT_EQ(ini.GetSoftOptionExes(), (QStringList{folder() + "a", folder() + "b", folder() + "c"}));
}

TEST_F(IniFixture, WritingBackKeepsTheFileAndWritesEveryKey)
{
    CZWTINI ini = Read("; my comment\n[LOG]\nLEVEL=2\nMYKEY=kept\n[LAYOUT_SOFT]\nCOUNT=1\nOPTION_COUNT_1=1\n"
                       "OPTION_EXE_1_1=x\\y.exe\nOPTION_EXE_9_9=beyond\n[CUSTOM]\nz=1\n");
    ini.SetText(CZWTINI::kNewNameSuffix, QStringLiteral("＿"));
    ASSERT_EQ(ini.WriteINI(), 0);
    EXPECT_EQ(ini.GetLogFName(), folder() + "usr/log/monthlog_%02d.txt"); // absolute again after writing
    const QString text = QString::fromUtf8(ReadAllBytes(dir.filePath("zwt.ini")));
    EXPECT_TRUE(text.startsWith("; my comment\n[LOG]\nLEVEL=2\nMYKEY=kept\n"));
    EXPECT_TRUE(text.contains("[CUSTOM]\nz=1\n"));
    EXPECT_TRUE(text.contains("OPTION_EXE_9_9=beyond\n"));
    EXPECT_TRUE(text.contains("OPTION_EXE_1_1=x\\y.exe\n"));
    EXPECT_TRUE(text.contains("FNAME=usr\\log\\monthlog_%02d.txt\n"));
    EXPECT_TRUE(text.contains("DELIMITER2JOIN=∩\n"));
    EXPECT_TRUE(text.contains("VALUE=ave\n"));

    CZWTINI again(dir.path());
    again.ReadINI();
    EXPECT_EQ(again.GetNewNameSuffix(), QStringLiteral("＿"));
    EXPECT_EQ(again.GetLayoutSoftImportOption(), "/import /visible /alert /keep_open %s /m:%s /i:%s /s:%s /o:%s /l:%s");
    EXPECT_EQ(again.GetSoftOptionExes(), QStringList{folder() + "x\\y.exe"});
}

TEST(ZWTINI, FailedWriteReturnsOne)
{
    CZWTINI ini("/nonexistent/zwt-home");
    EXPECT_EQ(ini.WriteINI(), 1);
}

TEST(ZWTINI, ShippedFileHoldsEveryKeyWithItsDefault)
{
    CTestHome home;
    CZWTINI shipped;
    ASSERT_EQ(shipped.GetProgramFolder(), home.Path());
    shipped.ReadINI();
    CZWTINI defaults(home.Path());
    defaults.MakeAbsolutePaths();
    for (int k = 0; k < CZWTINI::KeyCount; ++k) {
        const auto key = static_cast<CZWTINI::Key>(k);
        // The shipped file offers the layout stand-in as a choice of the options dialog.
        if (key == CZWTINI::kLayoutSoftCount) {
            EXPECT_EQ(shipped.GetNumber(key), 1);
            EXPECT_EQ(shipped.GetSoftList(CZWTINI::kSoftName), QStringList{shipped.GetLayoutSoftName()});
            continue;
        }
        // the profile file keeps no leading blank of the argument templates
        EXPECT_EQ(shipped.GetRawText(key), defaults.GetRawText(key).trimmed()) << CZWTINI::Info(key).key;
        EXPECT_EQ(shipped.GetNumber(key), defaults.GetNumber(key)) << CZWTINI::Info(key).key;
    }
    // The stand-in's entry repeats the unnumbered keys.
    EXPECT_EQ(shipped.GetSoftList(CZWTINI::kSoftImportOption), QStringList{shipped.GetLayoutSoftImportOption().trimmed()});
    EXPECT_EQ(shipped.GetSoftOptionCounts(), QList<int>{0});
    const QString text = QString::fromUtf8(ReadAllBytes(home.FilePath("zwt.ini")));
    for (int k = 0; k < CZWTINI::KeyCount; ++k)
        EXPECT_TRUE(text.contains(QLatin1String(CZWTINI::Info(static_cast<CZWTINI::Key>(k)).key) + "="));
}
