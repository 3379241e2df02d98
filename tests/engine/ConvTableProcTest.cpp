#include "engine/E63_ConvTableProc.h"

#include "core/StringTable.h"
#include "engine/E63_ConvTableProc_Level2.h"
#include "engine/E63_ConvTableProc_Level2_Data.h"
#include "tests/engine/ConvTableInMemory.h"
#include "tests/engine/ScriptCancel.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The form texts as the table files and the style sheet give them.
const QString kStandard = QStringLiteral("標準形式");
const QString kH1 = QStringLiteral("h1形式");
const QString kPl = QStringLiteral("pl形式");
const QString kRdb = QStringLiteral("RDB 形式");

QString Convert(CConvTableInMemory& table, const QString& text, int* result = nullptr)
{
    CE63_ConvTableProc proc(text, table.Reference());
    const int rc = proc.ExecProc();
    if (result != nullptr)
        *result = rc;
    return proc.GetValue();
}

std::string CodePoints(const QString& text)
{
    QStringList points;
    for (const char32_t c : text.toUcs4())
        points.append(QString::number(quint32(c), 16));
    return points.join(u' ').toStdString();
}

} // namespace

TEST(ConvTableProc, LookupTakesTheLongestMatchAndNeverSearchesAReplacementAgain)
{
    CModelTestApp app;
    const QString smile = QStringLiteral("\U0001F600");
    const QString grin = QStringLiteral("\U0001F601"); // same high surrogate, other low one
    struct Case {
        CConvTableInMemory::Rows rows;
        QString text;
        QString expected;
    };
    const Case cases[] = {
        {{{"ab", "X"}, {"abc", "Y"}}, "abcab", "YX"},
        {{{"a", "b"}, {"b", "c"}}, "ab", "bc"},
        {{{"-", ""}}, "a-b--c-", "abc"},
        {{{"a", "b"}}, "", ""},
        {{}, "abc", "abc"},
        // Separators of a joined column pass through like any other text.
        {{{"a", "1"}, {"b", "2"}}, "a\r\rb\r\r\r\rab", "1\r\r2\r\r\r\r12"},
        // A pair of surrogates is two code units: a key of both matches only both together.
        {{{smile, "S"}}, smile + "x" + grin + smile.left(1), "Sx" + grin + smile.left(1)},
        {{{smile.left(1), "H"}}, smile, smile}, // half a pair is no character of the text
        // Keys that differ only after a shared prefix, in a group of several keys.
        {{{"ba", "1"}, {"bb", "2"}, {"ab", "3"}, {"aa", "4"}, {"b", "5"}}, "abaabbbx", "3425x"},
    };
    for (const Case& c : cases) {
        CConvTableInMemory table(kH1, c.rows);
        int rc = -1;
        EXPECT_EQ(Convert(table, c.text, &rc), c.expected) << c.text.toStdString();
        EXPECT_EQ(rc, 0);
    }
}

