/*
 * Checks a settings reader and writer for zwt.ini by putting real files into temporary folders and
 * comparing what comes back. The reading tests go through a fixture that writes the given bytes,
 * builds a CZWTINI on that folder and calls ReadINI; the getters and ReadNotes then show what was
 * taken, defaulted or cut down. The writing tests change values in memory, call WriteINI with a
 * list of keys and compare the resulting file as a whole. Where the user must be told something, a
 * headless service object records the message texts, and the tests compare their number before and
 * after a call. The last test compares the shipped file with the built-in defaults.
 */
#include "core/StringTable.h"
#include "core/ZWTINI.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// GoogleTest builds a new fixture object for each test, so a test starts with an empty folder and
// leaves nothing behind for the next one.
struct IniFixture : ::testing::Test {
    QTemporaryDir dir;
    // Has the trailing slash, so that expected absolute paths can be made by plain concatenation:
    // folder() + "usr".
    QString folder() const { return dir.path() + "/"; }
    // The file has to be written before ReadINI runs. Calling this again in one test replaces the
    // earlier zwt.ini, while settings objects returned before keep their values.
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
    // One key is present, so that the other getters must answer from the defaults while LEVEL
    // still comes from the file.
    CZWTINI ini = Read("[LOG]\nLEVEL=2\n");
    EXPECT_EQ(ini.GetLogLevel(), 2);
    EXPECT_EQ(ini.GetAveValue(), 1);
    EXPECT_EQ(ini.GetNewNameSuffix(), "~");
    EXPECT_EQ(ini.GetCryptFileCode(), "!$");
    EXPECT_EQ(ini.GetKsxCommentMaxLength(), 100);
    EXPECT_EQ(ini.GetSampleFieldComment(), QStringLiteral("＜C xF=”%field_name%”＞%field_data%＜C /xF＞"));
    EXPECT_EQ(ini.GetBackUpUsrFolder(), "usr");
    // The getter gives a path with forward slashes, ready for use. The raw text below is also
    // absolute but keeps the backslashes of the setting, and the %02d stays unexpanded in both.
    EXPECT_EQ(ini.GetLogFName(), folder() + "usr/log/monthlog_%02d.txt");
    EXPECT_EQ(ini.GetRawText(CZWTINI::kLogFName), folder() + "usr\\log\\monthlog_%02d.txt");
    EXPECT_EQ(ini.GetLayoutSoftImportOption(), " /import /visible /alert /keep_open %s /m:%s /i:%s /s:%s /o:%s /l:%s");
}

TEST_F(IniFixture, ValuesAreTakenByKind)
{
    // One line of settings per case, with the number that GetNumber must give for the key.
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
    // A value that is present but not understood becomes 0, not the default: MAX_LENGTH=abc gives
    // 0 although a missing MAX_LENGTH gives 100. Digits count up to the first other character, so
    // 12abc gives 12. LEVEL keeps its low 16 bits: 65538 - 65536 = 2.
    for (const Case& c : cases) {
        CZWTINI ini = Read(c.line);
        EXPECT_EQ(ini.GetNumber(c.key), c.expected) << c.line;
    }
    // An empty value counts as left out and yields the default "~". The second entry shows that
    // key names ignore case and that blanks around the value are dropped.
    CZWTINI ini = Read("[NEW_NAME]\nSUFFIX=\n[COPY]\nsuffix = 写 \n");
    EXPECT_EQ(ini.GetNewNameSuffix(), "~");
    EXPECT_EQ(ini.GetCopySuffix(), QStringLiteral("写"));
    // Long values must arrive whole, without being cut to a fixed buffer length.
    const QByteArray longValue(300, 'a');
    EXPECT_EQ(Read("[STYLE_NAME]\nPREFIX=" + longValue + "\n").GetStyleNamePrefix().size(), 300);
}

