#include "core/Decryption.h"
#include "core/ReadExcelFile.h"
#include "core/StringTable.h"
#include "engine/E63_ConvTableProc_Level2.h"
#include "model/KSX.h"
#include "model/M030100_ConvTable.h"
#include "model/M030101_ConversionTable.h"
#include "model/M04020301_File.h"
#include "platform/FileReason.h"
#include "platform/FileWriter.h"
#include "platform/Rc4.h"
#include "platform/TextEncoding.h"
#include "platform/XmlElement.h"
#include "tests/model/ModelTestApp.h"
#include "tests/model/PlantedAtName.h"
#include "tests/platform/XlsxFixture.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
using Rows = QList<QPair<QString, QString>>;

QString Message(int id, const QString& x = QString(), const QString& y = QString())
{
    return CStringTable::Load(id).replace("XXXX", x).replace("YYYY", y);
}

QByteArray Encrypted(const QByteArray& plain, const QByteArray& marker = "!$")
{
    QByteArray data = plain;
    CRc4(CDecryption::Key()).Apply(data);
    return marker + data;
}

class ConvTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir().mkpath(m_app.Folder() + "usr/work");
        QDir().mkpath(m_app.Folder() + "tables");
        m_app.ResetDocument();
    }
    CKSX& Doc() { return *m_app.GetDocument(); }
    QString TablePath(const QString& name) const { return m_app.Folder() + "tables/" + name; }
    // A fixture copied into the tables folder, encrypted when asked.
    QString Fixture(const QString& name, bool encrypted = false)
    {
        const QByteArray plain = ReadAllBytes(TestDataPath("convtable/" + name));
        EXPECT_FALSE(plain.isEmpty()) << name.toStdString();
        const QString path = TablePath(name);
        EXPECT_TRUE(WriteAllBytes(path, encrypted ? Encrypted(plain) : plain));
        return path;
    }
    static CM030101_ConversionTable Rdb(const QString& path, int first, short format = 1, const QString& sheet = {})
    {
        CM030101_ConversionTable ref(nullptr, path, 0);
        ref.m_nRdb = 1;
        ref.m_nFormat = format;
        ref.m_strSheet = sheet;
        ref.m_nFirstRecord = first;
        return ref;
    }
    static Rows RowsOf(const CM030100_ConvTableFile& ref)
    {
        Rows rows;
        for (int i = 0; i < ref.GetRecordCount(); ++i)
            rows.append({ref.GetSearchText(i), ref.GetReplaceText(i)});
        return rows;
    }
    // Leftovers of work copies in the user folders.
    QStringList WorkFiles() const
    {
        QStringList files = QDir(m_app.Folder() + "usr").entryList(QDir::Files);
        files += QDir(m_app.Folder() + "usr/work").entryList(QDir::Files);
        return files;
    }
    static void Touch(const QString& path, int secondsLater)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // A fixed base, so two calls with the same offset give the same time even across a second.
        static const QDateTime base = QDateTime::currentDateTime();
        ASSERT_TRUE(f.setFileTime(base.addSecs(secondsLater), QFileDevice::FileModificationTime));
    }
    QStringList Shown() const { return const_cast<CModelTestApp&>(m_app).Boxes().ShownTexts(); }

    CModelTestApp m_app;
};

const QString kStandardHead = QStringLiteral("sub func\n{\n");
// A standard table's rows as written where the value holds no code point that joins a neighbour;
// else matching only where characters start and end, with a look only at a match's end where the
// value holds nothing that joins what follows it and no two marks in a row. A row that text after it
// could change ("#" may start a comment) is compiled on its own.
#define JOINING                                                                                                        \
    "(?![\\x{FF9E}\\x{FF9F}])[\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\p{GCB=PP}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=RI}]"
#define LINKING                                                                                                        \
    "[\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\p{GCB=PP}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=RI}]"                        \
    "(?:[\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\p{GCB=PP}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=RI}]"                     \
    "|(?<=[\\p{GCB=PP}\\p{GCB=ZWJ}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=RI}]))"
#define START                                                                                                          \
    "(?<![\\p{GCB=PP}\\p{GCB=ZWJ}\\p{GCB=L}\\p{GCB=V}\\p{GCB=T}\\p{GCB=LV}\\p{GCB=LVT}\\p{GCB=RI}]"                      \
    "(?![\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}])\\B{gcb})"