// Every table sees a value composed, so a row matches a canonically equal value (ガ and カ with
// U+3099, Å U+212B and U+00C5) and never a character's part (カ in カ with U+3099); a compatibility
// ideograph (神 U+FA19) is a kanji of its own. What no row replaced is written as read.
TEST(ConvTableProc, TablesSeeValuesComposedAndWriteWhatTheyKeepAsRead)
{
    CModelTestApp app;
    // A row written decomposed (ペン) matches the composed value too.
    const CConvTableInMemory::Rows rows = {{u"ガラス"_qs, "G"}, {u"ヘ\u309Aン"_qs, "P"},
                                           {u"カ"_qs, "k"}, {u"神"_qs, "S"}, {u"\u212B"_qs, "A"}};
    const struct {
        QString text, expected;
    } cases[] = {
        {u"ガラスペン"_qs, "GP"},
        {u"カ\u3099ラスヘ\u309Aン"_qs, "GP"},
        {u"カ\u3099"_qs, u"カ\u3099"_qs}, // ガ: neither ガラス nor カ, and kept as read
        {u"カッター"_qs, u"kッター"_qs},
        {u"ス\u3099ヘ\u309Aン・ス\u3099"_qs, u"ス\u3099P・ス\u3099"_qs},
        {u"神具・\uFA19具"_qs, u"S具・\uFA19具"_qs},
        {u"5\u00C5 5A\u030A"_qs, "5A 5A"},
    };
    CConvTableInMemory h1(kH1, rows), rdb(kRdb, rows, 1), standard(kStandard, rows);
    for (CConvTableInMemory* table : {&h1, &rdb, &standard})
        for (const auto& c : cases) {
            int rc = -1;
            EXPECT_EQ(Convert(*table, c.text, &rc), c.expected) << table->m_reference.m_strForm.toStdString() << " " << c.text.toStdString();
            EXPECT_EQ(rc, 0);
        }
    // The in-program lookup takes whole characters as the user sees them.
    CConvTableInMemory kuzu(kH1, {{u"葛"_qs, "K"}});
    EXPECT_EQ(Convert(kuzu, u"葛\U000E0100葛"_qs), u"葛\U000E0100K"_qs);
    // A script sees the value composed; what it kept goes back as read, around what it changed.
    CConvTableInMemory pl(kPl, {{u"s/ラス/RS/; $_ .= \"!\";"_qs, ""}});
    EXPECT_EQ(Convert(pl, u"カ\u3099ラスヘ\u309Aン"_qs), u"カ\u3099RSヘ\u309Aン!"_qs);
    // A column of values takes the same way through a script.
    std::vector<QString> column = {u"カ\u3099ラス"_qs, u"ガラス"_qs, u"\uFA19"_qs};
    ASSERT_EQ(CE63_ConvTableProc::RunScript(1, column, standard.Reference()), 0);
    EXPECT_EQ(column, (std::vector<QString>{"G", "G", u"\uFA19"_qs}));
}

// Half-width kana are converted with a row a character: ﾞ and ﾟ are characters of their own in
// every table, as the half-width kana hold them; a two-character row still takes both.
TEST(ConvTableProc, HalfWidthVoicedMarksAreCharactersOfTheirOwn)
{
    CModelTestApp app;
    const CConvTableInMemory::Rows rows = {{u"ｶ"_qs, u"カ"_qs}, {u"ﾗ"_qs, u"ラ"_qs}, {u"ｽ"_qs, u"ス"_qs}, {u"ﾍ"_qs, u"ヘ"_qs},
                                           {u"ﾝ"_qs, u"ン"_qs}, {u"ﾊ"_qs, u"ハ"_qs}, {u"ﾞ"_qs, u"゛"_qs}, {u"ﾟ"_qs, u"゜"_qs}};
    CConvTableInMemory::Rows voiced = rows;
    voiced.push_back({u"ｶﾞ"_qs, u"ガ"_qs});
    CConvTableInMemory h1(kH1, rows), rdb(kRdb, rows, 1), standard(kStandard, rows), longest(kH1, voiced);
    const struct {
        CConvTableInMemory* table;
        QString text, expected;
    } cases[] = {
        {&h1, u"ｶﾞﾗｽﾍﾟﾝ"_qs, u"カ゛ラスヘ゜ン"_qs},
        {&h1, u"ﾊﾟﾝ"_qs, u"ハ゜ン"_qs},
        {&rdb, u"ｶﾞﾗｽﾍﾟﾝ"_qs, u"カ゛ラスヘ゜ン"_qs},
        {&rdb, u"ﾊﾟﾝ"_qs, u"ハ゜ン"_qs},
        {&standard, u"ｶﾞﾗｽﾍﾟﾝ"_qs, u"カ゛ラスヘ゜ン"_qs},
        {&standard, u"ﾊﾟﾝ"_qs, u"ハ゜ン"_qs},
        {&longest, u"ｶﾞｶﾞﾗｽ"_qs, u"ガガラス"_qs},
        // The combining marks stay with their base: no row takes ｶ out of ｶ with U+3099.
        {&h1, u"ｶ\u3099ﾝ"_qs, u"ｶ\u3099ン"_qs},
        {&standard, u"ｶ\u3099ﾝ"_qs, u"ｶ\u3099ン"_qs},
        {&standard, u"ｶ\u3099ﾝ ﾊﾟ"_qs, u"ｶ\u3099ン ハ゜"_qs},
    };
    for (const auto& c : cases) {
        int rc = -1;
        EXPECT_EQ(Convert(*c.table, c.text, &rc), c.expected) << c.table->m_reference.m_strForm.toStdString() << " " << c.text.toStdString();
        EXPECT_EQ(rc, 0);
    }
}

