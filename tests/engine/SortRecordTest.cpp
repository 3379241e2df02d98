#include "engine/E62_SelectRecord.h"
#include "engine/E63_SortFieldData.h"
#include "engine/E63_SortRecord.h"
#include "model/M030100_ConvTable.h"
#include "model/M03_SortKeys.h"
#include "tests/engine/CheckIfTestSupport.h"
#include "tests/engine/ScriptCancel.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <QDir>
#include <array>

namespace {

CM010101_RecordList Reversed(const CM010101_RecordList& records)
{
    CM010101_RecordList reversed;
    for (std::size_t i = records.size(); i > 0; --i)
        reversed.push_back(records[i - 1]);
    return reversed;
}

const QString kH1 = QStringLiteral("h1形式");

// Records of two columns "v" and "w" in input files of the test document, sorted by keys of its
// style sheet.
class SortRecordTest : public ::testing::Test {
protected:
    SortRecordTest() : m_doc({QStringLiteral("v"), QStringLiteral("w")}) {}

    CM0301_Field& AddKey(const QString& column, short order)
    {
        CM03_SortKeys& keys = *m_doc.m_pDoc->m_pSortKeys;
        keys.m_aField.push_back(std::make_unique<CM0301_Field>(&keys));
        CM0301_Field& key = *keys.m_aField.back();
        key.m_nNum = keys.GetCount();
        key.m_strName = column;
        key.m_nOrder = order;
        return key;
    }
    // A conversion table of the key, in memory, with these rows.
    void AddTable(CM0301_Field& key, const std::vector<std::pair<QString, QString>>& rows, const QString& form = kH1)
    {
        key.m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(&key));
        CM030101_ConversionTable& reference = *key.m_aConversionTable.back();
        reference.m_strFName = QStringLiteral("/tables/sort%1.txt").arg(m_tables.size());
        reference.m_strForm = form;
        auto table = std::make_unique<CM030100_ConvTable>(reference, true);
        for (const auto& [search, replace] : rows)
            table->m_aRecords.push_back(std::make_unique<CM030100_ConvTableRecord>(table.get(), search, replace));
        table->m_strScript = CM030100_ConvTable::BuildScriptText(form, table->m_aRecords);
        reference.m_pTable = table.get();
        m_tables.push_back(std::move(table));
    }
    // The "v" values of the records in order, joined by "|".
    static QString Values(const CM010101_RecordList& records)
    {
        QStringList out;
        for (const CM010101_OrgDBRecord record : records)
            out << record.GetValue(0);
        return out.join(u'|');
    }
    QString Sorted()
    {
        CE63_SortRecord sort(m_doc.AllRecords());
        EXPECT_EQ(sort.ExecProc(), 0);
        EXPECT_EQ(sort.m_aSortRecords.size(), sort.m_aRecords.size());
        return Values(sort.m_aSortRecords);
    }
    static std::vector<QStringList> Rows(std::initializer_list<std::pair<const char16_t*, const char16_t*>> rows)
    {
        std::vector<QStringList> out;
        for (const auto& [v, w] : rows)
            out.push_back({QString::fromUtf16(v), QString::fromUtf16(w)});
        return out;
    }

    CConditionTestDocument m_doc;
    std::vector<std::unique_ptr<CM030100_ConvTable>> m_tables;
};

TEST_F(SortRecordTest, AscendingAndDescendingByCodeUnits)
{
    // U+20BB7 is the surrogate pair D842 DFB7, below U+FF71 in code-unit order.
    m_doc.AddFile(Rows({{u"b", u""}, {u"a", u""}, {u"ab", u""}, {u"ｱ", u""}, {u"𠮷", u""}, {u"B", u""}}));
    CM0301_Field& key = AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    EXPECT_EQ(Sorted(), QString::fromUtf16(u"B|a|ab|b|𠮷|ｱ"));
    key.m_nOrder = CM0301_Field::kDescending;
    EXPECT_EQ(Sorted(), QString::fromUtf16(u"ｱ|𠮷|b|ab|a|B"));
}