#define END "(?!(?<=[^\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\r])(?![\\x{FF9E}\\x{FF9F}])\\B{gcb})"
#define MARK_END                                                                                                       \
    "(?![\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}](?<=[^\\p{GCB=EX}\\p{GCB=ZWJ}\\p{GCB=SM}\\p{GCB=CN}\\p{GCB=CR}\\p{GCB=LF}]"   \
    "[^\\x{FF9E}\\x{FF9F}]))"

struct FormCase {
    const char* file;
    bool rdb;
    const char* form;
    const char* contents;
    Rows rows;
    const char* scriptTail; // the end of the script; null: no script
};

const FormCase kForms[] = {
    {"standard.txt", false, "標準形式", "区切りの変換",
     {{"a/b", "A\\/B/C"}, {"#x", "シャープ"}, {"c", ""}},
     "sub func\n{\nif (!do { /" JOINING "/ }) { ($_ =~ s/a\\/b/A\\/B\\/C/g) | ($_ =~ s/#x/シャープ/g) | ($_ =~ s/c//g) } "
     "elsif (!do { /" LINKING "/ }) { ($_ =~ s/(?:a\\/b)" MARK_END "/A\\/B\\/C/g) | "
     "(($zwt_row = qr/#x/) && ($_ =~ s/(?:$zwt_row)" MARK_END "/シャープ/g)) | ($_ =~ s/(?:c)" MARK_END "//g) } "
     "else { ($_ =~ s/" START "(?:a\\/b)" END "/A\\/B\\/C/g) | (($zwt_row = qr/#x/) && ($_ =~ s/" START "(?:$zwt_row)" END
     "/シャープ/g)) | ($_ =~ s/" START "(?:c)" END "//g) }}\n"},
    {"h1.txt", false, "h1形式", "画数", {{"一", "01"}, {"二", "02"}}, nullptr},
    {"pl.txt", false, "pl形式", "かな変換",
     {{"s/ア/あ/g;", ""}, {"tr/a-z/A-Z/;", ""}, {"    # 終わり", ""}},
     "sub func\n{\ns/ア/あ/g;\ntr/a-z/A-Z/;\n    # 終わり\n}\n"},
    {"rdb.tsv", true, "RDB 形式", "RDB 対応、検索列：1、置換列：2、対象行：3～",
     {{"a", "1"}, {"#b", "2"}, {"c", ""}}, nullptr},
};
} // namespace

TEST_F(ConvTableTest, EachFormLoadsThePlainAndTheEncryptedFileAlike)
{
    for (const FormCase& c : kForms) {
        for (bool encrypted : {false, true}) {
            SCOPED_TRACE(std::string(c.file) + (encrypted ? " encrypted" : " plain"));
            m_app.ResetDocument();
            const QString path = Fixture(c.file, encrypted);
            const QByteArray original = ReadAllBytes(path);
            CM030101_ConversionTable ref = c.rdb ? Rdb(path, 3) : CM030101_ConversionTable(nullptr, path, 0);
            ASSERT_EQ(ref.SetTableInfo(), 0);
            ASSERT_EQ(ref.LoadTable(), 0) << Shown().join("|").toStdString();
            EXPECT_EQ(ref.GetForm(), QString::fromUtf8(c.form));
            EXPECT_EQ(ref.GetContents(), QString::fromUtf8(c.contents));
            EXPECT_EQ(ref.GetName(), QString::fromUtf8(c.file));
            EXPECT_EQ(ref.GetFolder(), m_app.Folder() + "tables/");
            EXPECT_EQ(RowsOf(ref), c.rows);
            const QString script = ref.GetTable()->GetScript();
            if (c.scriptTail) {
                // One value per run of the script: nothing splits it.
                EXPECT_TRUE(script.startsWith("$index = 0 unless defined $index;\nfunc();\n$index++;\nsub func\n{\n"))
                    << script.toStdString();
                EXPECT_TRUE(script.endsWith(QString::fromUtf8(c.scriptTail))) << script.toStdString();
            } else {
                EXPECT_TRUE(script.isEmpty());
            }
            EXPECT_EQ(ReadAllBytes(path), original); // the user's file is never written
            EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(",").toStdString();
            EXPECT_TRUE(Shown().isEmpty());
        }
    }
}

