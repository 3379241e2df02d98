#include "engine/E60_Execution.h"
#include "engine/E62_SelectRecord.h"
#include "engine/E64_NewDataColumns.h"
#include "engine/E64_NewDataRecord.h"
#include "engine/E65_CheckIf.h"
#include "engine/E65_StyleProc.h"
#include "model/M0201_Field.h"
#include "model/M02_RecordSelection.h"
#include "model/M0402_NewField.h"
#include "model/M0701_If.h"
#include "tests/engine/CheckIfTestSupport.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <ostream>

// Failure messages name the texts of a case.
static std::ostream& operator<<(std::ostream& os, const QString& text)
{
    return os << text.toStdString();
}

#include <cmath>

namespace {

TEST(CheckIfTest, CompareString)
{
    struct Case {
        const char16_t* op;
        const char16_t* subject;
        const char16_t* operand;
        bool expected;
    };
    const Case cases[] = {
        {u"を含む", u"abc", u"b", true},        {u"を含む", u"abc", u"", true},       {u"を含む", u"abc", u"B", false},
        {u"を含まない", u"abc", u"d", true},    {u"を含まない", u"abc", u"", false},
        {u"と等しい", u"abc", u"abc", true},    {u"と等しい", u"abc", u"ABC", false},
        {u"と異なる", u"abc", u"abd", true},    {u"と異なる", u"", u"", false},
        {u"で始まる", u"abc", u"ab", true},     {u"で始まる", u"abc", u"", true},
        {u"で始まる", u"ab", u"abc", false},    {u"で始まる", u"", u"", true},
        {u"で始まらない", u"abc", u"b", true},  {u"で始まらない", u"abc", u"", false},
        {u"で終わる", u"abc", u"bc", true},     {u"で終わる", u"bc", u"abc", false},
        {u"で終わらない", u"abc", u"b", true},  {u"で終わらない", u"abc", u"c", false},
        {u"より大きい", u"b", u"a", false}, // a numeric operator on texts
    };
    for (const Case& c : cases)
        EXPECT_EQ(CE65_CheckIf::CompareString(QString::fromUtf16(c.op), QString::fromUtf16(c.subject),
                                              QString::fromUtf16(c.operand)),
                  c.expected)
            << QString::fromUtf16(c.op) << " " << QString::fromUtf16(c.subject) << " " << QString::fromUtf16(c.operand);
}

// Contains, starts and ends with match only whole characters of the value, as sets and marks do:
// never half of a flag, a base without its selector or voiced mark, nor a mark alone.
TEST(CheckIfTest, TextConditionsMatchWholeCharacters)
{
    const QString hearts = u"❤🇯🇵🇺🇸"_qs;
    const QString gas = u"ｶﾞｽ代"_qs;
    const QString katsushika = u"東葛\U000E0100飾区"_qs;
    const QString gara = u"か\u3099ら"_qs; // が decomposed
    const struct {
        QString subject;
        const char16_t* op;
        QString operand;
        bool expected;
    } cases[] = {
        {hearts, u"を含む", u"🇵🇺"_qs, false},       {hearts, u"を含む", u"🇯🇵"_qs, true},
        {hearts, u"を含まない", u"🇵🇺"_qs, true},    {hearts, u"を含まない", u"🇺🇸"_qs, false},
        {hearts, u"で始まる", u"❤🇯"_qs, false},      {hearts, u"で始まる", u"❤🇯🇵"_qs, true},
        {hearts, u"で始まらない", u"❤🇯"_qs, true},   {hearts, u"で始まらない", u"❤"_qs, false},
        {hearts, u"で終わる", u"🇸"_qs, false},       {hearts, u"で終わる", u"🇺🇸"_qs, true},
        {hearts, u"で終わらない", u"🇵🇺🇸"_qs, true}, {hearts, u"で終わらない", u"🇯🇵🇺🇸"_qs, false},
        // ﾞ and ﾟ are characters of their own, as the half-width kana hold them.
        {gas, u"で始まる", u"ｶ"_qs, true},            {gas, u"で始まる", u"ｶﾞ"_qs, true},
        {gas, u"で始まらない", u"ｶ"_qs, false},       {gas, u"を含む", u"ﾞ"_qs, true},
        {gas, u"を含む", u"ﾞｽ"_qs, true},             {gas, u"を含む", u"ｽ代"_qs, true},
        {gas, u"で終わる", u"ﾞｽ代"_qs, true},         {gas, u"を含まない", u"ﾟ"_qs, true},
        {katsushika, u"を含む", u"葛"_qs, false},     {katsushika, u"を含む", u"葛\U000E0100"_qs, true},
        {katsushika, u"を含まない", u"葛"_qs, true},  {katsushika, u"で始まる", u"東葛"_qs, false},
        {katsushika, u"で始まる", u"東葛\U000E0100"_qs, true},
        {katsushika, u"で終わる", u"\U000E0100飾区"_qs, false},
        {gara, u"で始まる", u"か"_qs, false},         {gara, u"で始まる", u"か\u3099"_qs, true},
        {gara, u"を含む", u"\u3099"_qs, false},       {gara, u"で終わる", u"\u3099ら"_qs, false},
        {gara, u"で終わる", u"ら"_qs, true},          {gara, u"と等しい", gara, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CE65_CheckIf::CompareString(QString::fromUtf16(c.op), c.subject, c.operand), c.expected)
            << c.subject << " " << QString::fromUtf16(c.op) << " " << c.operand;
}

// Texts that print alike compare alike: a condition takes both texts as if composed (NFC), so が and
// か with U+3099 (as text from macOS has it), ペ and ヘ with U+309A, and marks in either order are
// one text, as the operand and as the value. A part still matches only whole characters of the
// composed value: ヘ is neither in ペ nor in ヘ with its mark, カ does not start ガ.
TEST(CheckIfTest, ComposedAndDecomposedTextsCompareAlike)
{
    const QString composed = u"ガラスペン"_qs, decomposed = u"カ\u3099ラスヘ\u309Aン"_qs;
    const struct {
        const char16_t* op;
        QString operand;
        bool expected; // for both forms of the value
    } cases[] = {
        {u"と等しい", composed, true},          {u"と等しい", decomposed, true},
        {u"と異なる", composed, false},         {u"と異なる", decomposed, false},
        {u"を含む", u"ペン"_qs, true},          {u"を含む", u"ヘ\u309Aン"_qs, true},
        {u"を含む", u"スヘ"_qs, false},         {u"を含まない", u"ヘ"_qs, true},
        {u"を含む", u"\u309A"_qs, false},      {u"を含む", u"ラスペ"_qs, true},
        {u"で始まる", u"ガ"_qs, true},          {u"で始まる", u"カ\u3099ラ"_qs, true},
        {u"で始まる", u"カ"_qs, false},         {u"で始まらない", u"カ"_qs, true},
        {u"で終わる", u"ペン"_qs, true},        {u"で終わる", u"ヘ\u309Aン"_qs, true},
        {u"で終わらない", u"\u309Aン"_qs, true},
    };
    for (const auto& c : cases)
        for (const QString& subject : {composed, decomposed})
            EXPECT_EQ(CE65_CheckIf::CompareString(QString::fromUtf16(c.op), subject, c.operand), c.expected)
                << subject.toUcs4().size() << " code points " << QString::fromUtf16(c.op) << " " << c.operand;
    // Marks in either order are one text; a mark that composes with nothing stays a character's own.
    EXPECT_TRUE(CE65_CheckIf::CompareString(u"と等しい"_qs, u"a\u0323\u0302"_qs, u"a\u0302\u0323"_qs));
    EXPECT_TRUE(CE65_CheckIf::CompareString(u"と等しい"_qs, u"\u1EAD"_qs, u"a\u0302\u0323"_qs));
    EXPECT_FALSE(CE65_CheckIf::CompareString(u"を含む"_qs, u"ｶ\u3099ｽ"_qs, u"ｶ"_qs));
    EXPECT_FALSE(CE65_CheckIf::CompareString(u"で始まる"_qs, u"e\u0301t\u00E9"_qs, u"e"_qs));
    EXPECT_TRUE(CE65_CheckIf::CompareString(u"で終わる"_qs, u"e\u0301t\u00E9"_qs, u"te\u0301"_qs));
}

TEST(CheckIfTest, CompareNumber)
{
    struct Case {
        const char16_t* op;
        double a, b;
        bool expected;
    };
    const Case cases[] = {
        {u"と等しい", 1, 1, true},    {u"と等しい", 1, 2, false},  {u"と異なる", 1, 2, true},   {u"と異なる", 2, 2, false},
        {u"より大きい", 2, 1, true},  {u"より大きい", 1, 1, false}, {u"より小さい", 1, 2, true}, {u"より小さい", 2, 2, false},
        {u"以上", 2, 2, true},        {u"以上", 1, 2, false},      {u"以下", 2, 2, true},       {u"以下", 3, 2, false},
        {u"を含む", 1, 1, false},     {u"", 1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CE65_CheckIf::CompareNumber(QString::fromUtf16(c.op), c.a, c.b), c.expected)
            << QString::fromUtf16(c.op) << " " << c.a << " " << c.b;
}

TEST(CheckIfTest, StringToNumberReadsTheLeadingDecimalNumber)
{
    struct Case {
        const char16_t* text;
        double expected;
    };
    const Case cases[] = {
        {u"12", 12},        {u"12abc", 12},   {u"1.0", 1},         {u"", 0},          {u"abc", 0},
        {u"１２", 0},       {u" \t-3.5e2x", -350}, {u"+.5", 0.5},  {u"5.", 5},        {u".", 0},
        {u"-", 0},          {u"1e", 1},       {u"1e+", 1},         {u"2E-1", 0.2},    {u"0x1A", 0},
        {u"inf", 0},        {u"nan", 0},      {u"\u300012", 12},   {u"\u00A012", 0},      {u"1e-999", 0},      {u"00012.50", 12.5}, {u"1,000", 1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(CE65_CheckIf::StringToNumber(QString::fromUtf16(c.text)), c.expected) << QString::fromUtf16(c.text);
    EXPECT_TRUE(std::isinf(CE65_CheckIf::StringToNumber(u"1e999")));
    EXPECT_LT(CE65_CheckIf::StringToNumber(u"-1e999"), 0);
}

// Three records of one input file; conditions are evaluated in row extraction.
class CheckIfRecordTest : public ::testing::Test {
protected:
    CheckIfRecordTest()
        : m_doc({QStringLiteral("name"), QStringLiteral("num"), QStringLiteral("code"), QStringLiteral("note")})
    {
        m_doc.AddFile({{QStringLiteral("山田"), QStringLiteral("12abc"), QStringLiteral("A1"), QStringLiteral("x")},
                       {QStringLiteral("山本"), QStringLiteral("1.0"), QStringLiteral("A"), QString()},
                       {QStringLiteral("田中"), QStringLiteral("１２"), QStringLiteral("b"), QStringLiteral("<b>y")}});
        m_records = m_doc.AllRecords();
    }

    // The condition on record k (from 0) of the list, in row extraction.
    bool Eval(int k, const CM0200_FieldItem::Texts& texts)
    {
        CM02_RecordSelection selection;
        selection.AddField(texts.m_strName, texts.m_strObject1, texts.m_strObject2Label, texts.m_strObject2Value,
                           texts.m_strRelationalOperator);
        CE62_SelectRecord select(m_records);
        const int n = int(m_records.size());
        select.m_prevRecord = k > 0 ? m_records[size_t(k - 1)] : CM010101_OrgDBRecord();
        select.m_curRecord = m_records[size_t(k)];
        select.m_nextRecord = k + 1 < n ? m_records[size_t(k + 1)] : CM010101_OrgDBRecord();
        CE65_CheckIf check(&select, &selection, k + 1, n);
        return check.CheckAnd();
    }

    CConditionTestDocument m_doc;
    CM010101_RecordList m_records;
};

struct ItemCase {
    int record;
    const char16_t* name;
    const char16_t* object1;
    const char16_t* label;
    const char16_t* value;
    const char16_t* op;
    bool expected;
};

CM0200_FieldItem::Texts TextsOf(const ItemCase& c)
{
    return {QString::fromUtf16(c.name), QString::fromUtf16(c.object1), QString::fromUtf16(c.label),
            QString::fromUtf16(c.value), QString::fromUtf16(c.op)};
}

TEST_F(CheckIfRecordTest, EveryKindOfCondition)
{
    const ItemCase cases[] = {
        // existence
        {1, u"note", u"のデータが", u"【存在】", u"", u"しない", true},
        {1, u"note", u"のデータが", u"【存在】", u"", u"する", false},
        {0, u"note", u"のデータが", u"【存在】", u"", u"する", true},
        {0, u"note", u"のデータが", u"【存在】", u"", u"しない", false},
        // a given text
        {0, u"name", u"のデータが", u"【特定文字列】", u"山", u"で始まる", true},
        {0, u"name", u"のデータが", u"【特定文字列】", u"山田太郎", u"で始まる", false},
        {0, u"name", u"のデータが", u"【特定文字列】", u"", u"を含む", true},
        {0, u"name", u"のデータが", u"【特定文字列】", u"山田", u"と等しい", true},
        // neighbours, also at both ends of the list
        {0, u"name", u"のデータが", u"【前レコードの文字】", u"", u"と異なる", true},
        {0, u"name", u"のデータが", u"【前レコードの文字】", u"", u"と等しい", false},
        {2, u"name", u"のデータが", u"【次レコードの文字】", u"", u"と異なる", true},
        {2, u"name", u"のデータが", u"【次レコードの文字】", u"", u"と等しい", false},
        {1, u"name", u"のデータが", u"【前レコードの文字】", u"", u"と異なる", true},
        {1, u"code", u"のデータが", u"【次レコードの文字】", u"", u"と等しい", false},
        // first characters against a neighbour's
        {1, u"name", u"の先頭文字が", u"【前レコードの文字】", u"", u"と等しい", true},
        {0, u"name", u"の先頭2文字が", u"【次レコードの文字】", u"", u"と等しい", false},
        {1, u"code", u"の先頭2文字が", u"【前レコードの文字】", u"", u"と異なる", true}, // "A" against "A1"
        {1, u"code", u"の先頭文字が", u"【前レコードの文字】", u"", u"と等しい", true},
        {0, u"code", u"の先頭文字が", u"【前レコードの文字】", u"", u"と異なる", true},
        {2, u"code", u"の先頭文字が", u"【次レコードの文字】", u"", u"と等しい", false},
        {1, u"code", u"の先頭文字が", u"【特定文字列】", u"", u"と等しい", false}, // any other kind: the next record
        // another column's data
        {0, u"name", u"のデータが", u"「ＤＢ列名：name」のデータ", u"", u"と等しい", true},
        {0, u"code", u"のデータが", u"「ＤＢ列名：name」のデータ", u"", u"と等しい", false},
        {0, u"name", u"のデータが", u"「ＤＢ列名：山田」のデータ", u"", u"と等しい", true}, // no such column: its name
        {1, u"num", u"の数字が", u"「ＤＢ列名：nope」のデータ", u"", u"と等しい", false},
        {2, u"num", u"の数字が", u"「ＤＢ列名：nope」のデータ", u"", u"と等しい", true},
        {0, u"num", u"の数字が", u"「ＤＢ列名：num」のデータ", u"", u"と等しい", true},
        // numbers
        {1, u"num", u"の数字が", u"【特定数値】", u"1", u"と等しい", true},
        {0, u"num", u"の数字が", u"【特定数値】", u"12", u"と等しい", true},
        {0, u"num", u"の数字が", u"【特定数値】", u"11.5", u"より大きい", true},
        {0, u"num", u"の数字が", u"【特定数値】", u"12", u"より小さい", false},
        {2, u"num", u"の数字が", u"【特定数値】", u"0", u"と等しい", true}, // full-width digits
        {0, u"num", u"の数字が", u"謎", u"12", u"と等しい", true},       // unknown kind: the value
        // character counts (a tag counts as one)
        {0, u"name", u"の文字数が", u"【特定数値】", u"2", u"と等しい", true},
        {2, u"note", u"の文字数が", u"【特定数値】", u"2", u"と等しい", true},
        {0, u"num", u"の文字数が", u"【特定数値】", u"5", u"以上", true},
        {1, u"note", u"の文字数が", u"【特定数値】", u"0", u"より大きい", false},
        // character sets
        {0, u"code", u"のデータが", u"【半角英字大文字】[A-Z]", u"A-Z", u"で始まる", true},
        {0, u"code", u"のデータが", u"【いずれかの文字】", u"0-9", u"で終わる", true},
        {0, u"code", u"のデータが", u"【いずれかの文字】", u"0-9", u"のみで構成される", false},
        {0, u"name", u"のデータが", u"なにか", u"山", u"を含む", true}, // unknown kind: a set test
        // record numbers
        {2, u"#ＤＢレコード番号", u"の数字が", u"最終行", u"", u"と等しい", true},
        {1, u"#ＤＢレコード番号", u"の数字が", u"最終行", u"", u"と等しい", false},
        {1, u"#出力レコード番号", u"の数字が", u"最終行", u"", u"と異なる", true},
        {2, u"#出力レコード番号", u"の数字が", u"最終行", u"", u"と異なる", false},
        {1, u"#出力レコード番号", u"", u"【特定数値】", u"2", u"と等しい", true},
        {1, u"#ＤＢレコード番号", u"の数字が", u"【特定数値】", u"3", u"以上", false},
        // what cannot be interpreted
        {1, u"nope", u"のデータが", u"【存在】", u"", u"しない", false},
        {0, u"name", u"の何かが", u"【特定文字列】", u"山田", u"と等しい", false},
        {0, u"name", u"のデータが", u"【特定文字列】", u"山田", u"と同じ", false},
    };
    for (const ItemCase& c : cases) {
        const CM0200_FieldItem::Texts texts = TextsOf(c);
        EXPECT_EQ(Eval(c.record, texts), c.expected)
            << c.record << " " << texts.m_strName << texts.m_strObject1 << texts.m_strObject2Label << " "
            << texts.m_strObject2Value << " " << texts.m_strRelationalOperator;
    }
}

TEST_F(CheckIfRecordTest, ReservedNamesComeFromTheSettings)
{
    CZWTINI& ini = *m_doc.m_app.GetINI();
    ASSERT_EQ(ini.GetSysFldReservedNameDbRecNo(), QStringLiteral("#ＤＢレコード番号"));
    // Any other name is an ordinary (here: missing) column.
    EXPECT_FALSE(Eval(2, {QStringLiteral("#レコード番号"), QStringLiteral("の数字が"), QStringLiteral("最終行"), QString(),
                          QStringLiteral("と等しい")}));
}

// An item that counts how often it is evaluated.
class CCountingItem : public CM0200_FieldItem {
public:
    CCountingItem(bool holds, int& counter) : m_bHolds(holds), m_rCounter(counter) {}
    QString GetName() const override
    {
        ++m_rCounter;
        return QStringLiteral("name");
    }
    QString GetObject1() const override { return QStringLiteral("のデータが"); }
    QString GetObject2Label() const override { return QStringLiteral("【存在】"); }
    QString GetObject2Value() const override { return {}; }
    QString GetRelationalOperator() const override { return m_bHolds ? QStringLiteral("する") : QStringLiteral("しない"); }

private:
    bool m_bHolds;
    int& m_rCounter;
};

TEST_F(CheckIfRecordTest, AndAndOrStopAtTheFirstDecidingItem)
{
    CE62_SelectRecord select(m_records);
    select.m_curRecord = m_records[0];
    CE65_CheckIf check(&select, nullptr, 1, 3);
    EXPECT_FALSE(check.CheckAnd()); // empty list
    EXPECT_FALSE(check.CheckOr());

    int counter = 0;
    CCountingItem yes(true, counter), no(false, counter), yes2(true, counter);
    check.m_aFieldItems = {&yes, &no, &yes2};
    EXPECT_FALSE(check.CheckAnd());
    EXPECT_EQ(counter, 2); // the third item is never read
    counter = 0;
    EXPECT_TRUE(check.CheckOr());
    EXPECT_EQ(counter, 0); // an item is read once for all records
    counter = 0;
    check.m_aFieldItems = {&no, &yes, &no};
    EXPECT_TRUE(check.CheckOr());
    EXPECT_EQ(counter, 2);
    counter = 0;
    check.m_aFieldItems = {&yes, &yes2};
    EXPECT_TRUE(check.CheckAnd());
    EXPECT_EQ(counter, 2);
    check.m_aFieldItems = {&no, &no};
    EXPECT_FALSE(check.CheckOr());
}

// Processed records whose fields hold these values, one row of values per record.
std::unique_ptr<CE64_NewDataColumns> MakeNewRecords(const CM010101_RecordList* records, const std::vector<QStringList>& rows)
{
    const int columns = int(rows.front().size());
    auto table = std::make_unique<CE64_NewDataColumns>(records, columns);
    for (int k = 0; k < columns; ++k) {
        std::vector<CE64_NewDataColumns::CPart> parts(1);
        for (const QStringList& row : rows)
            parts[0].Add(row[k]);
        table->SetColumn(k, parts);
    }
    return table;
}

TEST_F(CheckIfRecordTest, ProcedureFlowUsesProcessedColumnsFirst)
{
    CM04_TextProcess& process = *m_doc.m_pDoc->m_pTextProcess;
    for (const char16_t* name : {u"kana", u"code"}) {
        auto field = std::make_unique<CM0402_NewField>(&process);
        field->m_strName = QString::fromUtf16(name);
        process.AddNewField(std::move(field));
    }
    const auto processed = MakeNewRecords(&m_records, {{QStringLiteral("ヤマダ"), QStringLiteral("P1")},
                                                         {QStringLiteral("ヤマモト"), QStringLiteral("P2")},
                                                         {QString(), QString()}});

    CE60_Execution execution(0);
    CE65_StyleProc style(&execution);
    style.m_prevRecord = m_records[0];
    style.m_curRecord = m_records[1];
    style.m_nextRecord = m_records[2];
    style.m_prevNewRecord = CE64_NewDataRecord(processed.get(), 0);
    style.m_curNewRecord = CE64_NewDataRecord(processed.get(), 1);
    style.m_nextNewRecord = CE64_NewDataRecord();
    style.m_nOutputRecNo = 5;
    style.m_nOutputEndRecNo = 5;

    auto eval = [&](std::initializer_list<CM0200_FieldItem::Texts> items, short logical) {
        CM0701_If definition(nullptr, 1);
        for (const CM0200_FieldItem::Texts& t : items)
            definition.GetGroup()->AddField(t.m_strName, t.m_strObject1, t.m_strObject2Label, t.m_strObject2Value,
                                            t.m_strRelationalOperator);
        CE65_CheckIf check(&style, &definition);
        return logical == 0 ? check.CheckAnd() : check.CheckOr();
    };
    const QString data = QStringLiteral("のデータが"), equal = QStringLiteral("と等しい");
    // "code" is both: the processed value counts.
    EXPECT_TRUE(eval({{QStringLiteral("code"), data, QStringLiteral("【特定文字列】"), QStringLiteral("P2"), equal}}, 0));
    // The neighbours of a processed column are processed records; there is no next one.
    EXPECT_TRUE(eval({{QStringLiteral("code"), data, QStringLiteral("【前レコードの文字】"), {}, QStringLiteral("と異なる")}}, 0));
    EXPECT_TRUE(eval({{QStringLiteral("kana"), QStringLiteral("の先頭文字が"), QStringLiteral("【前レコードの文字】"), {}, equal}}, 0));
    EXPECT_TRUE(eval({{QStringLiteral("kana"), data, QStringLiteral("【次レコードの文字】"), {}, QStringLiteral("と異なる")}}, 0));
    // A DB column's neighbours are DB records.
    EXPECT_TRUE(eval({{QStringLiteral("name"), data, QStringLiteral("【次レコードの文字】"), {}, QStringLiteral("と異なる")}}, 0));
    // Operands from processed columns.
    EXPECT_TRUE(eval({{QStringLiteral("name"), data, QStringLiteral("「加工列名：kana」のデータ"), {}, QStringLiteral("と異なる")},
                      {QStringLiteral("kana"), data, QStringLiteral("「加工列名：kana」のデータ"), {}, equal}}, 0));
    // The output numbers: record 5 of 5 is the last.
    EXPECT_TRUE(eval({{QStringLiteral("#出力レコード番号"), QStringLiteral("の数字が"), QStringLiteral("最終行"), {}, equal}}, 0));
    EXPECT_TRUE(eval({{QStringLiteral("nope"), data, QStringLiteral("【存在】"), {}, QStringLiteral("しない")},
                      {QStringLiteral("#ＤＢレコード番号"), QStringLiteral("の数字が"), QStringLiteral("【特定数値】"),
                       QStringLiteral("5"), equal}},
                     1));
}

TEST_F(CheckIfRecordTest, RowExtractionLooksNoProcessedColumnUp)
{
    CM04_TextProcess& process = *m_doc.m_pDoc->m_pTextProcess;
    auto field = std::make_unique<CM0402_NewField>(&process);
    field->m_strName = QStringLiteral("code");
    process.AddNewField(std::move(field));
    // No processed record exists yet: "code" is the DB column, a processed operand is its name.
    EXPECT_TRUE(Eval(0, {QStringLiteral("code"), QStringLiteral("のデータが"), QStringLiteral("【特定文字列】"),
                         QStringLiteral("A1"), QStringLiteral("と等しい")}));
    EXPECT_TRUE(Eval(0, {QStringLiteral("name"), QStringLiteral("のデータが"), QStringLiteral("「加工列名：code」のデータ"),
                         QString(), QStringLiteral("を含まない")}));
}

} // namespace

namespace {

// First characters are cut by characters: a surrogate pair is never split, so two kanji outside
// the basic plane that share their first code unit still differ.
TEST(CheckIfPrefixTest, APairOfSurrogatesIsOneCharacter)
{
    CConditionTestDocument doc({QStringLiteral("v")});
    doc.AddFile({{QString::fromUtf16(u"𠮷野")}, {QString::fromUtf16(u"𠮸田")}, {QString::fromUtf16(u"𠮸")}});
    CM010101_RecordList records = doc.AllRecords();
    CM02_RecordSelection& selection = *doc.m_pDoc->m_pRecordSelection;
    selection.AddField(QStringLiteral("v"), QStringLiteral("の先頭文字が"), QStringLiteral("【前レコードの文字】"), QString(),
                       QStringLiteral("と等しい"));
    CE62_SelectRecord select(records);
    select.ExecProc();
    ASSERT_EQ(select.m_aSelectRecords.size(), 1u);
    EXPECT_EQ(select.m_aSelectRecords[0], records[2]);
}

// One condition on a column, and the rows (from 0) whose records meet it.
struct SelectionCase {
    const char16_t* object1;
    const char16_t* label;
    QString value;
    const char16_t* op;
    QList<int> selected;
};

// The rows whose record meets `c` on `column`, each seen with its neighbours, through one evaluator
// moved from record to record as a run moves it.
QList<int> RowsMeeting(const CM010101_RecordList& records, const QString& column, const SelectionCase& c)
{
    CM02_RecordSelection selection;
    selection.AddField(column, QString::fromUtf16(c.object1), QString::fromUtf16(c.label), c.value,
                       QString::fromUtf16(c.op));
    CE62_SelectRecord select(records);
    const int n = int(records.size());
    CE65_CheckIf check(&select, &selection, 0, n);
    QList<int> selected;
    for (int k = 0; k < n; ++k) {
        select.m_prevRecord = k > 0 ? records[size_t(k - 1)] : CM010101_OrgDBRecord();
        select.m_curRecord = records[size_t(k)];
        select.m_nextRecord = k + 1 < n ? records[size_t(k + 1)] : CM010101_OrgDBRecord();
        check.SetRecord(&select, k + 1);
        if (check.CheckAnd())
            selected.append(k);
    }
    return selected;
}

// A base with its variation selector, skin tone or combining mark is one character for counts,
// first characters and sets alike: 葛 with U+E0100 is neither 葛 nor two characters.
TEST(CheckIfPrefixTest, ACharacterIsWhatTheUserSeesAsOne)
{
    const QString ivs = QString::fromUtf16(u"葛\U000E0100");
    CConditionTestDocument doc({QStringLiteral("v")});
    doc.AddFile({{ivs + QStringLiteral("飾")}, {QStringLiteral("葛飾")}, {QString::fromUtf16(u"👍🏽")}, {QString::fromUtf16(u"か\u309Aー")},
                 {QString::fromUtf16(u"ｶﾞｰ")}});
    const CM010101_RecordList records = doc.AllRecords();
    const SelectionCase cases[] = {
        {u"の文字数が", u"【特定数値】", "2", u"と等しい", {0, 1, 3}},
        {u"の文字数が", u"【特定数値】", "1", u"と等しい", {2}},
        {u"の文字数が", u"【特定数値】", "3", u"と等しい", {4}}, // ﾞ is a character of its own
        {u"の先頭文字が", u"【前レコードの文字】", "", u"と異なる", {0, 1, 2, 3, 4}},
        {u"の先頭文字が", u"【次レコードの文字】", "", u"と等しい", {}},
        {u"のデータが", u"【いずれかの文字】", ivs, u"を含む", {0}},
        {u"のデータが", u"【いずれかの文字】", "葛", u"を含む", {1}},
        {u"のデータが", u"【いずれかの文字】", "一-龥", u"で始まる", {0, 1}},
        {u"のデータが", u"【いずれかの文字】", "ｦ-ﾝ", u"のみで構成される", {}},
        {u"のデータが", u"【いずれかの文字】", "ｦ-ﾟ", u"のみで構成される", {4}},
        {u"のデータが", u"【いずれかの文字】", "ぁ-んー", u"のみで構成される", {3}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE((QString::fromUtf16(c.object1) + c.value + QString::fromUtf16(c.op)).toStdString());
        EXPECT_EQ(RowsMeeting(records, QStringLiteral("v"), c), c.selected);
    }
}

// A 分類 column of ガラスペン composed, decomposed and composed again, and カッター: a heading on
// 前行同列文字 と異なる comes once per category, a typed-in text keeps every row of it, and
// first characters, the next record and another column compare alike.
TEST(CheckIfPrefixTest, ComposedAndDecomposedNeighboursAreOneCategory)
{
    const QString composed = u"ガラスペン"_qs, decomposed = u"カ\u3099ラスヘ\u309Aン"_qs;
    CConditionTestDocument doc({QStringLiteral("分類"), QStringLiteral("w")});
    doc.AddFile({{composed, decomposed}, {decomposed, composed}, {composed, u"ガラス"_qs}, {u"カッター"_qs, u"カッター"_qs},
                 {decomposed, composed}});
    const CM010101_RecordList records = doc.AllRecords();
    const SelectionCase cases[] = {
        {u"のデータが", u"【前レコードの文字】", "", u"と異なる", {0, 3, 4}},
        {u"のデータが", u"【前レコードの文字】", "", u"と等しい", {1, 2}},
        {u"のデータが", u"【次レコードの文字】", "", u"と等しい", {0, 1}},
        {u"のデータが", u"【前レコードの文字】", "", u"で始まる", {1, 2}},
        {u"のデータが", u"【特定文字列】", composed, u"と等しい", {0, 1, 2, 4}},
        {u"のデータが", u"【特定文字列】", decomposed, u"と等しい", {0, 1, 2, 4}},
        {u"のデータが", u"【特定文字列】", u"ペン"_qs, u"を含む", {0, 1, 2, 4}},
        {u"のデータが", u"【特定文字列】", u"カ"_qs, u"で始まる", {3}},
        {u"の先頭文字が", u"【前レコードの文字】", "", u"と等しい", {1, 2}},
        {u"の先頭2文字が", u"【次レコードの文字】", "", u"と異なる", {2, 3, 4}},
        {u"のデータが", u"「ＤＢ列名：w」のデータ", "", u"と等しい", {0, 1, 3, 4}},
        {u"のデータが", u"「ＤＢ列名：w」のデータ", "", u"で始まる", {0, 1, 2, 3, 4}},
    };
    for (const SelectionCase& c : cases) {
        SCOPED_TRACE((QString::fromUtf16(c.object1) + QString::fromUtf16(c.label) + c.value + QString::fromUtf16(c.op)).toStdString());
        EXPECT_EQ(RowsMeeting(records, QStringLiteral("分類"), c), c.selected);
    }
}

// The neighbours' values and another column's value are text operands like a typed-in text.
TEST(CheckIfPrefixTest, NeighbourAndColumnOperandsMatchWholeCharacters)
{
    const QString ivs = u"葛\U000E0100"_qs;
    CConditionTestDocument doc({QStringLiteral("v"), QStringLiteral("w"), QStringLiteral("x"), QStringLiteral("y")});
    doc.AddFile({{u"か"_qs, u"葛"_qs}, {u"か\u309Aす代"_qs, u"東"_qs + ivs + u"飾区"_qs, u"葛"_qs, ivs}, {u"か\u309A"_qs, ivs}});
    const CM010101_RecordList records = doc.AllRecords();
    const struct {
        const char16_t* name;
        const char16_t* label;
        const char16_t* op;
        bool expected;
    } cases[] = {
        {u"v", u"【前レコードの文字】", u"で始まる", false}, {u"v", u"【次レコードの文字】", u"で始まる", true},
        {u"w", u"【前レコードの文字】", u"を含む", false},   {u"w", u"【次レコードの文字】", u"を含む", true},
        {u"w", u"「ＤＢ列名：x」のデータ", u"を含む", false}, {u"w", u"「ＤＢ列名：y」のデータ", u"を含む", true},
    };
    for (const auto& c : cases) {
        CM02_RecordSelection selection;
        selection.AddField(QString::fromUtf16(c.name), QStringLiteral("のデータが"), QString::fromUtf16(c.label), QString(),
                           QString::fromUtf16(c.op));
        CE62_SelectRecord select(records);
        select.m_prevRecord = records[0];
        select.m_curRecord = records[1];
        select.m_nextRecord = records[2];
        EXPECT_EQ(CE65_CheckIf(&select, &selection, 2, 3).CheckAnd(), c.expected)
            << QString::fromUtf16(c.name) << QString::fromUtf16(c.label) << QString::fromUtf16(c.op);
    }
}

} // namespace

// A character set is evaluated only where the condition dialog would take it: a malformed set, or
// one stored without its closing "]" as a style sheet edited by hand can hold it, is refused; any
// other kind of condition is not a set and is not asked about.
TEST(CheckIfTest, OnlyASetTheConditionDialogTakesCanBeEvaluated)
{
    const struct {
        const char16_t* stored;
        bool evaluable;
    } cases[] = {
        {u"正規：[0-9]", true},   {u"正規：[山川海]", true}, {u"正規：[A\\-\\\\]", true}, {u"正規：[]", true},
        {u"正規：[0-9", false},   {u"正規：[-ab]", false},   {u"正規：[ab-]", false},     {u"正規：[a--b]", false},
        {u"正規：[abc\\]", false}, {u"文字：[0-9", true},     {u"数字：1", true},          {u"存在", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.stored).toStdString());
        QString label, value;
        CM0200_FieldItem::SplitObject2(QString::fromUtf16(c.stored), label, value);
        const CM0201_Field item(nullptr, CM0200_FieldItem::Texts{"name", "のデータが", label, value, "を含む"});
        EXPECT_EQ(CE65_CheckIf::CanEvaluate(item), c.evaluable);
    }
}
