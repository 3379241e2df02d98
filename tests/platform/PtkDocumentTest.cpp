/*
 * Checks the document format both through a file, with Save and Load, and in memory, with
 * Serialize and Parse. Documents are built section by section, written out and read back into a
 * fresh object, and exact byte strings pin the layout. Calls return 0 for success and 1 for a
 * refusal, and each malformed input gets its own object so that no earlier parse can affect the
 * result.
 */
#include "platform/PtkDocument.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PtkDocument, RoundTripKeepsSectionsOrderAndExactText)
{
    QTemporaryDir dir;
    CPtkDocument doc;
    // Texts that look like the format's own lines, line ends of every kind, a non-BMP character.
    const QStringList names = {"本文 セクション", "B\nC", "END"};
    // A reader that searched for END or SECTION lines would stop inside the first text, so
    // sections must be taken by their stated lengths. The empty text and the final lone \r have to
    // survive too.
    const QStringList texts = {"<C xF=\"品名\">値</C>\r\nEND\nSECTION 1 1\n", "", QString::fromUtf8("\xF0\xA0\x80\x8B\r")};
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(doc.AddSection(names[i], texts[i]), 0);
    doc.SetTemplate(true);
    const QString path = dir.filePath("文書 1.ptk");
    ASSERT_EQ(doc.Save(path), 0);

    CPtkDocument back;
    ASSERT_EQ(back.Load(path), 0) << back.ErrorString().toStdString();
    EXPECT_TRUE(back.IsTemplate());
    EXPECT_EQ(back.SectionNames(), names);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(back.Sections()[i].text, texts[i]);
    EXPECT_EQ(back.Serialize(), doc.Serialize());
}

// The page a document was made for travels with it; a document without one (as `ptk7 /new`
// makes it) keeps the bytes it always had.
TEST(PtkDocument, APageSizeAndSpreadsAreKeptAndOptional)
{
    CPtkDocument plain;
    ASSERT_EQ(plain.AddSection("本文"), 0);
    EXPECT_FALSE(plain.HasPage());
    // Lengths count UTF-8 bytes: 本文 is two characters of three bytes each, hence 6, and the empty
    // text gives 0. A newline follows name and text alike, which leaves the blank line before END.
    EXPECT_EQ(plain.Serialize(), QByteArray("PTK7 DOCUMENT 1\nTEMPLATE 0\nSECTION 6 0\n本文\n\nEND\n"));

    CPtkDocument paged = plain;
    ASSERT_EQ(paged.SetPage({182, 257, true}), 0);
    const QByteArray bytes = paged.Serialize();
    EXPECT_EQ(bytes, QByteArray("PTK7 DOCUMENT 1\nTEMPLATE 0\nPAGE 182 257 1\nSECTION 6 0\n本文\n\nEND\n"));
    CPtkDocument back;
    ASSERT_EQ(back.Parse(bytes), 0) << back.ErrorString().toStdString();
    EXPECT_TRUE(back.HasPage());
    EXPECT_EQ(back.GetPage().widthMm, 182);
    EXPECT_EQ(back.GetPage().heightMm, 257);
    EXPECT_TRUE(back.GetPage().spreads);
    EXPECT_EQ(back.SectionNames(), QStringList{"本文"});

    EXPECT_EQ(paged.SetPage({9, 257, false}), 1);
    EXPECT_EQ(paged.SetPage({210, CPtkDocument::kMaxPageMm + 1, false}), 1);
    EXPECT_EQ(paged.GetPage().widthMm, 182); // a refused page changes nothing
    // Only the PAGE line differs from bytes that parsed above, so a refusal comes from that line:
    // a missing or extra field, a spreads flag of 2, or a size out of range.
    for (const char* line : {"PAGE 182 257", "PAGE 182 257 2", "PAGE 0 257 0", "PAGE 182 999999 0", "PAGE -1 257 0",
                             "PAGE 182 257 0 x"}) {
        CPtkDocument doc;
        EXPECT_EQ(doc.Parse(QByteArray(bytes).replace("PAGE 182 257 1", line)), 1) << line;
    }
    // Only right after the TEMPLATE line.
    CPtkDocument late;
    EXPECT_EQ(late.Parse(QByteArray("PTK7 DOCUMENT 1\nTEMPLATE 0\nSECTION 1 0\nS\n\nPAGE 182 257 1\nEND\n")), 1);
}

TEST(PtkDocument, SectionNamesAreUniqueAndNonEmpty)
{
    CPtkDocument doc;
    EXPECT_EQ(doc.AddSection("A"), 0);
    EXPECT_EQ(doc.AddSection("A"), 1);
    EXPECT_EQ(doc.AddSection(""), 1);
    EXPECT_EQ(doc.FindSection("A"), 0);
    EXPECT_EQ(doc.FindSection("a"), -1);
}

TEST(PtkDocument, RefusesAnythingButAWholeDocument)
{
    CPtkDocument good;
    good.AddSection("S", "text");
    const QByteArray whole = good.Serialize();
    // The \xFF takes the place of one byte, so the stated length of 4 still fits and only the
    // encoding is wrong.
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"empty file", ""},
        {"other file", "hello\n"},
        {"cut short", whole.left(whole.size() - 4)},
        {"no END", whole.left(whole.indexOf("END"))},
        {"data after END", whole + "x"},
        {"length beyond the file", QByteArray(whole).replace("SECTION 1 4", "SECTION 1 99")},
        {"invalid UTF-8", QByteArray(whole).replace("text", "t\xFFxt")},
        {"repeated name", "PTK7 DOCUMENT 1\nTEMPLATE 0\nSECTION 1 0\nS\n\nSECTION 1 0\nS\n\nEND\n"},
        {"bad template flag", QByteArray(whole).replace("TEMPLATE 0", "TEMPLATE 2")},
    };
    for (const auto& c : cases) {
        CPtkDocument doc;
        EXPECT_EQ(doc.Parse(c.bytes), 1) << c.what;
    }
    // The unaltered bytes parse, so the altered copies fail because of their alterations.
    CPtkDocument doc;
    EXPECT_EQ(doc.Parse(whole), 0);
}

TEST(PtkDocument, MissingFileAndFailedSaveAreErrors)
{
    QTemporaryDir dir;
    CPtkDocument doc;
    EXPECT_EQ(doc.Load(dir.filePath("none.ptk")), 1);
    EXPECT_FALSE(doc.ErrorString().isEmpty());
    // Save does not create missing parent folders.
    EXPECT_EQ(doc.Save(dir.filePath("no/folder/x.ptk")), 1);
}
