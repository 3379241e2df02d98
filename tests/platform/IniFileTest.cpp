#include "platform/IniFile.h"
#include "platform/FileReason.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

TEST(IniFile, ReadsCaseInsensitiveAndTrimsBlanks)
{
    CIniFile ini;
    ini.LoadText(QStringLiteral("; comment\r\n[Log]\r\n  Level =  2 \r\nfname=a b\r\n[other]\r\nlevel=9\r\n"));
    EXPECT_EQ(ini.GetString("LOG", "LEVEL"), "2");
    EXPECT_EQ(ini.GetString("log", "FNAME"), "a b");
    EXPECT_EQ(ini.GetString("LOG", "missing"), "");
    EXPECT_EQ(ini.GetString("nosection", "LEVEL"), "");
    EXPECT_TRUE(ini.HasKey("OTHER", "Level"));
}

TEST(IniFile, SectionEntriesAreTheKeysGetStringReads)
{
    CIniFile ini;
    ini.LoadText(QStringLiteral("[S]\r\n; note\r\nName_1 = a \r\nNAME_1=second\r\nx=\r\n[T]\r\ny=1\r\n[s]\r\nz=2\r\n"));
    const QList<CIniFile::Entry> entries = ini.SectionEntries("s");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].key, "Name_1");
    EXPECT_EQ(entries[0].value, ini.GetString("S", "NAME_1"));
    EXPECT_EQ(entries[0].line, 3);
    EXPECT_EQ(entries[1].key, "x");
    EXPECT_EQ(entries[1].line, 5);
    EXPECT_TRUE(ini.SectionEntries("none").isEmpty());
}

TEST(IniFile, WritingKeepsCommentsOrderAndUnknownKeys)
{
    CIniFile ini;
    ini.LoadText(QStringLiteral("; top\r\n[A]\r\nx=1\r\n; inside\r\nunknown=keep\r\n\r\n[B]\r\ny=2\r\n"));
    ini.SetString("a", "X", "10");       // in place, key keeps its spelling
    ini.SetString("A", "new", "n");      // after the section's last key
    ini.SetString("C", "z", "3");        // new section at the end
    EXPECT_EQ(ini.Text(), QStringLiteral("; top\r\n[A]\r\nx=10\r\n; inside\r\nunknown=keep\r\nnew=n\r\n\r\n[B]\r\ny=2\r\n"
                                         "[C]\r\nz=3\r\n"));
}

// Whatever ends the lines (CR CR LF: a Windows text saved twice in text mode), no section, key or
// value keeps a CR, and a write keeps the file's own line end on every line.
TEST(IniFile, NoValueKeepsACarriageReturnWhateverEndsTheLines)
{
    for (const QString eol : {"\n", "\r\n", "\r", "\r\r\n"}) {
        SCOPED_TRACE(QString(eol).replace("\r", "CR").replace("\n", "LF").toStdString());
        const QString text = "; note" + eol + "[LOG]" + eol + "FNAME=usr\\log\\m.txt" + eol + "empty=" + eol + "x = a b "
                             + eol + "[USR_FOLDER]" + eol + "DNAME=usr" + eol;
        CIniFile ini;
        ini.LoadText(text);
        EXPECT_EQ(ini.GetString("LOG", "FNAME"), "usr\\log\\m.txt");
        EXPECT_EQ(ini.GetString("LOG", "empty"), "");
        EXPECT_EQ(ini.GetString("LOG", "x"), "a b");
        EXPECT_EQ(ini.GetString("USR_FOLDER", "DNAME"), "usr");
        EXPECT_EQ(ini.SectionEntries("LOG").size(), 3);
        EXPECT_EQ(ini.Text(), text);
        ini.SetString("LOG", "LEVEL", "2");
        ini.SetString("USR_FOLDER", "DNAME", "u");
        EXPECT_EQ(ini.Text(), "; note" + eol + "[LOG]" + eol + "FNAME=usr\\log\\m.txt" + eol + "empty=" + eol + "x = a b "
                                  + eol + "LEVEL=2" + eol + "[USR_FOLDER]" + eol + "DNAME=u" + eol);
    }
}