// A mark without a composed form (か with U+309A, ㇷ with U+309A) makes one character with its base:
// a row for the base does not touch it, in a 標準形式 table as in the lookup, whether the rows are
// written composed or decomposed. Canonically equal texts still match, compatibility ideographs not.
TEST(ConvTableProc, EveryTableKeepsABaseWithItsMarkWhole)
{
    CModelTestApp app;
    const QStringList keys = {u"ガ"_qs, u"パ"_qs, u"ヴ"_qs, u"カ"_qs, u"ハ"_qs, u"ウ"_qs, u"神"_qs, u"\uFA19"_qs, u"ㇷ"_qs, u"か"_qs, u"Å"_qs};
    const QStringList values = {"[GA]", "[PA]", "[VU]", "[KA]", "[HA]", "[U]", "[KAMI]", "[KAMI2]", "[FU]", "[ka]", "[AA]"};
    CConvTableInMemory::Rows composedRows, decomposedRows;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        composedRows.push_back({keys[i], values[i]});
        // A compatibility ideograph has no decomposed form of its own (Unicode maps it onto 神 U+795E).
        decomposedRows.push_back({keys[i] == u"\uFA19"_qs ? keys[i] : keys[i].normalized(QString::NormalizationForm_D), values[i]});
    }
    ASSERT_EQ(decomposedRows[0].first, u"カ\u3099"_qs);
    const struct {
        QString text, expected;
    } cases[] = {
        {u"か\u309Aき"_qs, u"か\u309Aき"_qs},
        {u"ㇷ\u309Aロ"_qs, u"ㇷ\u309Aロ"_qs},
        {u"カ\u3099ハ\u309Aウ\u3099・ガパヴ"_qs, "[GA][PA][VU]・[GA][PA][VU]"},
        {u"カハウか"_qs, "[KA][HA][U][ka]"},
        {u"神\uFA19"_qs, "[KAMI][KAMI2]"},
        {u"A\u030A\u212BÅ"_qs, "[AA][AA][AA]"},
    };
    for (const CConvTableInMemory::Rows* rows : {&composedRows, &decomposedRows}) {
        CConvTableInMemory h1(kH1, *rows), rdb(kRdb, *rows, 1), standard(kStandard, *rows);
        for (CConvTableInMemory* table : {&h1, &rdb, &standard})
            for (const auto& c : cases) {
                int rc = -1;
                EXPECT_EQ(Convert(*table, c.text, &rc), c.expected)
                    << table->m_reference.m_strForm.toStdString() << " " << c.text.toStdString() << (rows == &composedRows ? " composed" : " decomposed");
                EXPECT_EQ(rc, 0);
            }
    }
}

// CR and LF are matched one by one, as a table always matched them: a row of a line feed finds the
// one of CR LF, also in a value whose other characters join their marks.
TEST(ConvTableProc, LineEndsAreMatchedOneByOne)
{
    CModelTestApp app;
    const CConvTableInMemory::Rows rows = {{"\n", "<br>"}, {"\r", "<cr>"}, {u"か"_qs, "[ka]"}};
    CConvTableInMemory h1(kH1, rows), rdb(kRdb, rows, 1), standard(kStandard, rows);
    for (CConvTableInMemory* table : {&h1, &rdb, &standard}) {
        SCOPED_TRACE(table->m_reference.m_strForm.toStdString());
        EXPECT_EQ(Convert(*table, "a\r\nb\nc"), "a<cr><br>b<br>c");
        EXPECT_EQ(Convert(*table, u"か\u309A\r\nか"_qs), u"か\u309A<cr><br>[ka]"_qs);
    }
}