// Canonically equal values (ガラスペン composed, and with カ and U+3099 as text from macOS has it)
// sort as one category, in record order, in both directions, by key texts and by ranks alike; the
// sort values, which an intermediate file prints, stay as read.
TEST_F(SortRecordTest, ComposedAndDecomposedValuesSortAsOne)
{
    const QString composed = u"ガラスペン"_qs, decomposed = u"カ\u3099ラスヘ\u309Aン"_qs;
    m_doc.AddFile({{composed, u"1"_qs}, {u"カッター"_qs, u"2"_qs}, {decomposed, u"3"_qs}, {composed, u"4"_qs},
                   {u"えんぴつ"_qs, u"5"_qs}, {decomposed, u"6"_qs}});
    CM0301_Field& key = AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    const auto order = [&](bool keyTable) {
        CE63_SortRecord sort(m_doc.AllRecords());
        sort.m_bKeyTable = keyTable;
        EXPECT_EQ(sort.ExecProc(), 0);
        EXPECT_EQ(sort.m_aKeyTable.empty(), !keyTable); // the ranks were used without the key table
        QStringList numbers;
        for (const CM010101_OrgDBRecord record : sort.m_aSortRecords)
            numbers << record.GetValue(1);
        if (keyTable) {
            EXPECT_EQ(sort.m_aSortFieldData[0]->m_aSortValue.count(decomposed), 2); // records 3 and 6, as read
        }
        return numbers.join(u' ');
    };
    EXPECT_EQ(order(true), QStringLiteral("5 2 1 3 4 6"));
    EXPECT_EQ(order(false), QStringLiteral("5 2 1 3 4 6"));
    key.m_nOrder = CM0301_Field::kDescending;
    EXPECT_EQ(order(true), QStringLiteral("1 3 4 6 2 5"));
    EXPECT_EQ(order(false), QStringLiteral("1 3 4 6 2 5"));
}

// A sort table sees the values composed and matches whole characters: ガラスペン composed and
// decomposed get one key (カ is not found in the decomposed ガ), and 神 U+FA19 is neither 神 in the
// table nor in the keys.
TEST_F(SortRecordTest, ASortTableSeesValuesComposedAndACompatibilityIdeographApart)
{
    const QString composed = u"ガラスペン"_qs, decomposed = u"カ\u3099ラスヘ\u309Aン"_qs;
    m_doc.AddFile({{composed, u"1"_qs}, {u"カッター"_qs, u"2"_qs}, {decomposed, u"3"_qs}, {u"コンパス"_qs, u"4"_qs},
                   {composed, u"5"_qs}, {u"神具"_qs, u"6"_qs}, {u"\uFA19具"_qs, u"7"_qs}});
    CM0301_Field& key = AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    AddTable(key, {{u"カ"_qs, u"2"_qs}, {u"ガ"_qs, u"4"_qs}, {u"神"_qs, u"9"_qs}});
    for (const bool keyTable : {true, false}) {
        CE63_SortRecord sort(m_doc.AllRecords());
        sort.m_bKeyTable = keyTable;
        ASSERT_EQ(sort.ExecProc(), 0);
        QStringList numbers;
        for (const CM010101_OrgDBRecord record : sort.m_aSortRecords)
            numbers << record.GetValue(1);
        EXPECT_EQ(numbers.join(u' '), QStringLiteral("2 1 3 5 6 4 7")) << keyTable;
    }
}