// One odd line end (a line pasted from another editor) leaves the file's own end on every other line.
TEST(IniFile, AWriteEndsTheLinesAsMostLinesEnd)
{
    const struct {
        const char* text;
        const char* eol;
    } cases[] = {
        {"[A]\r\r\nx=1\r\ny=2\r\n", "\r\n"},
        {"[A]\r\nx=1\ny=2\n", "\n"},
        {"[A]\r\nx=1\r\r\ny=2\r\r\n", "\r\r\n"},
        {"[A]\r\r\nx=1\r\n", "\r\r\n"}, // as many of each: the first
        {"[A]\rx=1\ry=2", "\r"},
    };
    for (const auto& c : cases) {
        const QString eol = QString::fromLatin1(c.eol);
        CIniFile ini;
        ini.LoadText(QString::fromLatin1(c.text));
        ini.SetString("A", "z", "3");
        EXPECT_EQ(ini.Text(), "[A]" + eol + "x=1" + eol + (ini.HasKey("A", "y") ? "y=2" + eol : QString()) + "z=3" + eol)
            << QString::fromLatin1(c.text).replace("\r", "CR").replace("\n", "LF").toStdString();
    }
}

TEST(IniFile, SavesInTheEncodingItWasReadIn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("u16.ini");
    QByteArray bytes("\xFF\xFE", 2);
    for (char16_t c : u"[S]\r\nk=値\r\n")
        if (c) bytes.append(char(c & 0xFF)).append(char(c >> 8));
    ASSERT_TRUE(WriteAllBytes(path, bytes));
    CIniFile ini;
    ASSERT_EQ(ini.Load(path), 0);
    EXPECT_EQ(ini.FileEncoding(), CIniFile::Encoding::Utf16LE);
    EXPECT_EQ(ini.GetString("S", "k"), QStringLiteral("値"));
    ASSERT_EQ(ini.Save(path), 0);
    EXPECT_EQ(ReadAllBytes(path), bytes);

    const QString u8 = dir.filePath("u8.ini");
    ASSERT_TRUE(WriteAllBytes(u8, "[S]\nk=\xE5\x80\xA4\n"));
    CIniFile ini8;
    ASSERT_EQ(ini8.Load(u8), 0);
    ini8.SetString("S", "j", "x");
    ASSERT_EQ(ini8.Save(u8), 0);
    EXPECT_EQ(ReadAllBytes(u8), QByteArray("[S]\nk=\xE5\x80\xA4\nj=x\n"));
}

TEST(IniFile, MissingFileIsEmptyAndUnwritableFolderFails)
{
    CIniFile ini;
    EXPECT_EQ(ini.Load("/nonexistent/zwt.ini"), 0);
    EXPECT_EQ(ini.GetString("A", "b"), "");
    ini.SetString("A", "b", "c");
    QString why;
    EXPECT_EQ(ini.Save("/nonexistent/zwt.ini", &why), 1);
    EXPECT_EQ(why, CFileReason::Text(ENOENT));
}

// A named pipe would block the open and a device would never end the read: both are refused at
// once, in a child that the system ends after a minute, so that a hang fails instead of holding
// the run.
TEST(IniFile, NoRegularFileIsRefusedWithoutWaitingOnIt)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo.ini"), zero = dir.filePath("zero.ini");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", zero));
    for (const QString& path : {fifo, zero}) {
        SCOPED_TRACE(path.toStdString());
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(60);
            CIniFile ini;
            CIniFile::LoadFault fault;
            const int loaded = ini.Load(path, &fault);
            ::_exit(loaded == 1 && fault.readError.contains(QStringLiteral("通常のファイルではありません")) ? 0 : 1);
        }
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
}