// A match may start inside a character only with a mark, a selector, a joiner or a modifier that the
// row names, and end inside one only after such a code point: rows for them find them in every
// table (also a second U+3099 after ガ made of カ and U+3099, ガ kept as read), while か is still not
// found in か with U+309A, nor 👩 after a joiner. A row ending in "$" under \Q matches as written,
// also in a value that holds a selector.
TEST(ConvTableProc, RowsForMarksSelectorsAndJoinersFindThem)
{
    CModelTestApp app;
    const QString kuzu = u"葛\U000E0100"_qs;
    const QStringList values = {kuzu + u"城"_qs, u"墨❤\uFE0F"_qs, u"ア\u3099イ"_qs, u"か\u309Aき"_qs, kuzu + u" 100US$"_qs,
                                u"👨\u200D👩👍🏽"_qs, u"カ\u3099\u3099"_qs};
    using Changes = QList<QPair<int, QString>>; // the values a row changes, and into what
    const struct {
        QString pattern, key, replace; // key: the row of an h1 and an RDB table; none where empty
        Changes changes;
    } rows[] = {
        {u"[\\x{E0100}-\\x{E01EF}]"_qs, u"\U000E0100"_qs, "", {{0, u"葛城"_qs}, {4, u"葛 100US$"_qs}}},
        {u"\\x{FE0F}"_qs, u"\uFE0F"_qs, "", {{1, u"墨❤"_qs}}},
        {u"\\x{3099}"_qs, u"\u3099"_qs, u"゛"_qs, {{2, u"ア゛イ"_qs}, {6, u"カ\u3099゛"_qs}}},
        {u"(?<=ア)\\x{3099}"_qs, "", u"゛"_qs, {{2, u"ア゛イ"_qs}}},
        {u"\\QUS$"_qs, u"US$"_qs, u"ドル"_qs, {{4, kuzu + u" 100ドル"_qs}}},
        {u"か"_qs, u"か"_qs, "[ka]", {}},
        {u"\\x{200D}"_qs, u"\u200D"_qs, "", {{5, u"👨👩👍🏽"_qs}}},
        {u"👩"_qs, u"👩"_qs, "W", {}},
        {u"[\\x{1F3FB}-\\x{1F3FF}]"_qs, u"🏽"_qs, "", {{5, u"👨\u200D👩👍"_qs}}},
    };
    for (const auto& row : rows) {
        std::vector<CConvTableInMemory*> tables;
        CConvTableInMemory standard(kStandard, {{row.pattern, row.replace}});
        CConvTableInMemory h1(kH1, {{row.key, row.replace}}), rdb(kRdb, {{row.key, row.replace}}, 1);
        tables.push_back(&standard);
        if (!row.key.isEmpty())
            tables.insert(tables.end(), {&h1, &rdb});
        for (CConvTableInMemory* table : tables)
            for (int i = 0; i < values.size(); ++i) {
                SCOPED_TRACE(table->m_reference.m_strForm.toStdString() + " " + row.pattern.toStdString() + " on " +
                             values[i].toStdString());
                QString expected = values[i];
                for (const auto& [value, changed] : row.changes)
                    if (value == i)
                        expected = changed;
                int rc = -1;
                EXPECT_EQ(Convert(*table, values[i], &rc), expected);
                EXPECT_EQ(rc, 0);
            }
    }
}

