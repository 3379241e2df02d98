/*
 * Tests the file helpers on real files in temporary folders: existence and length, encoding
 * checks, default folders, work file names and opening a file with another program. Message boxes
 * go to a quiet CHeadlessServices, which records their texts. For opening, small shell scripts
 * stand in for the desktop's programs and the editor, and leave their arguments in files that the
 * test polls.
 */
#include "core/FileUtility.h"
#include "core/HeadlessServices.h"
#include "core/StringTable.h"
#include "core/ZWT.h"
#include "platform/FileReason.h"
#include "platform/TextEncoding.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {
void WriteScript(const QString& path, const QByteArray& body)
{
    // A failed ASSERT leaves only this helper, not the calling test, which goes on without the
    // script.
    ASSERT_TRUE(WriteAllBytes(path, "#!/bin/sh\n" + body + "\n"));
    // Without the execute bit the script could not be started as a program.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
}

// An application whose boxes are recorded instead of shown.
struct CRecordedBoxes {
    // Declared before `app`, since members are built in this order and `app` needs the path;
    // destruction runs in reverse, so the folder outlives the application.
    QTemporaryDir dir;
    CZWTApp app{dir.path()};
    CHeadlessServices* shown = nullptr;
    CRecordedBoxes()
    {
        auto services = std::make_unique<CHeadlessServices>();
        services->SetQuiet(true);
        // Taken before the move hands the object to `app`; `shown` does not own it and must not be
        // used after `app` is gone.
        shown = services.get();
        app.SetServices(std::move(services));
    }
};

// The text a started program left in `path`, once it has written a whole line (empty after 10 s).
QString WaitForRecord(const QString& path)
{
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // The shell creates the file before printf fills it, so existence proves nothing yet; the
        // closing line break shows that a whole line has arrived.
        const QByteArray bytes = ReadAllBytes(path);
        if (bytes.endsWith('\n'))
            return QString::fromUtf8(bytes);
        QThread::msleep(20);
    }
    return {};
}
} // namespace

TEST(FileUtility, ExistsReadableAndLength)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("data.csv");
    ASSERT_TRUE(WriteAllBytes(file, "12345"));
    EXPECT_TRUE(FileExists(file));
    EXPECT_TRUE(FileExists(dir.path()));
    // A pattern counts as existing when some file in the folder matches it.
    EXPECT_TRUE(FileExists(dir.filePath("*.csv")));
    EXPECT_FALSE(FileExists(dir.filePath("*.txt")));
    EXPECT_FALSE(FileExists(dir.filePath("none.csv")));
    EXPECT_FALSE(FileExists(""));
    EXPECT_TRUE(FileExists(QString(file).replace('/', '\\')));
    // Behind a folder that may not be searched a file is not known to be missing.
    CUnsearchableFolder locked(dir.filePath("locked"));
    ASSERT_TRUE(locked.Lock());
    EXPECT_TRUE(RunBoundByFileModes([&] { return FileExists(locked.FilePath("data.csv")); }));

    EXPECT_EQ(CheckFileReadable(file), 0);
    EXPECT_EQ(CheckFileReadable(dir.filePath("none.csv")), 1);
    EXPECT_EQ(CheckFileReadable(dir.path()), 1);
    EXPECT_EQ(GetFileLength(file), 5);
    // A missing file gives 0, the same as an empty one, so the length alone cannot tell them
    // apart.
    EXPECT_EQ(GetFileLength(dir.filePath("none.csv")), 0);
}

TEST(FileUtility, CheckFileEncodingReportsTheDetectedName)
{
    CRecordedBoxes boxes;
    const QTemporaryDir& dir = boxes.dir;
    CHeadlessServices* shown = boxes.shown;

    const QString file = dir.filePath("u.txt");
    ASSERT_TRUE(WriteAllBytes(file, QStringLiteral("日本語").toUtf8()));
    EXPECT_EQ(CheckFileEncoding(0, file), 0);
    EXPECT_EQ(CheckFileEncoding(6, file), 0);
    EXPECT_TRUE(shown->ShownTexts().isEmpty());
    // A mismatch returns 1 and shows exactly one box; the accepted codes above must show none.
    EXPECT_EQ(CheckFileEncoding(2, file), 1);
    ASSERT_EQ(shown->ShownTexts().size(), 1);
    EXPECT_EQ(shown->ShownTexts()[0], file + QStringLiteral("\r\n\r\nこのファイルは、別の文字コード「UTF-8N」で作成されています。"));
    // A file that cannot be read is named with the system's reason, never given an encoding.
    EXPECT_EQ(CheckFileEncoding(2, dir.filePath("none")), 1);
    EXPECT_EQ(shown->ShownTexts().last(),
              CStringTable::Load(247).replace("XXXX", dir.filePath("none") + "\r\n" + CFileReason::Text(ENOENT)));
}