// Perl's lines of a table's script are the table file's lines, counted as an editor counts them
// (CR LF, a lone CR and a lone LF end a line; header, comment and empty lines count), in the
// plain and the encrypted file alike. A standard table's rows share one line of the script.
TEST_F(ConvTableTest, AScriptsLinesAreTheTableFilesLines)
{
    const QByteArray pl = "#タイトル：t\r\n#logic=\"pl\"\r\n\r\n# note\r\nmy $a = 1;\r\rdie;\n\\#x;\n";
    for (bool encrypted : {false, true}) {
        SCOPED_TRACE(encrypted ? "encrypted" : "plain");
        m_app.ResetDocument();
        ASSERT_TRUE(WriteAllBytes(TablePath("lines.txt"), encrypted ? Encrypted(pl) : pl));
        CM030101_ConversionTable ref(nullptr, TablePath("lines.txt"), 0);
        ASSERT_EQ(ref.SetTableInfo(), 0);
        ASSERT_EQ(ref.LoadTable(), 0) << Shown().join("|").toStdString();
        ASSERT_EQ(RowsOf(ref), (Rows{{"my $a = 1;", ""}, {"die;", ""}, {"#x;", ""}}));
        const QStringList script = ref.GetTable()->GetScript().split(u'\n');
        // Script lines from 1: the frame's first (0: none), the rows', the closing brace (the last row's).
        const int first = int(script.indexOf(QStringLiteral("my $a = 1;"))) + 1;
        ASSERT_GT(first, 1);
        EXPECT_EQ(ref.GetTable()->FileLineOf(1), 0);
        EXPECT_EQ(ref.GetTable()->FileLineOf(first), 5);
        EXPECT_EQ(ref.GetTable()->FileLineOf(first + 1), 7);
        EXPECT_EQ(ref.GetTable()->FileLineOf(first + 2), 8);
        EXPECT_EQ(ref.GetTable()->FileLineOf(first + 3), 8);
    }
    m_app.ResetDocument();
    CM030101_ConversionTable standard(nullptr, Fixture("standard.txt"), 0);
    ASSERT_EQ(standard.SetTableInfo(), 0);
    ASSERT_EQ(standard.LoadTable(), 0);
    const int body = int(standard.GetTable()->GetScript().split(u'\n').indexOf(QStringLiteral("{"))) + 2;
    EXPECT_EQ(standard.GetTable()->FileLineOf(body), 0);
}

TEST_F(ConvTableTest, HeaderColumnsAndFormsAndTheEmptyTable)
{
    struct Case {
        QByteArray text;
        const char* form;
        int search, replace;
    } cases[] = {
        {"#タイトル：t\n#logic=\"h1\"#search_field=\"3x\" #replace_field=\"\"\n", "h1形式", 3, 2},
        {"#タイトル：t\n#logic=\"pl\" #search_field=\"3\"\n", "pl形式", 1, 2},  // pl takes no columns
        {"#タイトル：t\n#logic=\"h1\n", "標準形式", 1, 2},                       // unclosed word
        {"#logic=\"h1\"\n", "標準形式", 1, 2},                                 // no title line: no header
        {"", "標準形式", 1, 2},                                                // empty file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        m_app.ResetDocument();
        ASSERT_TRUE(WriteAllBytes(TablePath("t.txt"), c.text));
        CM030101_ConversionTable ref(nullptr, TablePath("t.txt"), 0);
        ASSERT_EQ(ref.SetTableInfo(), 0);
        EXPECT_EQ(ref.GetForm(), QString::fromUtf8(c.form));
        EXPECT_EQ(ref.m_nSearchField, c.search);
        EXPECT_EQ(ref.m_nReplaceField, c.replace);
        ASSERT_EQ(ref.LoadTable(), 0);
        EXPECT_EQ(ref.GetRecordCount(), 0);
    }
    // An empty standard table has an empty body.
    CM030101_ConversionTable ref(nullptr, TablePath("t.txt"), 0);
    ASSERT_EQ(ref.SetTableInfo(), 0);
    ASSERT_EQ(ref.LoadTable(), 0);
    EXPECT_TRUE(ref.GetTable()->GetScript().endsWith("sub func\n{\n}\n"));
    EXPECT_THROW(ref.GetSearchText(0), std::invalid_argument);
    // The title keeps an earlier one when the header has none.
    ref.m_strContents = "before";
    ASSERT_TRUE(WriteAllBytes(TablePath("t.txt"), "a\tb\n"));
    ASSERT_EQ(ref.SetTableInfo(), 0);
    EXPECT_EQ(ref.GetContents(), "before");
}