// A row that takes nothing (a word boundary, a lookahead, the ends) puts its text only where a
// character starts or ends, never between a mark and what it extends, nor between two marks.
TEST(ConvTableProc, ARowThatTakesNothingPutsNothingInsideACharacter)
{
    CModelTestApp app;
    const struct {
        QString pattern, value, expected;
    } cases[] = {
        {u"\\b"_qs, u"👩🏽\u200D💻 dev"_qs, u"👩🏽\u200D💻 |dev|"_qs},
        {u"(?=\\x{309A})"_qs, u"ア\u3099\u309A か\u309A"_qs, u"ア\u3099\u309A か\u309A"_qs},
        {u"(?=\\x{20E3})"_qs, u"1\uFE0F\u20E3"_qs, u"1\uFE0F\u20E3"_qs},
        {u"(?<=\\x{FE0F})"_qs, u"墨❤\uFE0F"_qs, u"墨❤\uFE0F|"_qs},
        {u"^|$"_qs, u"葛\U000E0100"_qs, u"|葛\U000E0100|"_qs},
        {u"(?=\\x{3099})|(?<=\\x{3099})"_qs, u"ア\u3099イ"_qs, u"ア\u3099|イ"_qs},
    };
    for (const auto& c : cases) {
        CConvTableInMemory standard(kStandard, {{c.pattern, "|"}});
        EXPECT_EQ(Convert(standard, c.value), c.expected) << c.pattern.toStdString() << " on " << CodePoints(c.value);
    }
}

// A 標準形式 row of one text finds it where the lookup finds the same text as a key, over random
// values of marks, selectors, joiners, modifiers, jamo, flags, prepended marks, ﾞ, CR and LF.
TEST(ConvTableProc, AStandardRowMatchesWhereTheLookupDoes)
{
    CModelTestApp app;
    const QStringList pool = {u"ア"_qs, u"か"_qs, u"葛"_qs, u"\u3099"_qs, u"\u309A"_qs, u"\uFE0F"_qs, u"\U000E0100"_qs,
                              u"\u200D"_qs, u"👨"_qs, u"👨\u200D"_qs, u"🏽"_qs, u"❤"_qs, u"\U0001F1EF"_qs, u"\U0001F1F5"_qs,
                              u"\u1100"_qs, u"\u1161"_qs, u"\u11A8"_qs, u"가"_qs, u"\u0600"_qs, u"١"_qs, u"क"_qs,
                              u"\u094D"_qs, u"\u093F"_qs, u"ｶ"_qs, u"ﾞ"_qs, u"\r"_qs, u"\n"_qs, u" "_qs};
    quint32 state = 7;
    const auto next = [&](quint32 bound) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % bound;
    };
    std::vector<QString> values;
    while (values.size() < 400) {
        QString value;
        for (quint32 n = 1 + next(8); n > 0; --n)
            value += pool[next(pool.size())];
        if (value.normalized(QString::NormalizationForm_C) == value) // (a lookup takes a part composition reordered whole)
            values.push_back(value);
    }
    QStringList keys = pool;
    keys.removeAll(u"👨\u200D"_qs);
    for (const QString& pair : {u"ア\u3099"_qs, u"\u200D👨"_qs, u"👨\u200D"_qs, u"\u3099\u309A"_qs, u"\U0001F1F5\U0001F1EF"_qs,
                                u"\u0600١"_qs, u"\u094Dक"_qs, u"ｶﾞ"_qs, u"\r\n"_qs})
        keys.append(pair);
    for (const QString& key : keys) {
        QString pattern;
        for (const char32_t c : key.toUcs4())
            pattern += QStringLiteral("\\x{%1}").arg(quint32(c), 0, 16);
        CConvTableInMemory standard(kStandard, {{pattern, "<>"}}), h1(kH1, {{key, "<>"}});
        std::vector<QString> converted = values;
        ASSERT_EQ(CE63_ConvTableProc::RunScript(1, converted, standard.Reference()), 0);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(converted[i], Convert(h1, values[i])) << "key " << CodePoints(key) << " on " << CodePoints(values[i]);
    }
}

TEST(ConvTableProc, EqualSearchStringsResolveWhereTheBinarySearchArrivesFirst)
{
    CModelTestApp app;
    // Three rows with one search string: the sort leaves them 3, 2, 1 and the search meets the
    // middle one first. Four rows end as 3, 4, 1, 2 and the search meets the second, row 4.
    CConvTableInMemory three(kH1, {{"a", "1"}, {"a", "2"}, {"a", "3"}});
    EXPECT_EQ(Convert(three, "aa"), "22");
    CConvTableInMemory four(kH1, {{"a", "1"}, {"a", "2"}, {"a", "3"}, {"a", "4"}});
    EXPECT_EQ(Convert(four, "a"), "4");
    CConvTableInMemory two(kH1, {{"k", "first"}, {"x", "-"}, {"k", "second"}});
    EXPECT_EQ(Convert(two, "k"), "second");
}