TEST(FileUtility, CheckFileEncodingTakesPureAsciiAsAnyEncodingThatHoldsIt)
{
    CRecordedBoxes boxes;
    const QTemporaryDir& dir = boxes.dir;
    CHeadlessServices* shown = boxes.shown;

    // ASCII and empty text are valid Shift-JIS and UTF-8 alike; as UTF-16 they are not what they seem.
    const QString ascii = dir.filePath("ascii.csv"), empty = dir.filePath("empty.csv"), sjis = dir.filePath("sjis.csv");
    // Read as UTF-16LE, the first two bytes "1," (0x31 0x2C) would be the single unit 0x2C31,
    // which is why that declaration is refused below.
    ASSERT_TRUE(WriteAllBytes(ascii, "1,x\r\n2,y\r\n"));
    ASSERT_TRUE(WriteAllBytes(empty, ""));
    ASSERT_TRUE(WriteAllBytes(sjis, CTextEncoding::EncodeShiftJIS(u"1,ペン\r\n")));
    for (const QString& file : {ascii, empty})
        for (const short code : {CTextEncoding::kShiftJIS, CTextEncoding::kUtf8Bom, CTextEncoding::kUtf8})
            EXPECT_EQ(CheckFileEncoding(code, file), 0) << file.toStdString() << " " << code;
    EXPECT_TRUE(shown->ShownTexts().isEmpty());
    // A file that cannot be what it is declared is still refused, naming what it is.
    EXPECT_EQ(CheckFileEncoding(CTextEncoding::kUtf16LE, ascii), 1);
    EXPECT_EQ(CheckFileEncoding(CTextEncoding::kUtf8, sjis), 1);
    ASSERT_EQ(shown->ShownTexts().size(), 2);
    EXPECT_EQ(shown->ShownTexts()[1], sjis + QStringLiteral("\r\n\r\nこのファイルは、別の文字コード「シフトJIS」で作成されています。"));
}

TEST(FileUtility, DefaultDialogFolder)
{
    QTemporaryDir dir;
    CZWTApp app(dir.path());
    // The folder of the first path wins, then that of the second, with backslashes turned into
    // slashes; with both empty it is the application's own folder.
    EXPECT_EQ(GetDefaultDialogFolder("/jobs/a/style.ksx", "/db/in.csv"), "/jobs/a");
    EXPECT_EQ(GetDefaultDialogFolder("", "C:\\db\\in.csv"), "C:/db");
    EXPECT_EQ(GetDefaultDialogFolder("", ""), QDir(dir.path()).absolutePath());
}

TEST(FileUtility, WorkFileNamesAreUniqueInTheConfiguredFolder)
{
    const QString a = MakeProcessWorkFilePath("/inst/usr/work/ユニコード変換後.txt");
    const QString b = MakeProcessWorkFilePath("/inst/usr/work/ユニコード変換後.txt");
    EXPECT_NE(a, b);
    // The unique part goes between the name and the extension, so the file type survives; a name
    // without an extension gets it at the end.
    EXPECT_TRUE(a.startsWith("/inst/usr/work/ユニコード変換後_")) << a.toStdString();
    EXPECT_TRUE(a.endsWith(".txt"));
    EXPECT_TRUE(MakeProcessWorkFilePath("C:\\w\\conv").startsWith("C:/w/conv_"));
}