// A Windows text saved twice in text mode (CR CR LF): no folder or file name keeps the CR.
TEST_F(IniFixture, ValuesLoseTheCarriageReturnsOfTheirLineEnds)
{
    // Section headers carry the doubled CR too, so this also fails if a header is no longer
    // recognised and its keys fall back to defaults.
    CZWTINI ini = Read("[USR_FOLDER]\r\r\nDNAME=usr\r\r\n[LOG]\r\r\nFNAME=usr\\log\\monthlog_%02d.txt\r\r\n"
                       "LEVEL=2\r\r\n[LAYOUT_SOFT]\r\r\nCOUNT=1\r\r\nNAME_1=A\r\r\n");
    EXPECT_EQ(ini.GetUsrFolder(), folder() + "usr");
    EXPECT_EQ(ini.GetLogFName(), folder() + "usr/log/monthlog_%02d.txt");
    EXPECT_EQ(ini.GetLogLevel(), 2);
    EXPECT_EQ(ini.GetSoftList(CZWTINI::kSoftName), QStringList{"A"});
    EXPECT_TRUE(ini.ReadNotes().isEmpty());
}

// A zwt.ini that is no regular file is refused at once, naming it. Read in a child that the
// system ends after a minute, so that a read that blocks fails instead of holding the run.
TEST(ZWTINI, ASettingsFileThatIsNoRegularFileIsRefusedNamingIt)
{
    // Two ways for a read to hang: opening a named pipe without a writer blocks, and /dev/zero
    // never reaches an end.
    QTemporaryDir pipeHome, zeroHome;
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipeHome.filePath("zwt.ini")).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", zeroHome.filePath("zwt.ini")));
    for (const QString& folder : {pipeHome.path(), zeroHome.path()}) {
        SCOPED_TRACE(folder.toStdString());
        // The child has its own memory, so its result can reach the parent's checks only through
        // this pipe.
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        // Without a handler the alarm signal kills the child, which the parent sees as WIFEXITED
        // being false. The child must leave through _exit: a normal return would run the remaining
        // tests twice and let its copies of the QTemporaryDir objects delete the parent's folders.
        if (child == 0) {
            ::close(fds[0]);
            ::alarm(60);
            CZWTApp app(folder);
            auto services = std::make_unique<CHeadlessServices>();
            services->SetQuiet(true);
            // Ownership moves to the app in the next step, so a plain pointer is kept for reading
            // the recorded texts afterwards.
            const CHeadlessServices* shown = services.get();
            app.SetServices(std::move(services));
            const int read = app.GetINI()->ReadINI();
            // The message is the return code, a blank and the shown texts joined by "|". A second
            // message box would therefore change the string and fail the comparison.
            const QByteArray told = QByteArray::number(read) + " " + shown->ShownTexts().join("|").toUtf8();
            ::_exit(::write(fds[1], told.constData(), told.size()) == told.size() ? 0 : 1);
        }
        ::close(fds[1]);
        // The parent has closed its own write end by now. If it kept that open, the loop below
        // would never see the end of the data.
        QByteArray told;
        char buffer[4096];
        // Reads until the child's end is closed, and does so before waitpid, so the child cannot
        // get stuck on a full pipe while the parent waits for it.
        for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
            told.append(buffer, n);
        ::close(fds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
        // The leading 1 is ReadINI's failure code, followed by the one message with the path and
        // the reason.
        EXPECT_EQ(QString::fromUtf8(told),
                  "1 " + folder + "/zwt.ini\r\n" + QStringLiteral("通常のファイルではありません（名前付きパイプやデバイスなどです）。"));
    }
}

TEST_F(IniFixture, PathsResolveAgainstTheProgramFolder)
{
    // No file is read here: resolving paths needs just the folder given to the constructor.
    CZWTINI ini(dir.path());
    EXPECT_EQ(ini.MakeAbsolutePath(""), "");
    EXPECT_EQ(ini.MakeAbsolutePath("ab"), folder() + "ab");
    // A drive letter without a slash after it does not count as absolute, so the folder is put in
    // front. With the slash, as in D:\logs, the path stays untouched.
    EXPECT_EQ(ini.MakeAbsolutePath("C:x"), folder() + "C:x");
    EXPECT_EQ(ini.MakeAbsolutePath("D:\\logs\\m%02d.txt"), "D:\\logs\\m%02d.txt");
    EXPECT_EQ(ini.MakeAbsolutePath("/var/log/x"), "/var/log/x");
    // Takes off the program folder and leaves the rest as written, backslash included. A path
    // outside the folder comes back unchanged.
    EXPECT_EQ(ini.MakeRelativePath(folder() + "usr\\x"), "usr\\x");
    EXPECT_EQ(ini.MakeRelativePath("/elsewhere/x"), "/elsewhere/x");
}