TEST(ConvTableProc, GroupsAreOrderedByKeyLengthLongestFirst)
{
    CConvTableInMemory table(kH1, {{"a", "1"}, {"abcd", "4"}, {"ab", "2"}, {"abc", "3"}, {"b", "5"}});
    CE63_ConvTableProc_Level2 level("", table.Reference());
    level.CreateData();
    ASSERT_EQ(level.m_aData.size(), 4u);
    EXPECT_EQ(level.GetDataIndex(u"xy"), 2);
    EXPECT_EQ(level.GetDataIndex(u"xyzzy"), -1);
    level.SortData(0, 3);
    std::vector<int> lengths;
    for (auto* data : level.m_aData)
        lengths.push_back(data->GetKeyLength());
    EXPECT_EQ(lengths, (std::vector<int>{4, 3, 2, 1}));
}

TEST(ConvTableProc, TheRdbFlagAndTheFormChooseTheWay)
{
    CModelTestApp app;
    const CConvTableInMemory::Rows rows = {{"a", "b"}, {"b", "c"}};
    struct Case {
        QString form;
        short rdb;
        int level;
        QString expected; // "ab" converted
    };
    const Case cases[] = {
        {kH1, 0, 2, "bc"},
        {kRdb, 1, 2, "bc"},
        {kStandard, 1, 2, "bc"}, // RDB form wins over the form text
        {kPl, 1, 2, "bc"},
        {kStandard, 0, 1, "cc"}, // every substitution runs over the piece in turn
        {QStringLiteral("other"), 0, 1, "ab"}, // no script for this form: perl leaves $_ alone
        {kPl, 0, 3, "ba"}, // the rows below are perl code
    };
    const CConvTableInMemory::Rows code = {{"$_ = reverse $_;", ""}};
    for (const Case& c : cases) {
        CConvTableInMemory table(c.form, c.level == 3 ? code : rows, c.rdb);
        EXPECT_EQ(CE63_ConvTableProc::GetLevel(*table.Reference()), c.level) << c.form.toStdString();
        int rc = -1;
        EXPECT_EQ(Convert(table, "ab", &rc), c.expected) << c.form.toStdString();
        EXPECT_EQ(rc, 0);
    }
}

// A Perl table converts the text it is given as one value: "\r\r" in it is text like any other,
// and every carriage return the script leaves stays.
TEST(ConvTableProc, PerlTablesConvertTheWholeValueTheyAreGiven)
{
    CModelTestApp app;
    CConvTableInMemory standard(kStandard, {{"ｱ", "ア"}, {"/", "／"}, {"^(.)$", "[$1]"}});
    EXPECT_EQ(Convert(standard, "ｱｱ\r\r\r\rx\r\ra/b"), "アア\r\r\r\rx\r\ra／b");
    EXPECT_EQ(Convert(standard, "x"), "[x]");
    // Rows holding line breaks: the pattern holds the characters themselves.
    CConvTableInMemory breaks(kStandard, {{"\r\n", "<br>"}, {"\r\r", "<p>"}, {"q", "\\r"}});
    EXPECT_EQ(Convert(breaks, "a\r\nb\r\rc\r\nq"), "a<br>b<p>c<br>\r");
    CConvTableInMemory pl(kPl, {{"# a comment at the end", ""}, {"$_ = reverse $_;", ""}, {"tr/a-z/A-Z/; # upper", ""}});
    EXPECT_EQ(Convert(pl, "abc\r\r\rxy"), "YX\r\r\rCBA");
}

