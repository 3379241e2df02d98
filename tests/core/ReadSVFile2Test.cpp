/*
 * Drives a reader of separated text files. OpenFile converts the source from its encoding into a
 * work file, ReadFile takes that file in and removes it, and ReadRecord then yields one record at
 * a time until IsEndOfText. The delimiter given to the constructor chooses between a comma
 * grammar, which honours quotes, and a delimited grammar, which treats them as data. The tests
 * compare the records, the messages recorded by the headless services and what is left in the work
 * folder. An application object must exist first, since it supplies those services and the work
 * file's settings.
 */
#include "core/FileUtility.h"
#include "core/HeadlessServices.h"
#include "core/ReadSVFile2.h"
#include "core/StringTable.h"
#include "core/TraceLog.h"
#include "core/ZWT.h"
#include "platform/TextEncoding.h"
#include "platform/Utf16TextFile.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using Records = QList<QStringList>;

// The application works inside the test home, so m_home is declared before m_app and is destroyed
// after it. m_services is a borrowed pointer into what the application owns and is valid only
// while m_app lives.
class ReadSVFile2Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An assertion that fails here keeps the test body from running without a usable home.
        ASSERT_TRUE(m_home.IsValid());
        m_app = std::make_unique<CZWTApp>(m_home.Path());
        auto services = std::make_unique<CHeadlessServices>();
        services->SetQuiet(true);
        m_services = services.get();
        m_app->SetServices(std::move(services));
    }

    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_home.FilePath(name);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns one.
        EXPECT_TRUE(WriteAllBytes(path, bytes));
        return path;
    }

    // The records a caller that follows the reading pattern sees; records without fields are skipped.
    static int ReadAll(CReadSVFile2& reader, Records& out, bool keepEmpty = false)
    {
        // Opening, reading and malformed records all give 1 here; tests that need to know which
        // stage failed call the reader themselves.
        if (reader.OpenFile() != 0 || reader.ReadFile() != 0)
            return 1;
        while (!reader.IsEndOfText()) {
            if (reader.ReadRecord() != 0)
                return 1;
            // With keepEmpty set, records without fields are kept as empty lists, so a test can
            // see the ones that the delimited grammar makes from line breaks.
            if (reader.GetFieldCount() == 0 && !keepEmpty)
                continue;
            QStringList fields;
            for (int i = 0; i < reader.GetFieldCount(); ++i)
                fields << reader.GetField(i);
            out << fields;
        }
        return 0;
    }

    // Each call writes the same in.txt again and reads it as UTF-8, so a test can state its input
    // as plain text. A failed read is reported with that text, and the records read up to then are
    // returned.
    Records ReadText(const QString& text, const QString& delimiter, bool keepEmpty = false)
    {
        const QString path = Write("in.txt", text.toUtf8());
        CReadSVFile2 reader(path, CTextEncoding::kUtf8, delimiter);
        Records records;
        EXPECT_EQ(ReadAll(reader, records, keepEmpty), 0) << text.toStdString();
        return records;
    }

    CTestHome m_home;
    std::unique_ptr<CZWTApp> m_app;
    CHeadlessServices* m_services = nullptr;
};

// The codes are those the reader uses: 2 is Shift-JIS, 3 and 4 are UTF-16 in little and big endian
// order with their marks, 5 is UTF-8 with a mark, and 6 falls to the default, UTF-8 without one.
QByteArray EncodeAs(const QString& text, int code)
{
    // size() counts UTF-16 units, so the byte count is twice that.
    QByteArray le(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    switch (code) {
    case 2: return CTextEncoding::EncodeShiftJIS(text);
    case 3: return QByteArray("\xFF\xFE", 2) + le;
    case 4: {
        QByteArray be = le;
        // Swaps the two bytes of each unit: the unit 0x3042, stored as 42 30, becomes 30 42. The
        // mark is added afterwards, already in its final order.
        for (qsizetype i = 0; i + 1 < be.size(); i += 2)
            std::swap(be[i], be[i + 1]);
        return QByteArray("\xFE\xFF", 2) + be;
    }
    case 5: return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    default: return text.toUtf8();
    }
}

} // namespace