TEST_F(IniFixture, FurtherLayoutApplicationsKeepTheirOrder)
{
    // In OPTION_EXE_n_j the first number is the option and the second the application: 1_1 belongs
    // to application 1, 1_2 and 2_2 to application 2. OPTION_EXE_1 with a single number belongs to
    // the unnumbered settings.
    CZWTINI ini = Read("[LAYOUT_SOFT]\nOPTION_COUNT=1\nOPTION_EXE_1=tool\nCOUNT=2\nOPTION_COUNT_1=1\nOPTION_COUNT_2=2\n"
                       "OPTION_EXE_1_1=a\nOPTION_EXE_1_2=b\nOPTION_EXE_2_2=c\nNAME_2=Second\n");
    EXPECT_EQ(ini.GetOptionExes(), QStringList{folder() + "tool"});
    EXPECT_EQ(ini.GetOptionNames(), QStringList{""});
    // The missing NAME_1 is kept as an empty entry. Dropping it would move "Second" to position 1
    // and pair it with the wrong options.
    EXPECT_EQ(ini.GetSoftList(CZWTINI::kSoftName), (QStringList{"", "Second"}));
    EXPECT_EQ(ini.GetSoftOptionCounts(), (QList<int>{1, 2}));
    // The options of all applications form one flat list, to be divided by the counts: with 1 and
    // 2, the first entry is application 1's and the next two are application 2's.
    EXPECT_EQ(ini.GetSoftOptionExes(), (QStringList{folder() + "a", folder() + "b", folder() + "c"}));
}

TEST_F(IniFixture, CountsAreBoundedByTheNumberedKeysPresent)
{
    struct Case {
        const char* text;
        QStringList names;
        int options;             // OPTION_EXE_n entries
        QList<int> softOptions;  // OPTION_COUNT_j as taken
        const char* note;        // what the log is told, or nullptr
    };
    // The number of entries is the smaller of the written count and the highest usable number
    // among the keys present. COUNT=5 with NAME_1 and exe_folder_3 gives 3;
    // OPTION_COUNT=2147483647 with just OPTION_EXE_2 gives 2. Without this bound a huge count
    // would ask for billions of entries.
    const Case cases[] = {
        {"[LAYOUT_SOFT]\nCOUNT=2147483647\nNAME_1=A\n", {"A"}, 0, {0},
         "[LAYOUT_SOFT] COUNT=2147483647（2行目）の番号付きのキーは1件分です。1件として読みます："},
        {"[LAYOUT_SOFT]\nOPTION_COUNT=2147483647\nOPTION_EXE_2=t\n", {}, 2, {},
         "[LAYOUT_SOFT] OPTION_COUNT=2147483647（2行目）の番号付きのキーは2件分です。"},
        {"[LAYOUT_SOFT]\nCOUNT=1\nNAME_1=A\nOPTION_COUNT_1=2147483647\nOPTION_NAME_1_1=n\n", {"A"}, 0, {1},
         "[LAYOUT_SOFT] OPTION_COUNT_1=2147483647（4行目）の番号付きのキーは1件分です。"},
        // Beyond the keys present: the numbers below the highest one present are (empty) entries.
        {"[LAYOUT_SOFT]\nCOUNT=5\nNAME_1=A\nexe_folder_3=x\n", {"A", "", ""}, 0, {0, 0, 0},
         "[LAYOUT_SOFT] COUNT=5（2行目）の番号付きのキーは3件分です。"},
        // A number no list of this section can reach is not counted.
        {"[LAYOUT_SOFT]\nCOUNT=2000000000\nNAME_1=A\nNAME_2000000000=Z\n", {"A"}, 0, {0}, "キーは1件分です。"},
        {"[LAYOUT_SOFT]\nCOUNT=2147483647\n", {}, 0, {}, "キーは0件分です。"},
        {"[LAYOUT_SOFT]\nCOUNT=2\nNAME_1=A\nname_2=B\nNAME_02=no\n", {"A", "B"}, 0, {0, 0}, nullptr},
        // Negative counts read no entry, and are told as the huge ones are.
        {"[LAYOUT_SOFT]\nCOUNT=-3\nNAME_1=A\n", {}, 0, {},
         "[LAYOUT_SOFT] COUNT=-3（2行目）は負の数です。0件として読みます："},
        {"[LAYOUT_SOFT]\nCOUNT=1\nNAME_1=A\nOPTION_COUNT_1=-2147483647\nOPTION_EXE_1_1=t\n", {"A"}, 0, {0},
         "[LAYOUT_SOFT] OPTION_COUNT_1=-2147483647（4行目）は負の数です。"},
    };
    for (const Case& c : cases) {
        CZWTINI ini = Read(c.text);
        EXPECT_EQ(ini.GetSoftList(CZWTINI::kSoftName), c.names) << c.text;
        // The count getter must report the entries really taken, not the number in the file, or
        // callers looping up to it would run past the lists.
        EXPECT_EQ(ini.GetLayoutSoftCount(), c.names.size()) << c.text;
        EXPECT_EQ(ini.GetOptionExes().size(), c.options) << c.text;
        EXPECT_EQ(ini.GetSoftOptionCounts(), c.softOptions) << c.text;
        // A count that matches its keys must leave no note at all.
        if (!c.note) {
            EXPECT_TRUE(ini.ReadNotes().isEmpty()) << c.text;
            continue;
        }
        // One wrong count gives exactly one note, which holds the section, key, value and line and
        // ends with the path of the file.
        ASSERT_EQ(ini.ReadNotes().size(), 1) << c.text;
        EXPECT_TRUE(ini.ReadNotes()[0].contains(QString::fromUtf8(c.note))) << ini.ReadNotes()[0].toStdString();
        EXPECT_TRUE(ini.ReadNotes()[0].endsWith(dir.filePath("zwt.ini"))) << c.text;
    }
}