TEST(ConvTableProc, AFailingScriptFailsTheConversionWithPerlsMessage)
{
    CModelTestApp app;
    struct Case {
        QString form;
        CConvTableInMemory::Rows rows;
        QString inMessage;
    };
    const Case cases[] = {
        {kPl, {{"die \"broken row\\n\";", ""}}, "broken row"},
        {kPl, {{"s/(/x/;", ""}}, "bad.txt line 1"},
        {kStandard, {{"(", "x"}}, "bad.txt line 1"},
        {kPl, {{"$_ = 1;", ""}, {"__END__", ""}}, "__END__ を書くことができません（bad.txt の 2 行目）"},
    };
    for (const Case& c : cases) {
        const qsizetype before = app.Boxes().ShownTexts().size();
        CConvTableInMemory table(c.form, c.rows, 0, QStringLiteral("/tables/bad.txt"));
        int rc = 0;
        EXPECT_EQ(Convert(table, "input", &rc), "input");
        EXPECT_NE(rc, 0);
        ASSERT_EQ(app.Boxes().ShownTexts().size(), before + 1);
        const QString shown = app.Boxes().ShownTexts().back();
        EXPECT_TRUE(shown.contains("/tables/bad.txt")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(c.inMessage)) << shown.toStdString();
    }
}

// A row that fails is named as the user wrote it, whatever characters the value holds.
TEST(ConvTableProc, AFailingRowIsNamedAsWritten)
{
    CModelTestApp app;
    CConvTableInMemory table(kStandard, {{"@none(", "x"}}, 0, QStringLiteral("/tables/bad.txt"));
    for (const QString& value : {u"ab"_qs, u"葛\U000E0100"_qs, u"ア\u3099"_qs, u"👨\u200D👩"_qs}) {
        SCOPED_TRACE(CodePoints(value));
        int rc = 0;
        EXPECT_EQ(Convert(table, value, &rc), value);
        EXPECT_NE(rc, 0);
        const QString shown = app.Boxes().ShownTexts().back();
        EXPECT_TRUE(shown.contains(u"m/( <-- HERE /"_qs)) << shown.toStdString();
        EXPECT_FALSE(shown.contains(u"gcb"_qs, Qt::CaseInsensitive)) << shown.toStdString();
    }
}

// A failing table's message names the table, its line, the start of the value on one line and
// what the script wrote last, and nothing of the frame around the script.
TEST(ConvTableProc, AFailingTablesMessageNamesItsLineAndTheValue)
{
    CModelTestApp app;
    CConvTableInMemory table(kPl, {{"my $v = $_;", ""}, {"die \"no price\" if $v =~ /^x/;", ""}}, 0,
                             QStringLiteral("/tables/price.txt"));
    const QString value = QStringLiteral("x\r\n") + QString(40, u'値');
    int rc = 0;
    EXPECT_EQ(Convert(table, value, &rc), value);
    EXPECT_NE(rc, 0);
    const QString shown = app.Boxes().ShownTexts().back();
    EXPECT_TRUE(shown.contains(QStringLiteral("値：「x ") + QString(27, u'値') + QStringLiteral("…」\r\nno price at price.txt line 2.")))
        << shown.toStdString();
    for (const char* inner : {"script", "zwt", "entry point"})
        EXPECT_FALSE(shown.contains(QString::fromUtf8(inner))) << shown.toStdString();
}

// Where the system's perl fails by itself (a module the frame needs does not load), message 9819
// names the system's perl, not the table (9818); a perl whose Time::HiRes cannot be loaded runs
// the table.
TEST(ConvTableProc, AFailureOfTheSystemsPerlIsNotTheTables)
{
    CModelTestApp app;
    QTemporaryDir dir;
    const QByteArray path = qgetenv("PATH");
    CConvTableInMemory table(kPl, {{"$_ = uc $_;", ""}}, 0, QStringLiteral("/tables/upper.txt"));
    const struct {
        const char* module;
        int message; // 0: it converts
    } cases[] = {{"Time/HiRes.pm", 0}, {"strict.pm", 9819}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.module);
        const QString folder = dir.filePath(QString::fromLatin1(c.module).section(u'/', 0, 0));
        WritePerl(folder, R"(exec "$PERL" -I"$LIB" "$@")", {{QString::fromLatin1(c.module), "die \"broken here\\n\";\n"}});
        ScopedEnv env;
        env.Set("PATH", QFile::encodeName(folder) + ':' + path);
        const qsizetype before = app.Boxes().ShownTexts().size();
        int rc = 0;
        const QString converted = Convert(table, "abc", &rc);
        if (c.message == 0) {
            EXPECT_EQ(rc, 0);
            EXPECT_EQ(converted, "ABC");
            EXPECT_EQ(app.Boxes().ShownTexts().size(), before);
            continue;
        }
        EXPECT_NE(rc, 0);
        ASSERT_EQ(app.Boxes().ShownTexts().size(), before + 1);
        const QString shown = app.Boxes().ShownTexts().back();
        EXPECT_TRUE(shown.startsWith(CStringTable::Load(c.message).replace("XXXX", "/tables/upper.txt").section("YYYY", 0, 0)))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains("broken here")) << shown.toStdString();
    }
}