TEST_F(ConvTableTest, SlashesAreEscapedOnlyWhereBare)
{
    EXPECT_EQ(CM030100_ConvTable::EscapeSlashes("a/b"), "a\\/b");
    EXPECT_EQ(CM030100_ConvTable::EscapeSlashes("a\\/b"), "a\\/b");
    EXPECT_EQ(CM030100_ConvTable::EscapeSlashes("a\\\\/b"), "a\\\\\\/b"); // an escaped backslash, then a bare "/"
    EXPECT_EQ(CM030100_ConvTable::EscapeSlashes("end\\"), "end\\");
}

TEST_F(ConvTableTest, WorkbookSheetKeepsEmptySearchStringsAndMarksLineBreaks)
{
    const QString book = TablePath("book.xlsx");
    const QString rows = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"
                         "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" t=\"s\"><v>3</v></c></row>"
                         "<row r=\"3\"><c r=\"B3\" t=\"s\"><v>4</v></c></row>"
                         "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>5</v></c></row>";
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book, {{"順", rows}}, {"見出し", "値", "a", "1\n2", "空", "b"}));
    CM030101_ConversionTable ref = Rdb(book, 2, CM030100_ConvTableFile::kFormatExcel, "順");
    ASSERT_EQ(ref.SetTableInfo(), 0);
    EXPECT_EQ(ref.GetName(), "book.xlsx：順");
    ASSERT_EQ(ref.LoadTable(), 0) << Shown().join("|").toStdString();
    EXPECT_EQ(RowsOf(ref), (Rows {{"a", "1￥ｎ2"}, {"", "空"}, {"b", ""}}));
    EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(",").toStdString();

    CM030101_ConversionTable missing = Rdb(book, 1, CM030100_ConvTableFile::kFormatExcel, "ない");
    EXPECT_EQ(missing.LoadTable(), 1);
    EXPECT_EQ(Shown().last(), Message(295, book, "ない"));
    EXPECT_EQ(Doc().GetConvTables().size(), 1u);
}