TEST_F(IniFixture, ManyLayoutApplicationsAreReadInOnePass)
{
    // A scan of the section per entry made this quadratic (seconds here, hours for longer lists).
    const int count = 1000;
    QByteArray text = "[LAYOUT_SOFT]\nCOUNT=" + QByteArray::number(count) + "\n";
    for (int j = 1; j <= count; ++j) {
        const QByteArray n = QByteArray::number(j);
        // Eleven keys per application, and two more below, make 13,000 numbered lines for 1000
        // applications.
        for (const char* key : {"NAME", "FNAME", "EXE_FOLDER", "IMPORT_EXE", "IMPORT_OPTION", "IV_IMPORT_EXE",
                                "IV_IMPORT_OPTION", "EXPORT_EXE", "EXPORT_OPTION", "TEMPLATE_EXE", "TEMPLATE_OPTION"})
            text += QByteArray(key) + "_" + n + "=" + key + n + "\n";
        text += "OPTION_COUNT_" + n + "=1\nOPTION_EXE_1_" + n + "=x" + n + "\n";
    }
    QElapsedTimer timer;
    timer.start();
    CZWTINI ini = Read(text);
    // Milliseconds. The time includes writing the file, so the limit is generous; it is meant to
    // tell one pass from a scan per entry, not to measure speed.
    EXPECT_LT(timer.elapsed(), 3000);
    ASSERT_EQ(ini.GetSoftList(CZWTINI::kSoftName).size(), count);
    // Each value contains its own key and number, so the last entry shows both that the list is
    // complete and that no value slipped to another key or position.
    EXPECT_EQ(ini.GetSoftList(CZWTINI::kSoftTemplateOption).last(), "TEMPLATE_OPTION1000");
    EXPECT_EQ(ini.GetSoftOptionExes().last(), folder() + "x1000");
    EXPECT_TRUE(ini.ReadNotes().isEmpty());
}