// A UTF-16 profile whose text itself begins with U+FFFE or U+FEFF keeps it: neither is taken for a
// second byte-order mark, and the file still reads back with its keys after a save.
TEST(IniFile, Utf16TextStartingWithAMarkCharacterSurvivesASave)
{
    QTemporaryDir dir;
    for (const char16_t first : {u'\uFFFE', u'\uFEFF'}) {
        const QString text = QString(QChar(first)) + QStringLiteral("x\r\n[S]\r\nk=v\r\n");
        QByteArray bytes("\xFF\xFE", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        const QString path = dir.filePath("mark.ini");
        ASSERT_TRUE(WriteAllBytes(path, bytes));
        CIniFile ini;
        ASSERT_EQ(ini.Load(path), 0);
        EXPECT_EQ(ini.Text(), text);
        EXPECT_EQ(ini.GetString("S", "k"), "v");
        ini.SetString("S", "k", "w");
        ASSERT_EQ(ini.Save(path), 0);
        CIniFile again;
        ASSERT_EQ(again.Load(path), 0);
        EXPECT_EQ(again.GetString("S", "k"), "w") << int(first);
        EXPECT_TRUE(again.Text().startsWith(QChar(first)));
    }
}

// A profile that is no valid text is refused with its cause and line, never read as defaults:
// Shift-JIS as a Windows editor saves it, UTF-16 without its mark, binary bytes, a folder.
TEST(IniFile, DamagedFilesAreRefusedWithTheirCauseAndLine)
{
    QTemporaryDir dir;
    const QByteArray shiftJis = "[FIELD_NAME]\r\nREC_NO=!#\x8F\x6F\x97\xCD\x83\x8C\x83\x52\x81\x5B\x83\x68\r\n";
    QByteArray utf16NoMark;
    for (char16_t c : u"[LOG]\r\nLEVEL=2\r\n")
        if (c) utf16NoMark.append(char(c & 0xFF)).append(char(c >> 8));
    QByteArray lone("\xFF\xFE", 2);
    for (char16_t c : {u'[', u'S', u']', u'\r', u'\n', u'k', u'=', char16_t(0xD800), u'\r', u'\n'})
        lone.append(char(c & 0xFF)).append(char(c >> 8));
    using E = CTextEncoding::Error;
    const struct {
        const char* what;
        QByteArray bytes; // empty: a folder of that name
        E decode;
        qint64 line;      // of the decoding fault, or of the NUL character
    } cases[] = {
        {"shift-jis", shiftJis, E::InvalidBytes, 2},
        {"utf-16 without a mark", utf16NoMark, E::None, 1},
        {"binary", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), E::InvalidBytes, 1},
        {"utf-16 big-endian mark", QByteArray("\xFE\xFF\0[", 4), E::InvalidBytes, 1},
        {"utf-16 lone surrogate", lone, E::LoneSurrogate, 2},
        {"folder", QByteArray(), E::None, 0},
    };
    for (const auto& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.what));
        if (c.bytes.isEmpty())
            ASSERT_TRUE(QDir().mkdir(path));
        else
            ASSERT_TRUE(WriteAllBytes(path, c.bytes));
        CIniFile ini;
        CIniFile::LoadFault fault;
        EXPECT_EQ(ini.Load(path, &fault), 1) << c.what;
        EXPECT_TRUE(ini.Text().isEmpty()) << c.what;
        EXPECT_EQ(int(fault.decode.error), int(c.decode)) << c.what;
        if (c.bytes.isEmpty())
            EXPECT_EQ(fault.readError, CFileReason::Text(EISDIR)) << c.what;
        else if (c.decode == E::None)
            EXPECT_EQ(fault.nulLine, c.line) << c.what;
        else
            EXPECT_EQ(fault.decode.line, c.line) << c.what;
    }

    // A Windows text saved twice in text mode: the fault's line and byte as the file's own line ends
    // count them.
    QByteArray twice;
    for (int i = 1; i <= 9; ++i)
        twice += "KEY" + QByteArray::number(i) + "=value\r\r\n";
    const qsizetype bad = twice.size() + 4;
    twice += "REC=\x8F\x6F\r\r\n";
    {
        const QString path = dir.filePath("twice.ini");
        ASSERT_TRUE(WriteAllBytes(path, twice));
        CIniFile ini;
        CIniFile::LoadFault fault;
        EXPECT_EQ(ini.Load(path, &fault), 1);
        EXPECT_EQ(fault.decode.line, 10);
        EXPECT_TRUE(CTextEncoding::ErrorText(fault.decode).startsWith(QStringLiteral("10 行目（%1 バイト目）").arg(bad + 1)))
            << CTextEncoding::ErrorText(fault.decode).toStdString();
    }

    // A file this account may not read: the system's reason.
    const QString closed = dir.filePath("closed.ini");
    ASSERT_TRUE(WriteAllBytes(closed, "[LOG]\r\n") && MakeUnreadable(closed));
    CIniFile ini;
    CIniFile::LoadFault fault;
    EXPECT_EQ(RunBoundByFileModes([&] { return ini.Load(closed, &fault); }), 1);
    EXPECT_EQ(fault.readError, CFileReason::Text(EACCES));
}
