// Runs the built executable in automatic mode, without a display, against a temporary installation.
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QDate>
#include <QFile>
#include <gtest/gtest.h>

namespace {
QString StatusText(const QString& path)
{
    const QByteArray b = ReadAllBytes(path);
    if (!b.startsWith(CUtf16TextFile::Bom()))
        return QStringLiteral("<no FF FE>");
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}

// A build without the widgets (the sanitizer build) has no executable to run.
#define ZWT_SKIP_WITHOUT_EXECUTABLE()                                                     \
    do {                                                                                 \
        if (!ZWT_WITH_UI && !QFile::exists(QStringLiteral(ZWT_BUILD_DIR "/zwt")))        \
            GTEST_SKIP() << "built without the executable";                              \
    } while (0)

QString LogText(const CTestHome& home)
{
    const QString f = home.FilePath(QString::asprintf("usr/log/monthlog_%02d.txt", QDate::currentDate().month()));
    const QByteArray b = ReadAllBytes(f);
    return b.size() < 2 ? QString() : QString::fromUtf16(reinterpret_cast<const char16_t*>(b.constData() + 2), (b.size() - 2) / 2);
}
} // namespace

TEST(AutoRun, FailuresExit101WithTheirMessageInTheStatusFile)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString st = home.FilePath("st.txt");

    EXPECT_EQ(RunZwt(home.Path(), {"/auto"}).exitCode, 101);
    EXPECT_FALSE(QFile::exists(st));

    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(StatusText(st), QStringLiteral("パラメータ数が足りません。\r\n"));

    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "missing.ksx", "/s:st.txt"}).exitCode, 101);
    EXPECT_EQ(StatusText(st), QStringLiteral("ksx ファイルが書式不良のため、開けません。ファイルを確認してください。"
                                             "\r\n\r\nファイル名：missing.ksx\r\n"));

    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "a.ksx", "/s:no/folder/st.txt"}).exitCode, 101);

    const QString log = LogText(home);
    EXPECT_TRUE(log.contains(QStringLiteral("★★★ ZWT 起動開始 ★★★")));
    EXPECT_TRUE(log.contains(QStringLiteral("★★★ ZWT 起動終了 ★★★")));
    EXPECT_TRUE(log.contains(QStringLiteral("CZWTApp::InitInstance() [ERROR]")));
}

TEST(AutoRun, AnOlderStatusIsEmptiedAndARunThatDoesNothingFails)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    const QString st = home.FilePath("st.txt");
    ASSERT_TRUE(WriteAllBytes(st, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"old\r\n")));
    ASSERT_TRUE(WriteAllBytes(home.FilePath("job.ksx"), "x"));
    EXPECT_EQ(RunZwt(home.Path(), {"/auto", "job.ksx", "/s:" + st}).exitCode, 101);
    EXPECT_FALSE(StatusText(st).contains("old"));
}

TEST(AutoRun, MissingSettingsFileExits101)
{
    ZWT_SKIP_WITHOUT_EXECUTABLE();
    CTestHome home;
    ASSERT_TRUE(QFile::remove(home.FilePath("zwt.ini")));
    const SRunResult run = RunZwt(home.Path(), {"/auto", "a.ksx"});
    EXPECT_EQ(run.exitCode, 101);
    EXPECT_TRUE(QString::fromUtf8(run.err).contains(QStringLiteral("iniファイルが存在しないので起動できません。")));
}