TEST_F(IniFixture, WritingBackChangesOnlyTheGivenKeysOnTheFileAsItIsNow)
{
    // Builds UTF-16 little endian with a byte order mark, low byte first: U+8A2D becomes 2D 8A.
    auto utf16 = [](const QString& text) {
        QByteArray bytes("\xFF\xFE", 2);
        for (QChar c : text)
            bytes.append(char(c.unicode() & 0xFF)).append(char(c.unicode() >> 8));
        return bytes;
    };
    CZWTINI ini = Read(utf16("; 設定\r\n[LOG]\r\nLEVEL=1\r\n[NEW_NAME]\r\nSUFFIX=~\r\n"));
    // Edited by hand while the window had the settings in memory.
    const QString edited = QStringLiteral("; 設定\r\n[LOG]\r\nLEVEL=2\r\n[NEW_NAME]\r\nSUFFIX=~\r\n[CHECK_UP]\r\n"
                                          "FNAME=usr\\log\\点検.txt\r\n");
    // From here on memory holds LEVEL=1 and the file LEVEL=2. The write must not carry the old
    // value back.
    ASSERT_TRUE(WriteAllBytes(dir.filePath("zwt.ini"), utf16(edited)));
    ini.SetText(CZWTINI::kNewNameSuffix, QStringLiteral("＿"));
    ini.SetNumber(CZWTINI::kIntermediateSortFileOutput, 0);
    // Set as an absolute path inside the program folder, to show that the file receives the
    // relative form.
    ini.SetText(CZWTINI::kIntermediateSortFileFName, folder() + "usr\\work\\s.tsv");
    // The list decides what is written. LEVEL is not in it, so the hand-edited 2 survives.
    ASSERT_EQ(ini.WriteINI({CZWTINI::kNewNameSuffix, CZWTINI::kIntermediateSortFileOutput,
                            CZWTINI::kIntermediateSortFileFName}),
              0);
    // An existing key is replaced in its place; a section that is not there yet is added at the
    // end, with its keys in order. The number 0 is written as the word "no", and encoding, comment
    // and line ends stay as they were.
    EXPECT_EQ(ReadAllBytes(dir.filePath("zwt.ini")),
              utf16(QStringLiteral("; 設定\r\n[LOG]\r\nLEVEL=2\r\n[NEW_NAME]\r\nSUFFIX=＿\r\n[CHECK_UP]\r\n"
                                   "FNAME=usr\\log\\点検.txt\r\n[INTERMEDIATE_SORT_FILE]\r\nOUTPUT=no\r\n"
                                   "FNAME=usr\\work\\s.tsv\r\n")));
    // Writing the shortened path must not change the value in memory, which stays absolute.
    EXPECT_EQ(ini.GetRawText(CZWTINI::kIntermediateSortFileFName), folder() + "usr\\work\\s.tsv");
}

// zwt.ini deleted while the window had it in memory: the write says so and makes the whole file
// again (layout applications, folders, comments and all) with the written keys; a second write
// after a second deletion keeps the first one's change.
TEST_F(IniFixture, AWriteAfterTheFileWasDeletedWritesEverySettingAndSaysSo)
{
    // The recorder belongs to the app's services, so the app has to live as long as the shown
    // texts are read.
    CZWTApp app(dir.path());
    CHeadlessServices* shown = StartQuietApp(app);
    const QString path = dir.filePath("zwt.ini");
    const QString original = QStringLiteral("; 手で書いた設定\r\n[USR_FOLDER]\r\nDNAME=data\\usr\r\n[NEW_NAME]\r\nSUFFIX=~\r\n"
                                            "[COPY]\r\nSUFFIX=_c\r\n[LAYOUT_SOFT]\r\nNAME=PT-K7\r\nCOUNT=1\r\nNAME_1=別ソフト\r\n"
                                            "FNAME_1=sys\\x.ptk\r\n");
    CZWTINI ini = Read(original.toUtf8());
    ASSERT_TRUE(QFile::remove(path));
    ini.SetText(CZWTINI::kNewNameSuffix, QStringLiteral("＿"));
    // The number of texts so far is the baseline, so that messages from starting the app do not
    // disturb the checks.
    const qsizetype boxes = shown->ShownTexts().size();
    ASSERT_EQ(ini.WriteINI({CZWTINI::kNewNameSuffix, CZWTINI::kCopySuffix}), 0);
    // The replacement hits one line: the other SUFFIX, under [COPY], has the value _c and so does
    // not match "SUFFIX=~".
    EXPECT_EQ(QString::fromUtf8(ReadAllBytes(path)), QString(original).replace("SUFFIX=~", QStringLiteral("SUFFIX=＿")));
    ASSERT_EQ(shown->ShownTexts().size(), boxes + 1);
    // Text 1071 has XXXX as the placeholder for the path.
    EXPECT_EQ(shown->ShownTexts().last(), CStringTable::Load(1071).replace("XXXX", path));

    ASSERT_TRUE(QFile::remove(path));
    ini.SetText(CZWTINI::kCopySuffix, "_d");
    // Just the copy suffix is given, yet the file must also show the new-name suffix from the
    // first write. The text kept for rebuilding therefore has to be brought up to date by each
    // successful write.
    ASSERT_EQ(ini.WriteINI({CZWTINI::kCopySuffix}), 0);
    EXPECT_EQ(QString::fromUtf8(ReadAllBytes(path)),
              QString(original).replace("SUFFIX=~", QStringLiteral("SUFFIX=＿")).replace("SUFFIX=_c", "SUFFIX=_d"));
    EXPECT_EQ(shown->ShownTexts().size(), boxes + 2);

    // Present again: written as it is now, without a word.
    ASSERT_EQ(ini.WriteINI({CZWTINI::kCopySuffix}), 0);
    EXPECT_EQ(shown->ShownTexts().size(), boxes + 2);
}