TEST_F(SortRecordTest, TwoKeysThenInputFileAndRecordNumber)
{
    m_doc.AddFile(Rows({{u"1", u"x"}, {u"2", u"y"}, {u"3", u"x"}}));
    m_doc.AddFile(Rows({{u"4", u"y"}, {u"5", u"x"}, {u"6", u"x"}}));
    AddKey(QStringLiteral("w"), CM0301_Field::kDescending);
    AddKey(QStringLiteral("nope"), CM0301_Field::kDescending); // no such column: only its terminator
    AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    // The records come in reverse; equal keys keep file and record order whatever the direction.
    const CM010101_RecordList records = Reversed(m_doc.AllRecords());
    CE63_SortRecord sort(records);
    ASSERT_EQ(sort.ExecProc(), 0);
    EXPECT_EQ(Values(sort.m_aSortRecords), QStringLiteral("2|4|1|3|5|6"));

    m_doc.m_pDoc->m_pSortKeys->m_aField.erase(m_doc.m_pDoc->m_pSortKeys->m_aField.begin() + 2);
    CE63_SortRecord ties(records);
    ASSERT_EQ(ties.ExecProc(), 0);
    EXPECT_EQ(Values(ties.m_aSortRecords), QStringLiteral("2|4|1|3|5|6"));
    // The key table and the per-key values follow the sorted order.
    ASSERT_EQ(ties.m_aKeyTable.size(), 6u);
    EXPECT_EQ(ties.m_aKeyTable[0].index, QStringLiteral("4")); // "2" is the fifth of the reversed list
    EXPECT_EQ(ties.m_aKeyTable[0].key, QString(QChar(0xFFFF - u'y')) + QChar(0xFFFF) + QChar(0xFFFF) + QStringLiteral("00100000002"));
    EXPECT_EQ(ties.m_aSortFieldData[0]->GetSortValue(0), QStringLiteral("y"));
    EXPECT_EQ(ties.m_aSortFieldData[1]->GetSortValue(0), QString());
}

TEST_F(SortRecordTest, NoKeysOrNoRecords)
{
    m_doc.AddFile(Rows({{u"b", u""}, {u"a", u""}}));
    EXPECT_EQ(Sorted(), QStringLiteral("b|a"));
    AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    CE63_SortRecord empty(CE63_SortRecord::RecordList{});
    EXPECT_EQ(empty.ExecProc(), 0);
    EXPECT_TRUE(empty.m_aSortRecords.empty());
    EXPECT_TRUE(empty.m_aSortFieldData.empty());
}

TEST_F(SortRecordTest, CarriageReturnsInValues)
{
    m_doc.AddFile(Rows({{u"a\rc", u""}, {u"ab", u""}, {u"x\r\ny", u""}, {u"x\r", u""}}));
    AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    CE63_SortRecord sort(m_doc.AllRecords());
    ASSERT_EQ(sort.ExecProc(), 0);
    EXPECT_EQ(Values(sort.m_aSortRecords), QString::fromUtf16(u"ab|a\rc|x\r|x\r\ny"));
    EXPECT_EQ(sort.m_aSortFieldData[0]->GetSortValue(1), QStringLiteral("ac"));
    EXPECT_EQ(sort.m_aSortFieldData[0]->GetSortValue(3), QStringLiteral("x\r\ny"));
}

TEST_F(SortRecordTest, ConversionTablesChangeOnlyTheComparedText)
{
    m_doc.AddFile(Rows({{u"田", u"1"}, {u"山", u"2"}, {u"一", u"3"}, {u"田", u"4"}}));
    CM0301_Field& key = AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    AddTable(key, {{QStringLiteral("一"), QStringLiteral("01")}, {QStringLiteral("山"), QStringLiteral("03")},
                   {QStringLiteral("田"), QStringLiteral("05")}});
    AddTable(key, {{QStringLiteral("0"), QStringLiteral("")}}); // the output of one table feeds the next
    AddKey(QStringLiteral("w"), CM0301_Field::kDescending);
    CE63_SortRecord sort(m_doc.AllRecords());
    ASSERT_EQ(sort.ExecProc(), 0);
    EXPECT_EQ(Values(sort.m_aSortRecords), QString::fromUtf16(u"一|山|田|田"));
    EXPECT_EQ(sort.m_aSortRecords[2].GetValue(1), QStringLiteral("4"));
    EXPECT_EQ(sort.m_aSortFieldData[0]->GetSortValue(0), QStringLiteral("1"));
    EXPECT_EQ(sort.m_aSortFieldData[0]->GetSortValue(3), QStringLiteral("5"));
}