TEST(FileUtility, OpenWithoutAnyProgramFailsQuietly)
{
    QTemporaryDir dir;
    CZWTApp app(dir.path());
    app.GetINI()->SetText(CZWTINI::kConversionEditorDefaultExe, "no-such-editor-zwt");
    // The environment belongs to the whole process, so the values are kept and put back for the
    // tests that follow.
    const QByteArray display = qgetenv("DISPLAY"), wayland = qgetenv("WAYLAND_DISPLAY");
    qunsetenv("DISPLAY");
    qunsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(OpenWithAssociatedProgram(dir.filePath("x.txt")), 1);
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    if (!wayland.isEmpty())
        qputenv("WAYLAND_DISPLAY", wayland);
}

TEST(FileUtility, OpenTakesTheDesktopsProgramOrElseTheConversionEditor)
{
    QTemporaryDir dir;
    const QString bin = dir.filePath("bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    CZWTApp app(dir.path());
    app.GetINI()->SetText(CZWTINI::kConversionEditorDefaultExe, "zwt-test-editor");
    // Each program writes its arguments, one a line, to a file of its own.
    WriteScript(bin + "/xdg-open", "printf '%s\\n' \"$@\" > '" + dir.filePath("opened").toUtf8() + "'");
    WriteScript(bin + "/zwt-test-editor", "printf '%s\\n' \"$@\" > '" + dir.filePath("edited").toUtf8() + "'");
    ScopedEnv env;
    // PATH holds nothing but this folder, so no opener or editor installed on the machine can be
    // picked up. The scripts still run, as they name /bin/sh by its full path and use what the
    // shell has built in.
    env.Set("PATH", bin.toUtf8());
    env.Set("DISPLAY", ":zwt-test");
    // Spaces, quotes and $(false) would be split or expanded if the path went through a shell
    // command line. The scripts print one line per argument, so a split path would not match the
    // single line expected.
    const QString file = dir.filePath("a \"b\" 'c' $(false) 日本語.txt");
    // xdg-mime is asked with "query filetype FILE" and "query default TYPE", so $2 tells the
    // script which answer to give. In the third case it prints a type but exits with 3, and the
    // exit code has to count.
    const struct {
        const char* what;
        const char* xdgMime; // the script's body; null: no xdg-mime at all
        const char* started;
    } cases[] = {
        {"association", "case $2 in filetype) echo text/plain;; default) echo editor.desktop;; esac", "opened"},
        {"no program for the type", "case $2 in filetype) echo text/plain;; esac", "edited"},
        {"xdg-mime fails", "echo text/plain; exit 3", "edited"},
        {"no xdg-mime", nullptr, "edited"},
    };
    for (const auto& c : cases) {
        // A record left from the previous case would satisfy the wait at once, or look like a
        // second program started.
        QFile::remove(dir.filePath("opened"));
        QFile::remove(dir.filePath("edited"));
        QFile::remove(bin + "/xdg-mime");
        if (c.xdgMime)
            WriteScript(bin + "/xdg-mime", c.xdgMime);
        // 0 says only that a program was started, so its record has to be waited for.
        EXPECT_EQ(OpenWithAssociatedProgram(file), 0) << c.what;
        EXPECT_EQ(WaitForRecord(dir.filePath(c.started)), file + "\n") << c.what;
        EXPECT_FALSE(QFile::exists(dir.filePath(c.started == QByteArray("opened") ? "edited" : "opened"))) << c.what;
    }

    // The desktop's opener started but found no program: the caller hears of it from the event loop.
    WriteScript(bin + "/xdg-mime", cases[0].xdgMime);
    // Takes the place of the recording opener; with the first case's xdg-mime in front of it, the
    // association is found and this script is chosen.
    WriteScript(bin + "/xdg-open", "exit 3");
    bool failed = false;
    EXPECT_EQ(OpenWithAssociatedProgram(file, [&] { failed = true; }), 0);
    const QDeadlineTimer deadline(10000);
    // The callback arrives through the event loop, so events must be processed here; sleeping
    // alone would never set `failed`. The deadline keeps a lost callback from hanging the test.
    while (!failed && !deadline.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    EXPECT_TRUE(failed);

    // No association and no editor: nothing can open it.
    QFile::remove(bin + "/xdg-mime");
    app.GetINI()->SetText(CZWTINI::kConversionEditorDefaultExe, "no-such-editor-zwt");
    EXPECT_EQ(OpenWithAssociatedProgram(file), 1);
}