// A value converted on its own (the column tests) is a column of one for the frame.
TEST(ConvTableProc, OneValueIsAColumnOfOne)
{
    CModelTestApp app;
    CConvTableInMemory table(kPl, {{"$_ = \"$num:@array:$index:[$ret]\";", ""}});
    EXPECT_EQ(Convert(table, "x"), "1:x:0:[]");
}

TEST(ConvTableProc, AScriptThatLoopsIsStoppedAndFails)
{
    CModelTestApp app;
    const int saved = CE63_ConvTableProc::GetScriptTimeLimit();
    CE63_ConvTableProc::SetScriptTimeLimit(300);
    CConvTableInMemory table(kPl, {{"1 while 1;", ""}});
    int rc = 0;
    EXPECT_EQ(Convert(table, "x", &rc), "x");
    CE63_ConvTableProc::SetScriptTimeLimit(saved);
    EXPECT_NE(rc, 0);
}

TEST(ConvTableProc, AReferenceWithoutLoadedDataFailsWhicheverWayItConverts)
{
    CModelTestApp app;
    for (const QString& form : {kStandard, kH1, kPl}) {
        CConvTableInMemory table(form, {{"a", "b"}});
        table.m_reference.DetachTable();
        int rc = 0;
        EXPECT_EQ(Convert(table, "a", &rc), "a");
        EXPECT_NE(rc, 0) << form.toStdString();
    }
}

// A cancel ends a running script table at once as a cancel: no message, the input unchanged, no
// process left. Where the caller shows no progress window (the column tests), one opens while
// the script runs, and it is closed again.
TEST(ConvTableProc, ACancelWhileAScriptRunsEndsItAtOnceAsACancel)
{
    for (bool callersWindow : {true, false}) {
        SCOPED_TRACE(callersWindow ? "the caller's window" : "a window of its own");
        CModelTestApp app;
        auto owned = std::make_unique<CCancelOnceStarted>();
        CCancelOnceStarted& services = *owned;
        app.SetServices(std::move(owned));
        if (callersWindow)
            app.ShowProgress(QStringLiteral("一括実行"), QStringLiteral("一括処理を実行しています..."), 0, 5, 1);
        const int saved = CE63_ConvTableProc::GetScriptTimeLimit();
        CE63_ConvTableProc::SetScriptTimeLimit(60000);
        CConvTableInMemory table(kPl, {{services.LoopingLine(), ""}});
        QElapsedTimer clock;
        clock.start();
        int rc = 0;
        EXPECT_EQ(Convert(table, "x", &rc), "x");
        CE63_ConvTableProc::SetScriptTimeLimit(saved);
        EXPECT_EQ(rc, CE63_ConvTableProc::kCancelled);
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(services.ShownTexts().isEmpty());
        EXPECT_EQ(services.Windows(), 1);
        EXPECT_EQ(app.GetProgress() != nullptr, callersWindow); // the caller's window stays, cancelled
        EXPECT_EQ(app.IsProgressCancelled(), callersWindow);
        ASSERT_GT(services.ScriptProcess(), 0);
        EXPECT_TRUE(ProcessBecomesGone(services.ScriptProcess()));
    }
}