// Lookup tables convert one distinct value at a time when no carriage return is involved; a row
// holding one (that matches nothing here) sends the column through the joined conversion. Both
// give every record the same sort value.
TEST_F(SortRecordTest, DistinctValueConversionAgreesWithTheJoinedOne)
{
    m_doc.AddFile(Rows({{u"田山", u""}, {u"山", u""}, {u"一田", u""}, {u"田山", u""}, {u"", u""}, {u"山一", u""}}));
    const std::vector<std::pair<QString, QString>> rows = {
        {QStringLiteral("田山"), QStringLiteral("9")}, {QStringLiteral("田"), QStringLiteral("5")},
        {QStringLiteral("山"), QStringLiteral("3")}, {QStringLiteral("一"), QStringLiteral("1")}};
    QStringList results[2];
    for (int joined = 0; joined < 2; ++joined) {
        m_doc.m_pDoc->m_pSortKeys->m_aField.clear();
        CM0301_Field& key = AddKey(QStringLiteral("v"), CM0301_Field::kDescending);
        auto withCR = rows;
        if (joined == 1)
            withCR.push_back({QStringLiteral("\r\r\r"), QStringLiteral("x")});
        AddTable(key, withCR);
        CE63_SortRecord sort(m_doc.AllRecords());
        ASSERT_EQ(sort.ExecProc(), 0);
        for (int i = 0; i < 6; ++i)
            results[joined] << sort.m_aSortFieldData[0]->GetSortValue(i);
        results[joined] << Values(sort.m_aSortRecords);
    }
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0].mid(0, 6), (QStringList{"9", "9", "31", "3", "15", ""})); // in sorted order
}

TEST_F(SortRecordTest, ATableFileReadFromDiskRunsItsScriptOnce)
{
    const QString folder = m_doc.m_app.Folder() + QStringLiteral("tables/");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QDir().mkpath(m_doc.m_app.Folder() + QStringLiteral("usr/work"))); // working copies of tables
    const QString path = folder + QStringLiteral("reading.txt");
    ASSERT_TRUE(WriteAllBytes(path, QStringLiteral("#タイトル：読み\n#logic=\"zz\"\n東京\tとうきょう\n大阪\tおおさか\n").toUtf8()));
    m_doc.AddFile(Rows({{u"東京", u"1"}, {u"京都", u"2"}, {u"大阪", u"3"}, {u"東京", u"4"}}));
    CM0301_Field& key = AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    key.m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(&key, path, 0));
    ASSERT_EQ(key.LoadTables(), 0) << m_doc.m_app.Boxes().ShownTexts().join(u'|').toStdString();
    CE63_SortRecord sort(m_doc.AllRecords());
    ASSERT_EQ(sort.ExecProc(), 0);
    // Readings in kana come before the kanji that no row converts.
    EXPECT_EQ(Values(sort.m_aSortRecords), QString::fromUtf16(u"大阪|東京|東京|京都"));
    EXPECT_EQ(sort.m_aSortFieldData[0]->GetSortValue(1), QStringLiteral("とうきょう"));
}

TEST_F(SortRecordTest, ATableThatEatsTheSeparatorsNeverMovesAValue)
{
    m_doc.AddFile(Rows({{u"c", u""}, {u"a\r\rz", u""}, {u"b", u""}}));
    CM0301_Field& key = AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    AddTable(key, {{QStringLiteral("\r"), QString()}});
    CE63_SortRecord sort(m_doc.AllRecords());
    ASSERT_EQ(sort.ExecProc(), 0);
    EXPECT_EQ(Values(sort.m_aSortRecords), QString::fromUtf16(u"a\r\rz|b|c"));
    EXPECT_EQ(sort.m_aSortFieldData[0]->GetSortValue(0), QStringLiteral("az"));

    // The same without the value holding "\r\r": the joined text no longer splits into three
    // ("acb" would be the first record's only value), so each value is converted on its own.
    m_doc.m_pDoc->m_pFileProcess->m_pOrgDB->m_aOrder.clear();
    m_doc.AddFile(Rows({{u"a", u""}, {u"c", u""}, {u"b", u""}}));
    CE63_SortRecord second(m_doc.AllRecords());
    ASSERT_EQ(second.ExecProc(), 0);
    EXPECT_EQ(Values(second.m_aSortRecords), QStringLiteral("a|b|c"));
}