// Whatever stands at the sheet's work file name is neither written through nor in the way: the
// table is read, and the planted thing and what a link leads to stay as they were.
TEST_F(ConvTableTest, AWorkbookTableIsReadWhateverStandsAtItsWorkFileName)
{
    const QString book = TablePath("book.xlsx");
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(
        book, {{"順", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c></row>"}}, {"a", "b"}));
    const CZWTINI& ini = *m_app.GetINI();
    const QString work = CReadExcelFile::MakeWorkFilePath(ini.MakeAbsolutePath(ini.GetExcelFNameTsv()));
    ASSERT_TRUE(work.startsWith(m_app.Folder() + "usr/work/")) << work.toStdString();
    planted::ExpectEachLeftAsItWas(work, [&] {
        m_app.ResetDocument(); // no table kept from the case before
        CM030101_ConversionTable ref = Rdb(book, 1, CM030100_ConvTableFile::kFormatExcel, "順");
        ASSERT_EQ(ref.LoadTable(), 0) << Shown().join("|").toStdString();
        EXPECT_EQ(RowsOf(ref), (Rows {{"a", "b"}}));
    });
}

// A table the user may not read is named with the system's reason, in every form: never taken for
// a file that failed to decrypt.
TEST_F(ConvTableTest, ATableThatCannotBeReadIsNamedWithTheSystemsReason)
{
    const QString book = TablePath("book.xlsx");
    ASSERT_TRUE(XlsxFixture::WriteWorkbook(book, {{"順", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>"}}, {"a"}));
    const QString plain = Fixture("standard.txt"), encrypted = Fixture("rdb.tsv", true);
    ASSERT_TRUE(MakeUnreadable(plain) && MakeUnreadable(encrypted) && MakeUnreadable(book));
    const struct {
        const char* what;
        CM030101_ConversionTable ref;
        bool header; // the header is read when the reference is set up
    } cases[] = {
        {"text", CM030101_ConversionTable(nullptr, plain, CTextEncoding::kUtf8), true},
        {"encrypted RDB text", Rdb(encrypted, 3), false},
        {"RDB workbook", Rdb(book, 1, CM030100_ConvTableFile::kFormatExcel, "順"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CM030101_ConversionTable ref = c.ref;
        const QString expected = Message(247, ref.m_strFName + "\r\n" + CFileReason::Text(EACCES));
        EXPECT_EQ(RunBoundByFileModes([&] { return ref.SetTableInfo(); }), c.header ? 1 : 0);
        if (c.header) {
            EXPECT_EQ(Shown().last(), expected);
        }
        EXPECT_EQ(RunBoundByFileModes([&] { return ref.LoadTable(); }), 1);
        EXPECT_EQ(Shown().last(), expected);
        EXPECT_EQ(ref.GetTable(), nullptr);
    }
    EXPECT_TRUE(Doc().GetConvTables().empty());
}

TEST_F(ConvTableTest, BadFilesFailWithTheirMessageAndLeaveNothingLoaded)
{
    // Plain bytes behind a marker that is not ours: read as they are, and refused by the encoding check.
    const QByteArray plain = ReadAllBytes(TestDataPath("convtable/standard.txt"));
    ASSERT_TRUE(WriteAllBytes(TablePath("wrong.txt"), Encrypted(plain, "!#")));
    CM030101_ConversionTable wrong(nullptr, TablePath("wrong.txt"), CTextEncoding::kUtf8);
    EXPECT_EQ(wrong.LoadTable(), 1);
    ASSERT_EQ(Shown().size(), 1);
    EXPECT_TRUE(Shown().last().startsWith(TablePath("wrong.txt") + "\r\n")) << Shown().last().toStdString();
    // The encoding of an encrypted table is that of its plain text.
    ASSERT_TRUE(WriteAllBytes(TablePath("right.txt"), Encrypted(plain)));
    CM030101_ConversionTable right(nullptr, TablePath("right.txt"), CTextEncoding::kUtf8);
    EXPECT_EQ(right.LoadTable(), 0);

    // A folder where the work copy should go: the file-error message names the copy and why.
    const QString name = "blocked.txt";
    ASSERT_TRUE(WriteAllBytes(TablePath(name), plain));
    const QString copy = CDecryption::WorkCopyPath(m_app.Folder() + "usr", name);
    ASSERT_TRUE(QDir().mkpath(copy));
    CM030101_ConversionTable blocked(nullptr, TablePath(name), 0);
    EXPECT_EQ(blocked.SetTableInfo(), 1);
    EXPECT_EQ(Shown().last(), copy + "\r\n" + CFileReason::Text(EISDIR));
    EXPECT_EQ(blocked.LoadTable(), 1);
    EXPECT_EQ(blocked.GetTable(), nullptr);
    ASSERT_TRUE(QDir().rmdir(copy));

    // A full disk under the work copy: the table is not loaded as empty, and the reason is given.
    CM030101_ConversionTable full(nullptr, TablePath(name), 0);
    CFileWriter::InjectFailureAfter(10);
    EXPECT_EQ(full.LoadTable(), 1);
    CFileWriter::InjectFailureAfter(-1);
    EXPECT_EQ(full.GetTable(), nullptr);
    EXPECT_TRUE(Shown().last().endsWith("\r\n" + CFileReason::Text(ENOSPC))) << Shown().last().toStdString();
    EXPECT_EQ(ReadAllBytes(TablePath(name)), plain);

    // A missing file: no message here, no table.
    CM030101_ConversionTable missing(nullptr, TablePath("none.txt"), 0);
    const int shown = Shown().size();
    EXPECT_EQ(missing.SetTableInfo(), 1);
    EXPECT_EQ(missing.LoadTable(), 1);
    EXPECT_EQ(Shown().size(), shown);
    EXPECT_EQ(Doc().GetConvTables().size(), 1u); // only "right.txt"
    EXPECT_TRUE(WorkFiles().isEmpty()) << WorkFiles().join(",").toStdString();
}

TEST_F(ConvTableTest, CacheSharesByFileAndTellsTheRdbFormApart)
{
    const QString path = Fixture("rdb.tsv");
    CM030101_ConversionTable a(nullptr, path, 0), b(nullptr, path, 0);
    CM04020301_File column(nullptr, path, 0);
    for (CM030100_ConvTableFile* ref : {static_cast<CM030100_ConvTableFile*>(&a), static_cast<CM030100_ConvTableFile*>(&b),
                                        static_cast<CM030100_ConvTableFile*>(&column)}) {
        ASSERT_EQ(ref->SetTableInfo(), 0);
        ASSERT_EQ(ref->LoadTable(), 0);
    }
    EXPECT_EQ(a.GetTable(), b.GetTable());
    EXPECT_EQ(a.GetTable(), column.GetTable());

    CM030101_ConversionTable rdb3 = Rdb(path, 3), rdb1 = Rdb(path, 1), rdb3again = Rdb(path, 3);
    for (CM030101_ConversionTable* ref : {&rdb3, &rdb1, &rdb3again})
        ASSERT_EQ(ref->LoadTable(), 0);
    EXPECT_NE(rdb3.GetTable(), a.GetTable());
    EXPECT_NE(rdb3.GetTable(), rdb1.GetTable());
    EXPECT_EQ(rdb3.GetTable(), rdb3again.GetTable());
    EXPECT_EQ(Doc().GetConvTables().size(), 3u);
    // The text reference reads the "#" rows as comments; the RDB one as data.
    EXPECT_EQ(a.GetRecordCount(), 4);
    EXPECT_EQ(rdb1.GetRecordCount(), 5);

    // A copy finds the cached table again; a reference whose file went away drops only its own link.
    CM030101_ConversionTable copy(a);
    EXPECT_EQ(copy.GetTable(), a.GetTable());
    ASSERT_TRUE(QFile::remove(path));
    EXPECT_EQ(b.LoadTable(), 1);
    EXPECT_EQ(b.GetTable(), nullptr);
    EXPECT_NE(a.GetTable(), nullptr);
    EXPECT_EQ(Doc().GetConvTables().size(), 3u);
}

TEST_F(ConvTableTest, TableInTheUserFolderIsNeitherOverwrittenNorRemoved)
{
    const QString path = m_app.Folder() + "usr/in_usr.txt";
    const QByteArray plain = ReadAllBytes(TestDataPath("convtable/standard.txt"));
    ASSERT_TRUE(WriteAllBytes(path, Encrypted(plain)));
    // Another instance's work copy of the same table lies beside it under that instance's name.
    const QString other = m_app.Folder() + "usr/in_usr.txt.1";
    ASSERT_TRUE(WriteAllBytes(other, "other\tinstance\n"));
    CM030101_ConversionTable ref(nullptr, path, 0);
    ASSERT_EQ(ref.SetTableInfo(), 0);
    ASSERT_EQ(ref.LoadTable(), 0);
    EXPECT_EQ(ref.GetRecordCount(), 3);
    EXPECT_EQ(ReadAllBytes(path), Encrypted(plain));
    EXPECT_EQ(ReadAllBytes(other), "other\tinstance\n");
    EXPECT_EQ(QDir(m_app.Folder() + "usr").entryList(QDir::Files), (QStringList {"in_usr.txt", "in_usr.txt.1"}));
}

// The installation's stroke-count table, made from the Unihan data at build time.
TEST_F(ConvTableTest, TheStrokeTableOrdersCharactersByStrokesThenCodePoint)
{
    const QString path = QStringLiteral(ZWT_BUILD_DIR "/sys/table/ソート用/総画数.txt");
    CM030101_ConversionTable ref(nullptr, path, 0);
    ASSERT_EQ(ref.SetTableInfo(), 0);
    ASSERT_EQ(ref.LoadTable(), 0) << Shown().join("|").toStdString();
    EXPECT_EQ(ref.GetForm(), "h1形式");
    EXPECT_GT(ref.GetRecordCount(), 90000);

    CE63_ConvTableProc_Level2 lookup(QString(), &ref);
    lookup.Prepare();
    // 一 1 stroke; 𠀀 (beyond the BMP) 2; 筆 12; 豈 (a compatibility ideograph) 10; "a" is no kanji.
    const QString compatibility(QChar(0xF900)); // 豈, kept apart from U+8C48
    EXPECT_EQ(lookup.ConvertText(QStringLiteral("一𠀀筆") + compatibility + "a"), "0104E00022000012" "07B46" "100F900a");
    const QStringList chars = {compatibility, QStringLiteral("𠀀"), QStringLiteral("筆"), QStringLiteral("記"),
                               QStringLiteral("一"), QStringLiteral("具")};
    QStringList keys;
    for (const QString& c : chars)
        keys.append(lookup.ConvertText(c));
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (QStringList{"0104E00", "0220000", "0805177", "1008A18", "100F900", "1207B46"}));
}