TEST_F(ReadSVFile2Test, ReadsTheSameRecordsInEveryEncoding)
{
    // Quoted fields with commas, doubled quotes and line breaks; the last record has no line end.
    const QString text = QStringLiteral("名前,説明,値\r\n"
                                        "りんご,\"赤い,丸い\",100\r\n"
                                        "\"引用\"\"符\",\"一行目\r\n二行目\",\n"
                                        "ＡＢＣ,①髙,末尾");
    const Records expected = {
        {"名前", "説明", "値"},
        {"りんご", "赤い,丸い", "100"},
        {"引用\"符", "一行目\r\n二行目", ""},
        {"ＡＢＣ", "①髙", "末尾"},
    };
    // The first five cases name the right encoding. In the last five the code 0 leaves it to the
    // reader to find, and GetEncoding must then return the code the file was written in.
    const struct {
        int fileCode;  // the encoding the file is written in
        short given;   // the code the reader is given
    } cases[] = {{2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    for (const auto& c : cases) {
        const QString path = Write(QStringLiteral("db_%1_%2.csv").arg(c.fileCode).arg(c.given), EncodeAs(text, c.fileCode));
        CReadSVFile2 reader(path, c.given, ",");
        Records records;
        ASSERT_EQ(ReadAll(reader, records), 0) << c.fileCode << "/" << c.given;
        EXPECT_EQ(records, expected) << c.fileCode << "/" << c.given;
        EXPECT_EQ(reader.GetEncoding(), c.fileCode);
        // CR LF counts once: there are two breaks after the first two rows, one inside the quotes
        // and one LF. The last row has no line end and adds nothing.
        EXPECT_EQ(reader.GetLineCount(), 4); // the break inside the quoted field counts too
    }
    EXPECT_TRUE(m_services->ShownTexts().isEmpty());
}

// A Shift-JIS file of several megabytes is decoded in parts that may start inside a quoted
// value's line break: the records are those of the small file, repeated.
TEST_F(ReadSVFile2Test, ALargeShiftJISFileReadsAsTheSmallOneRepeated)
{
    // One repeat is 53 bytes in Shift-JIS, 24 for the first row and 29 for the second, so 60000
    // repeats make 3.18 million bytes.
    const QString rows = QStringLiteral("りんご,\"赤い,丸い\",100\r\n"
                                        "\"引用\"\"符\",\"一行目\r\n二行目\",\n");
    const Records once = {{"りんご", "赤い,丸い", "100"}, {"引用\"符", "一行目\r\n二行目", ""}};
    constexpr int kTimes = 60000; // about 3 MB
    const QString path = Write("big.csv", EncodeAs(rows.repeated(kTimes), 2));
    CReadSVFile2 reader(path, 0, ",");
    Records records;
    ASSERT_EQ(ReadAll(reader, records), 0);
    // The count is asserted before the loop, so that a lost or split record is reported as such
    // and not as a long run of shifted rows.
    ASSERT_EQ(records.size(), 2 * kTimes);
    for (qsizetype i = 0; i < records.size(); ++i)
        ASSERT_EQ(records[i], once[i % 2]) << i;
    EXPECT_EQ(reader.GetEncoding(), 2);
}

TEST_F(ReadSVFile2Test, DelimiterStringChoosesGrammarAndSet)
{
    // The two characters backslash and t stand for a tab, and a repeated character is kept once:
    // ",,;" becomes ",;". The rewriting is done in the constructor, so the file "x" need not
    // exist.
    const struct {
        const char* delimiter;
        const char* rewritten;
    } cases[] = {{"\\t", "\t"}, {",,;", ",;"}, {",,", ","}, {"\\t\\t,", "\t,"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(CReadSVFile2("x", 2, c.delimiter).GetDelimiter(), QString(c.rewritten)) << c.delimiter;

    // ",," becomes the comma grammar: quotes are honoured.
    EXPECT_EQ(ReadText("\"a,b\",c", ",,"), (Records{{"a,b", "c"}}));
    // ",,;" is the delimited grammar: quotes are data and both characters split.
    EXPECT_EQ(ReadText("\"a,b\";c", ",,;"), (Records{{"\"a", "b\"", "c"}}));
    EXPECT_EQ(ReadText("a\tb\t", "\\t"), (Records{{"a", "b", ""}}));
    // Without a delimiter nothing splits a line, and the whole line is one field.
    EXPECT_EQ(ReadText("a,b|c", ""), (Records{{"a,b|c"}}));
}

TEST_F(ReadSVFile2Test, DelimitedGrammarLinesAndEmptyRecords)
{
    // CR LF ends a line at the CR; the LF then gives a record without fields.
    EXPECT_EQ(ReadText("a\tb\r\n\r\nc\n", "\t", true), (Records{{"a", "b"}, {}, {}, {}, {"c"}}));
    // Of the same text only the records with fields remain once the empty ones are skipped. The
    // test above shows all five: the four break characters before "c" end {a, b} and give three
    // empty records.
    EXPECT_EQ(ReadText("a\tb\r\n\r\nc\n", "\t"), (Records{{"a", "b"}, {"c"}}));
    // A last line without a break is returned and ends the text.
    EXPECT_EQ(ReadText("x\ny\tz", "\t"), (Records{{"x"}, {"y", "z"}}));
    // A delimiter always separates two fields, so a line holding just one tab has two empty fields
    // and is not an empty record.
    EXPECT_EQ(ReadText("\t", "\t"), (Records{{"", ""}}));
}

TEST_F(ReadSVFile2Test, CommaGrammarEdgeCases)
{
    // A comma at the end of a line opens one more empty field. A pair of quotes alone is one empty
    // field, so that record has a field count of 1 and is not skipped, unlike the blank line in
    // "a", CR, CR, "b". In the case with x, the doubled quote gives one quote and the last quote
    // closes the field.
    const struct {
        const char* text;
        Records records;
    } cases[] = {
        {",", {{"", ""}}},
        {"a,\r\n", {{"a", ""}}},
        {"a,,b", {{"a", "", "b"}}},
        {"\"\"", {{""}}},
        {"\"x\"\"\"", {{"x\""}}},
        {"\"q\"\r\nr", {{"q"}, {"r"}}},
        {"\"a\nb\",\"c\r\nd\"\ne", {{"a\nb", "c\r\nd"}, {"e"}}},
        {"a\r\rb", {{"a"}, {"b"}}},
        {"\"x\",\"y\",", {{"x", "y", ""}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReadText(c.text, ","), c.records) << c.text;
    EXPECT_TRUE(m_services->ShownTexts().isEmpty());
}

TEST_F(ReadSVFile2Test, MalformedCommaTextFailsWithMessageAndKeepsPosition)
{
    // Each text has a good first record and then one error: a quote inside an unquoted field, text
    // after a closing quote, a quoted field that never closes, and a lone opening quote at the
    // end, after a comma or at the start of a line.
    const char* cases[] = {"ok\r\na\"b,c", "ok\r\n\"a\"b", "ok\r\n\"open,\r\nx", "ok\r\nx,\"", "ok\r\n\""};
    for (const char* text : cases) {
        const QString path = Write("bad.csv", QByteArray(text));
        CReadSVFile2 reader(path, 2, ",");
        ASSERT_EQ(reader.OpenFile(), 0);
        ASSERT_EQ(reader.ReadFile(), 0);
        ASSERT_EQ(reader.ReadRecord(), 0) << text;
        EXPECT_EQ(reader.GetField(0), "ok");
        // The number of messages is taken after the good record. The two failing reads must add
        // one each, so a repeated failure is shown again.
        const qsizetype shown = m_services->ShownTexts().size();
        EXPECT_EQ(reader.ReadRecord(), 1) << text;
        EXPECT_EQ(reader.GetFieldCount(), 0);
        EXPECT_EQ(reader.ReadRecord(), 1) << "the position must not move: " << text;
        ASSERT_EQ(m_services->ShownTexts().size(), shown + 2);
        EXPECT_TRUE(m_services->ShownTexts().last().contains("「カンマ区切り」"));
        EXPECT_TRUE(m_services->ShownTexts().last().contains(path));
    }
}

TEST_F(ReadSVFile2Test, AFileHoldingANulIsRefusedWithItsLineAndEmptyFileGivesOneEmptyRecord)
{
    // Nothing after a NUL may vanish: the file is refused, naming the file (the one the user knows,
    // not a working copy) and the line the NUL is on.
    const struct {
        QByteArray bytes;
        short code;
        int line;
    } cases[] = {
        {QByteArray("a\tb\nc\0d\ne", 9), 2, 2},
        {QByteArray("\0a", 2), 2, 1},
        {QByteArray("a\r\n\r\nb\0", 8), 6, 3},
        {QByteArray("a\rb\r\0", 5), 0, 3},
        {CUtf16TextFile::Bom() + CUtf16TextFile::Encode(QString::fromUtf16(u"一\r\n二\r\n三\0四", 9)), 3, 3},
    };
    for (const auto& c : cases) {
        const QString path = Write("nul.txt", c.bytes);
        CReadSVFile2 reader(path, c.code, "\t");
        // The shown path replaces the real one in the message; nul.txt must not appear there.
        reader.SetShownPath("表.txt");
        // Either step may be the one that refuses the file. ReadFile is called only when OpenFile
        // succeeded.
        EXPECT_TRUE(reader.OpenFile() != 0 || reader.ReadFile() != 0) << c.line;
        ASSERT_FALSE(m_services->ShownTexts().isEmpty());
        EXPECT_EQ(m_services->ShownTexts().last(),
                  CStringTable::Load(4303).replace("XXXX", "表.txt").replace("YYYY", QString::number(c.line)));
        EXPECT_TRUE(reader.GetFileText().isEmpty());
        EXPECT_FALSE(QFile::exists(reader.GetWorkFilePath()));
    }

    // An empty file has no bytes from which to find an encoding, yet code 0 works like the named
    // ones. The line count is 0, but one record can still be read; it has no fields, and the end
    // is reported after it.
    for (short code : {0, 2, 3, 6}) {
        CReadSVFile2 empty(Write("empty.txt", QByteArray()), code, ",");
        ASSERT_EQ(empty.OpenFile(), 0);
        ASSERT_EQ(empty.ReadFile(), 0);
        EXPECT_EQ(empty.GetLineCount(), 0);
        EXPECT_EQ(empty.ReadRecord(), 0);
        EXPECT_EQ(empty.GetFieldCount(), 0);
        EXPECT_TRUE(empty.IsEndOfText());
    }
}

TEST_F(ReadSVFile2Test, BadInputFailsWithAMessageNamingTheFile)
{
    // The first text ends in a Shift-JIS lead byte with no second byte. In the second, C3 needs a
    // continuation byte and "(" is not one. The third ends in the high surrogate D800 with no
    // partner. Its literal is split after \xFE because the "a" would otherwise be read as another
    // hex digit.
    const struct {
        const char* name;
        QByteArray bytes;
        short code;
        const char* shows;
    } cases[] = {
        {"truncated.txt", QByteArray("ab\x82", 3), 2, "シフトJIS"},
        {"badutf8.txt", QByteArray("ab\xC3(", 4), 6, "UTF-8N"},
        {"surrogate.txt", QByteArray("\xFF\xFE" "a\0\0\xD8", 6), 3, "Unicode"},
    };
    CTraceLog::Configure(m_home.FilePath("usr/log/trace%02d.log"), 1);
    for (const auto& c : cases) {
        const QString path = Write(c.name, c.bytes);
        CReadSVFile2 reader(path, c.code, ",");
        EXPECT_EQ(reader.OpenFile(), 1) << c.name;
        ASSERT_FALSE(m_services->ShownTexts().isEmpty());
        EXPECT_TRUE(m_services->ShownTexts().last().contains(path)) << c.name;
        EXPECT_TRUE(m_services->ShownTexts().last().contains(c.shows)) << c.name;
        // A conversion that fails partway must not leave a half-written work file behind.
        EXPECT_FALSE(QFile::exists(reader.GetWorkFilePath())) << c.name;
        const QByteArray log = ReadAllBytes(CTraceLog::CurrentFile());
        // The byte order mark stays in the text as its first character, which does no harm because
        // the checks only look for parts of it.
        const QString logText = QString::fromUtf16(reinterpret_cast<const char16_t*>(log.constData()), log.size() / 2);
        EXPECT_TRUE(logText.contains(path + " (")) << c.name;
        EXPECT_TRUE(logText.contains("CReadSVFile2::OpenFile() [ERROR]")) << c.name;
    }
    // The log is taken off the test home before the home is removed.
    CTraceLog::Configure(QString(), 1);

    const QString missing = m_home.FilePath("missing.csv");
    CReadSVFile2 reader(missing, 0, ",");
    EXPECT_EQ(reader.OpenFile(), 1);
    EXPECT_TRUE(m_services->ShownTexts().last().contains("読むことができません"));
    EXPECT_TRUE(m_services->ShownTexts().last().contains(missing));
    // ReadFile after a failed OpenFile fails too and does not act as if the file were empty.
    EXPECT_EQ(reader.ReadFile(), 1);
}

TEST_F(ReadSVFile2Test, WorkFileIsPerProcessAndRemovedAfterReading)
{
    const QString path = Write("w.csv", QByteArray("a,b\r\n"));
    CReadSVFile2 first(path, 2, ",");
    // This reader is on the heap so that the test can destroy it before its file has been read.
    auto second = std::make_unique<CReadSVFile2>(path, 2, ",");
    ASSERT_EQ(first.OpenFile(), 0);
    ASSERT_EQ(second->OpenFile(), 0);
    // The process id alone would give both readers the same name, so the names must also differ
    // within one process.
    EXPECT_NE(first.GetWorkFilePath(), second->GetWorkFilePath());
    EXPECT_TRUE(first.GetWorkFilePath().contains(QString::number(QCoreApplication::applicationPid())));
    EXPECT_TRUE(first.GetWorkFilePath().startsWith(m_home.FilePath("usr/work/")));
    EXPECT_TRUE(QFile::exists(first.GetWorkFilePath()));
    ASSERT_EQ(first.ReadFile(), 0);
    // ReadFile removes the work file as soon as the text is in memory; the reader does not have to
    // be destroyed first.
    EXPECT_FALSE(QFile::exists(first.GetWorkFilePath()));
    EXPECT_TRUE(first.HasDelimiter());
    // A reader destroyed before reading leaves no work file behind either.
    const QString secondWork = second->GetWorkFilePath();
    second.reset();
    EXPECT_FALSE(QFile::exists(secondWork));
}

// A link planted at the name the next work file takes (a work folder that another account shares)
// is neither followed nor removed: the file it leads to keeps its bytes, and the text is read.
TEST_F(ReadSVFile2Test, ALinkAtTheWorkFilesNameIsLeftUntouched)
{
    const QString path = Write("w.csv", QByteArray("a,b\r\n"));
    const QString precious = Write("precious.txt", QByteArray("the user's file"));
    // The names count up: the next reader takes the number after this one.
    const QString taken = MakeProcessWorkFilePath(m_app->GetINI()->MakeAbsolutePath(m_app->GetINI()->GetCodeConvertFName()));
    // Finds the last number in the name, with the extension if there is one: tmp_12.txt gives 12
    // and ".txt", and the next name is then tmp_13.txt. Asking for the name has used up a number,
    // so the reader below would take the following one.
    const QRegularExpressionMatch number = QRegularExpression("_(\\d+)(\\.[^./]*)?$").match(taken);
    ASSERT_TRUE(number.hasMatch()) << taken.toStdString();
    const QString next = taken.left(number.capturedStart()) + "_" + QString::number(number.captured(1).toInt() + 1) +
                         number.captured(2);
    ASSERT_TRUE(QFile::link(precious, next));
    CReadSVFile2 reader(path, 2, ",");
    Records records;
    ASSERT_EQ(ReadAll(reader, records), 0);
    EXPECT_EQ(records, Records({{"a", "b"}}));
    // Finding its name taken, the reader moves to another one and does not fail.
    EXPECT_NE(reader.GetWorkFilePath(), next);
    EXPECT_EQ(ReadAllBytes(precious), "the user's file");
    EXPECT_EQ(QFile::symLinkTarget(next), precious);
    EXPECT_FALSE(QFile::exists(reader.GetWorkFilePath()));
}

TEST_F(ReadSVFile2Test, WorkFolderMissingShowsTheOutputMessage)
{
    // The folder is removed after the application was set up. The source file lies in the home
    // itself, so it can still be written, and the failure concerns the output.
    QDir(m_home.FilePath("usr/work")).removeRecursively();
    CReadSVFile2 reader(Write("w.csv", QByteArray("a")), 2, ",");
    EXPECT_EQ(reader.OpenFile(), 1);
    EXPECT_TRUE(m_services->ShownTexts().last().contains("出力できません"));
}

TEST_F(ReadSVFile2Test, FieldIndexOutOfRangeThrows)
{
    const QString path = Write("f.csv", QByteArray("a,b"));
    CReadSVFile2 reader(path, 2, ",");
    ASSERT_EQ(reader.OpenFile(), 0);
    ASSERT_EQ(reader.ReadFile(), 0);
    ASSERT_EQ(reader.ReadRecord(), 0);
    EXPECT_EQ(reader.GetField(1), "b");
    // With two fields the valid indexes are 0 and 1. A bad index throws std::out_of_range here,
    // not the std::invalid_argument of CReadExcelFile, so a handler written for one reader does
    // not catch the other's.
    EXPECT_THROW(reader.GetField(2), std::out_of_range);
    EXPECT_THROW(reader.GetField(-1), std::out_of_range);
}