// A key's script table gives each record the sort value it returned for that record's value,
// carriage returns included, whatever the values hold: the order is that of those results.
TEST_F(SortRecordTest, AScriptTablesResultsAreTheSortValuesCarriageReturnsIncluded)
{
    m_doc.AddFile(Rows({{u"b\nx", u""}, {u"a\r\rz", u""}, {u"a\rb", u""}, {u"a\n", u""}, {u"c", u""}}));
    AddTable(AddKey(QStringLiteral("v"), CM0301_Field::kAscending), {{QStringLiteral("s/\\n/\\r/g; $_ .= \"\\r\";"), QString()}},
             QStringLiteral("pl形式"));
    CE63_SortRecord sort(m_doc.AllRecords());
    ASSERT_EQ(sort.ExecProc(), 0);
    EXPECT_EQ(Values(sort.m_aSortRecords), QString::fromUtf16(u"a\n|a\r\rz|a\rb|b\nx|c"));
    const QStringList expected = {"a\r\r", "a\r\rz\r", "a\rb\r", "b\rx\r", "c\r"}; // in sorted order
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(sort.m_aSortFieldData[0]->GetSortValue(i), expected[i]) << i;
}

// A key's script table sees the frame's column: the records' values in record order and their
// number.
TEST_F(SortRecordTest, AKeysScriptTableSeesTheColumn)
{
    m_doc.AddFile(Rows({{u"a", u""}, {u"c", u""}, {u"b", u""}}));
    AddTable(AddKey(QStringLiteral("v"), CM0301_Field::kAscending), {{QStringLiteral("$_ = sprintf('%03d', $num - $index);"), QString()}},
             QStringLiteral("pl形式"));
    EXPECT_EQ(Sorted(), QStringLiteral("b|c|a"));
}

TEST_F(SortRecordTest, FromARowSelectionWithItsNumbers)
{
    m_doc.AddFile(Rows({{u"x", u"1"}, {u"x", u"2"}}));
    m_doc.AddFile(Rows({{u"x", u"3"}}));
    AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    CM010101_RecordList records = m_doc.AllRecords();
    CE62_SelectRecord select(records);
    select.ExecProc();
    // Numbers of the record list itself would be wrong here: the selection's count.
    const_cast<CM010101_Order*>(records[0].GetOwner())->m_nNum = 1000;
    CE63_SortRecord sort(&select);
    ASSERT_EQ(sort.ExecProc(), 0);
    EXPECT_EQ(sort.m_aRecords.size(), 3u);
    ASSERT_EQ(sort.m_aSortRecords.size(), 3u);
    EXPECT_EQ(sort.m_aSortRecords[0].GetValue(1), QStringLiteral("1"));
    EXPECT_EQ(sort.m_aSortRecords[2].GetValue(1), QStringLiteral("3"));
    EXPECT_TRUE(sort.m_aKeyTable[2].key.endsWith(QStringLiteral("00200000001")));

    // From a list: each record's file number and row number; four digits widen the field.
    CE63_SortRecord list(records);
    ASSERT_EQ(list.ExecProc(), 0);
    EXPECT_EQ(list.m_aKeyTable[0].index, QStringLiteral("2"));
    EXPECT_TRUE(list.m_aKeyTable[2].key.endsWith(QStringLiteral("100000000002")));
}