TEST(ZWTINI, AFailedWriteNamesTheFileAndTheReasonAndLeavesItAsItIs)
{
    QTemporaryDir dir;
    CZWTApp app(dir.path());
    CHeadlessServices* shown = StartQuietApp(app);
    const QByteArray before = "[COPY]\nSUFFIX=x\n";

    // arrange prepares the obstacle at the given zwt.ini path, and error is the errno whose text
    // the message must show.
    struct Case {
        const char* name;
        QString folder;
        std::function<void(const QString& ini)> arrange;
        int error;
    };
    const Case cases[] = {
        {"full disk", dir.path(),
         [&](const QString& ini) {
             // The old content has to be on disk before the failure is switched on, because the
             // failure is meant for WriteINI and not for this preparation.
             ASSERT_TRUE(WriteAllBytes(ini, before));
             CFileWriter::InjectFailureAfter(0);
         },
         ENOSPC},
        {"a folder in its place", dir.filePath("folder"), [](const QString& ini) { QDir().mkpath(ini); }, EISDIR},
        {"a missing folder", dir.filePath("gone"), [](const QString&) {}, ENOENT},
    };
    for (const Case& c : cases) {
        CZWTINI ini(c.folder);
        // Runs before WriteINI but after the object is built, as it needs the path the object
        // gives.
        c.arrange(ini.GetIniPath());
        ini.SetText(CZWTINI::kCopySuffix, "y");
        const qsizetype boxes = shown->ShownTexts().size();
        EXPECT_EQ(ini.WriteINI({CZWTINI::kCopySuffix}), 1) << c.name;
        // Switches the injected failure off again, so that it cannot reach the next case or a
        // later test.
        CFileWriter::InjectFailureAfter(-1);
        ASSERT_EQ(shown->ShownTexts().size(), boxes + 1) << c.name;
        EXPECT_EQ(shown->ShownTexts().last(), ini.GetIniPath() + "\r\n" + CFileReason::Text(c.error)) << c.name;
    }
    // A failed write must leave no trace: the old bytes are intact, the folder in the file's place
    // is still a folder, and the missing folder was not created.
    EXPECT_EQ(ReadAllBytes(dir.filePath("zwt.ini")), before);
    EXPECT_TRUE(QFileInfo(dir.filePath("folder/zwt.ini")).isDir());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("gone")));
}

TEST(ZWTINI, ShippedFileHoldsEveryKeyWithItsDefault)
{
    // Must come before the settings object below, whose default constructor takes no folder; the
    // assertion after it proves that it found this home.
    CTestHome home;
    CZWTINI shipped;
    ASSERT_EQ(shipped.GetProgramFolder(), home.Path());
    shipped.ReadINI();
    CZWTINI defaults(home.Path());
    // Reading makes paths absolute, so the defaults need the same step. Otherwise the path keys
    // would differ although their settings agree.
    defaults.MakeAbsolutePaths();
    // Relies on the keys being numbered from 0 to KeyCount - 1 without gaps, so a newly added key
    // is covered without touching this test.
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
    // A key missing from the shipped file would read as its default and pass the comparison above,
    // so the text itself is searched for the key names.
    const QString text = QString::fromUtf8(ReadAllBytes(home.FilePath("zwt.ini")));
    for (int k = 0; k < CZWTINI::KeyCount; ++k)
        EXPECT_TRUE(text.contains(QLatin1String(CZWTINI::Info(static_cast<CZWTINI::Key>(k)).key) + "="));
}