// Without intermediate files the sort compares values and numbers directly wherever that gives the
// key texts' order; every case must come out as the key texts order it.
TEST_F(SortRecordTest, ValueComparisonAgreesWithTheKeyTexts)
{
    using namespace std::string_literals;
    using Order = CM0301_Field;
    using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;
    struct Key {
        const char* column;
        short order;
        bool table;
    };
    const struct {
        const char* name;
        Pairs first, second; // the rows of two input files
        std::vector<Key> keys;
        bool byValues; // whether the values can be compared directly
        std::array<int, 2> fileNumbers = {1, 2};
    } cases[] = {
        {"prefixes and ties, ascending", {{u"ab", u"2"}, {u"a", u"1"}, {u"ab", u"1"}, {u"", u"1"}}, {{u"a", u"1"}, {u"ab", u"2"}},
         {{"v", Order::kAscending, false}, {"w", Order::kAscending, false}}, true},
        {"prefixes and ties, descending", {{u"ab", u"2"}, {u"a", u"1"}, {u"ab", u"1"}, {u"", u"1"}}, {{u"a", u"1"}, {u"abc", u"2"}},
         {{"v", Order::kDescending, false}, {"w", Order::kDescending, false}}, true},
        {"mixed directions, a missing column", {{u"x", u"b"}, {u"x", u"a"}, {u"y", u"a"}}, {{u"x", u"b"}, {u"y", u"ba"}},
         {{"w", Order::kDescending, false}, {"nope", Order::kAscending, false}, {"v", Order::kAscending, false}}, true},
        {"surrogates and high units", {{u"𠮷", u""}, {u"ｱ", u""}, {u"\uFFFF", u""}, {u"\uFFFEz", u""}}, {{u"\uFFFF\uFFFF", u""}},
         {{"v", Order::kDescending, false}}, true},
        {"a conversion table", {{u"田", u"1"}, {u"山", u"2"}, {u"一", u"3"}}, {{u"田", u"0"}},
         {{"v", Order::kAscending, true}, {"w", Order::kDescending, false}}, true},
        {"numbers at their widths", {{u"a", u""}, {u"a", u""}}, {{u"a", u""}},
         {{"v", Order::kAscending, false}}, true, {998, 999}},
        {"low characters", {{u"a\u0001b", u""}, {u"a", u""}, {u"a\u0002", u""}, {u"a\u0001", u""}}, {{u"a\0"s, u""}},
         {{"v", Order::kAscending, false}}, false},
        {"low characters, descending", {{u"a\u0001b", u""}, {u"a", u""}, {u"a\u0002", u""}}, {{u"a\0"s, u""}, {u"", u""}},
         {{"v", Order::kDescending, false}}, false},
        {"carriage returns", {{u"x\r", u""}, {u"x", u""}, {u"x\r\ny", u""}, {u"x\ra", u""}}, {{u"xa", u""}},
         {{"v", Order::kAscending, false}}, false},
        {"a file number beyond its width", {{u"a", u""}, {u"a", u""}}, {{u"a", u""}},
         {{"v", Order::kAscending, false}}, false, {999, 1000}},
    };
    auto rows = [](const Pairs& pairs) {
        std::vector<QStringList> out;
        for (const auto& [v, w] : pairs)
            out.push_back({QString::fromStdU16String(v), QString::fromStdU16String(w)});
        return out;
    };
    for (const auto& c : cases) {
        m_doc.m_pDoc->m_pFileProcess->m_pOrgDB->m_aOrder.clear();
        m_doc.m_pDoc->m_pSortKeys->m_aField.clear();
        m_tables.clear();
        m_doc.AddFile(rows(c.first)).m_nNum = c.fileNumbers[0];
        m_doc.AddFile(rows(c.second)).m_nNum = c.fileNumbers[1];
        for (const Key& k : c.keys) {
            CM0301_Field& key = AddKey(QString::fromLatin1(k.column), k.order);
            if (k.table)
                AddTable(key, {{QStringLiteral("一"), QStringLiteral("01")}, {QStringLiteral("山"), QStringLiteral("03")},
                               {QStringLiteral("田"), QStringLiteral("01")}});
        }
        // The records in reverse, the first listed twice: equal in everything, they keep list order.
        CM010101_RecordList records = Reversed(m_doc.AllRecords());
        records.push_back(records.front());

        CE63_SortRecord byText(records);
        ASSERT_EQ(byText.ExecProc(), 0) << c.name;
        ASSERT_EQ(byText.m_aKeyTable.size(), records.size()) << c.name;
        CE63_SortRecord byValue(records);
        byValue.m_bKeyTable = false;
        ASSERT_EQ(byValue.ExecProc(), 0) << c.name;
        EXPECT_EQ(byValue.m_aKeyTable.empty(), c.byValues) << c.name;
        EXPECT_EQ(byValue.m_aSortRecords, byText.m_aSortRecords) << c.name;
    }
}

// Enough records for the keys to be ranked side by side and sorted in parts that are merged: the
// order is still that of the key texts.
TEST_F(SortRecordTest, ManyRecordsSortInPartsAsTheKeyTextsDo)
{
    std::vector<QStringList> rows;
    quint32 seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 8) % 1000; };
    for (int i = 0; i < 70000; ++i)
        rows.push_back({QStringLiteral("v%1").arg(next() % 300), QString::number(next())});
    m_doc.AddFile(rows);
    AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    AddKey(QStringLiteral("w"), CM0301_Field::kDescending);
    CE63_SortRecord byText(m_doc.AllRecords());
    ASSERT_EQ(byText.ExecProc(), 0);
    CE63_SortRecord byValue(m_doc.AllRecords());
    byValue.m_bKeyTable = false;
    ASSERT_EQ(byValue.ExecProc(), 0);
    EXPECT_TRUE(byValue.m_aKeyTable.empty()); // the ranks were used
    EXPECT_EQ(byValue.m_aSortRecords, byText.m_aSortRecords);
}

TEST_F(SortRecordTest, CancelLeavesTheSortedListIncomplete)
{
    m_doc.AddFile(Rows({{u"b", u""}, {u"a", u""}, {u"c", u""}}));
    AddKey(QStringLiteral("v"), CM0301_Field::kAscending);
    m_doc.m_app.Boxes().CancelProgressAtPump(3);
    m_doc.m_app.ShowProgress(QStringLiteral("一括実行"), QString(), 0, 5, 1);
    CE63_SortRecord sort(m_doc.AllRecords());
    EXPECT_EQ(sort.ExecProc(), 0);
    EXPECT_TRUE(sort.m_bCancelled);
    EXPECT_TRUE(sort.m_aSortRecords.empty());
    EXPECT_TRUE(m_doc.m_app.CloseProgress());
}

// A cancel while a key's script table runs ends the sort at once as a cancel, without a message.
TEST_F(SortRecordTest, ACancelWhileAKeysScriptTableRunsEndsTheSortAsACancel)
{
    auto owned = std::make_unique<CCancelOnceStarted>();
    CCancelOnceStarted& services = *owned;
    m_doc.m_app.SetServices(std::move(owned));
    m_doc.AddFile(Rows({{u"b", u""}, {u"a", u""}, {u"c", u""}}));
    AddTable(AddKey(QStringLiteral("v"), CM0301_Field::kAscending), {{services.LoopingLine(), QString()}},
             QStringLiteral("pl形式"));
    m_doc.m_app.ShowProgress(QStringLiteral("一括実行"), QString(), 0, 5, 1);
    CE63_SortRecord sort(m_doc.AllRecords());
    EXPECT_EQ(sort.ExecProc(), 0);
    EXPECT_TRUE(sort.m_bCancelled);
    EXPECT_TRUE(sort.m_aSortRecords.empty());
    EXPECT_TRUE(services.ShownTexts().isEmpty());
    EXPECT_TRUE(m_doc.m_app.CloseProgress());
    ASSERT_GT(services.ScriptProcess(), 0);
    EXPECT_TRUE(ProcessBecomesGone(services.ScriptProcess()));
}

} // namespace
