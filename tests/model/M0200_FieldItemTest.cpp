/*
 * Tests the items shared by row conditions and comparisons: a subject name, two objects, a typed
 * value and an operator. The second object has two forms, one text in the style sheet and a label
 * with a separate value for the dialog; SplitObject2 and JoinObject2 convert between them. Loading
 * and saving pass through that conversion, and renaming a column works on the label form. The
 * tests run tables of cases through CM0201_Field and CM07010101_Field and compare the five texts.
 */
#include "model/M0200_FieldRenamer.h"
#include "model/M0201_Field.h"
#include "model/M07010101_Field.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
using Texts = CM0200_FieldItem::Texts;
using Kind = CM0200_FieldItem::Object2Kind;

// Old names paired with new names by index; the first equal old name wins.
class CListRenamer : public CM0200_FieldRenamer {
public:
    // The new list must be at least as long as the old one, because the index found in the first
    // is used in the second.
    CListRenamer(QStringList oldNames, QStringList newNames) : m_old(oldNames), m_new(newNames) {}
    QString GetNewName(const QString& name) const override
    {
        // The whole name must match, including case, so Ab is not renamed by an entry for A. A
        // name that is not found comes back unchanged.
        const qsizetype i = m_old.indexOf(name);
        return i < 0 ? name : m_new[i];
    }

private:
    QStringList m_old, m_new;
};

// One "field" element read into a row-extraction condition.
Texts Load(const QString& xml)
{
    auto node = CXmlReader::Parse(xml);
    EXPECT_TRUE(node);
    CM0201_Field field;
    EXPECT_EQ(field.OpenKSX(*node), 0);
    return field.GetTexts();
}

// Returns the attributes as a list of pairs, so a comparison covers their order as well as their
// values.
QList<CXmlElement::AttributePair> Saved(const CM0201_Field& field)
{
    CXmlElement element(QStringLiteral("field"));
    EXPECT_EQ(field.Save(element), 0);
    return element.Attributes();
}
} // namespace

TEST(FieldItem, StoredTextAndDisplayLabelConvertBothWays)
{
    // The prefix ends at the first full-width colon, so 文字：ab：c keeps ab：c as its value. Known
    // ranges such as [0-9] have a label of their own but still give the range as value; other sets
    // share one general label.
    const struct {
        QString stored, label, value;
        Kind kind;
    } cases[] = {
        {"存在", "【存在】", "", Kind::kExists},
        {"文字：ab：c", "【特定文字列】", "ab：c", Kind::kString},
        {"文字：", "【特定文字列】", "", Kind::kString},
        {"前行同列文字", "【前レコードの文字】", "", Kind::kPrevious},
        {"次行同列文字", "【次レコードの文字】", "", Kind::kNext},
        {"正規：[あ-ん\\-]", "【いずれかの文字】", "あ-ん\\-", Kind::kCharSet},
        {"正規：[]", "【いずれかの文字】", "", Kind::kCharSet},
        {"正規：[0-9]", "【半　角　数　字】[0-9]", "0-9", Kind::kCharSet},
        {"正規：[a-z]", "【半角英字小文字】[a-z]", "a-z", Kind::kCharSet},
        {"正規：[A-Z]", "【半角英字大文字】[A-Z]", "A-Z", Kind::kCharSet},
        {"正規：[ａ-ｚ]", "【全角英字小文字】[ａ-ｚ]", "ａ-ｚ", Kind::kCharSet},
        {"正規：[Ａ-Ｚ]", "【全角英字大文字】[Ａ-Ｚ]", "Ａ-Ｚ", Kind::kCharSet},
        {"数字：-12.5", "【特定数値】", "-12.5", Kind::kNumber},
        {"数字：", "【特定数値】", "", Kind::kNumber},
        {"ＤＢ列名：価格", "「ＤＢ列名：価格」のデータ", "", Kind::kDBColumn},
        {"加工列名：見出し", "「加工列名：見出し」のデータ", "", Kind::kNewColumn},
        {"#出力最終レコード番号", "最終行", "", Kind::kLastRecord},
        // Not a known form: the text is its own label and comes back unchanged.
        {"正規：[0-9", "正規：[0-9", "", Kind::kOther},
        {"存在する", "存在する", "", Kind::kOther},
        {"", "", "", Kind::kOther},
    };
    for (const auto& c : cases) {
        // Filled beforehand, so the cases that expect an empty text show that both outputs are
        // overwritten.
        QString label = "x", value = "y";
        CM0200_FieldItem::SplitObject2(c.stored, label, value);
        EXPECT_EQ(label, c.label) << c.stored.toStdString();
        EXPECT_EQ(value, c.value) << c.stored.toStdString();
        // Joining the two parts must give the stored text back, so a load followed by a save does
        // not change it.
        EXPECT_EQ(CM0200_FieldItem::JoinObject2(label, value), c.stored) << c.stored.toStdString();
        EXPECT_EQ(CM0200_FieldItem::GetObject2Kind(label), c.kind) << c.stored.toStdString();
    }
}

TEST(FieldItem, JoinTakesTheTypedValueWhereTheLabelHasOne)
{
    // The typed value counts where the label takes one and is dropped for 【存在】 and for unknown
    // labels. A column label may have an empty name, but one with text after its end is not
    // recognized and is returned whole.
    const struct {
        QString label, value, stored;
    } cases[] = {
        // A named set with another value is written as that set and reads back as "any of".
        {"【半　角　数　字】[0-9]", "1-5", "正規：[1-5]"},
        {"【特定文字列】", "AB", "文字：AB"},
        {"【特定数値】", "7", "数字：7"},
        {"【存在】", "dropped", "存在"},
        {"「ＤＢ列名：」のデータ", "", "ＤＢ列名："},
        {"「ＤＢ列名：A」のデータx", "", "「ＤＢ列名：A」のデータx"},
        {"unknown", "dropped", "unknown"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CM0200_FieldItem::JoinObject2(c.label, c.value), c.stored) << c.label.toStdString();
    QString label, value;
    // 1-5 is not one of the named ranges, so the general label takes the place of the digit label
    // it was written from.
    CM0200_FieldItem::SplitObject2("正規：[1-5]", label, value);
    EXPECT_EQ(label, "【いずれかの文字】");
    EXPECT_EQ(value, "1-5");
}

TEST(FieldItem, LoadingUpgradesFirstCharacterStringTests)
{
    // The change needs a test of the first characters, a fixed string, and "equal" or "different"
    // as operator: "the first 2 characters equal AB" turns into "the data begins with AB". The
    // last three cases miss one condition in turn (operator, kind of object, subject) and keep
    // their wording.
    const struct {
        QString object1, object2, op;
        Texts loaded;
    } cases[] = {
        {"の先頭2文字が", "文字：AB", "と異なる", {"c", "のデータが", "【特定文字列】", "AB", "で始まらない"}},
        {"の先頭文字が", "文字：A", "と等しい", {"c", "のデータが", "【特定文字列】", "A", "で始まる"}},
        {"の先頭2文字が", "文字：AB", "を含む", {"c", "の先頭2文字が", "【特定文字列】", "AB", "を含む"}},
        {"の先頭文字が", "前行同列文字", "と等しい", {"c", "の先頭文字が", "【前レコードの文字】", "", "と等しい"}},
        {"の文字数が", "文字：A", "と等しい", {"c", "の文字数が", "【特定文字列】", "A", "と等しい"}},
    };
    for (const auto& c : cases) {
        // The three texts are put in by one arg call, so a percent sign inside one of them would
        // not be taken for the next marker.
        const QString xml = QStringLiteral("<field name=\"c\" object1=\"%1\" object2=\"%2\" relational_operator=\"%3\"/>")
                                .arg(c.object1, c.object2, c.op);
        EXPECT_EQ(Load(xml), c.loaded) << xml.toStdString();
    }
}

TEST(FieldItem, MissingAttributesReadEmptyAndSaveInOrder)
{
    CM0201_Field field(nullptr, Texts {"", "", "", "", ""});
    auto node = CXmlReader::Parse(QStringLiteral("<field extra=\"1\" relational_operator=\"&lt;&amp;\" name=\"a\"/>"));
    ASSERT_TRUE(node);
    ASSERT_EQ(field.OpenKSX(*node), 0);
    EXPECT_EQ(field.GetTexts(), (Texts {"a", "", "", "", "<&"}));
    // The unknown attribute is gone, the missing ones are written empty, and the order is fixed
    // although the name came last in the input.
    const QList<CXmlElement::AttributePair> expected = {
        {"name", "a"}, {"object1", ""}, {"object2", ""}, {"relational_operator", "<&"}};
    EXPECT_EQ(Saved(field), expected);
}

TEST(FieldItem, RenameChangesTheSubjectAndDBColumnLabelsOnly)
{
    const CListRenamer renamer({"A", "X"}, {"B", "Y"});
    // In the second case Ab merely starts with A, and the label of a processed column stays
    // although it names A. In the third, A also stands as first object, value and operator, and
    // stays there. In the last, the label is renamed although the subject is not.
    const struct {
        Texts before, after;
    } cases[] = {
        {{"A", "のデータが", "「ＤＢ列名：A」のデータ", "", "と等しい"},
         {"B", "のデータが", "「ＤＢ列名：B」のデータ", "", "と等しい"}},
        {{"Ab", "のデータが", "「加工列名：A」のデータ", "", "と等しい"},
         {"Ab", "のデータが", "「加工列名：A」のデータ", "", "と等しい"}},
        {{"X", "A", "【特定文字列】", "A", "A"}, {"Y", "A", "【特定文字列】", "A", "A"}},
        {{"a", "", "「ＤＢ列名：X」のデータ", "", ""}, {"a", "", "「ＤＢ列名：Y」のデータ", "", ""}},
    };
    for (const auto& c : cases) {
        CM0201_Field condition(nullptr, c.before);
        condition.UpdateFieldName(renamer);
        EXPECT_EQ(condition.GetTexts(), c.after) << c.before.m_strName.toStdString();
        // The comparison class must give the same result as the condition class for the same
        // texts.
        CM07010101_Field comparison(nullptr, c.before);
        comparison.UpdateFieldName(renamer);
        EXPECT_EQ(comparison.GetTexts(), c.after) << c.before.m_strName.toStdString();
    }
}

TEST(FieldItem, CopiesGoThroughTheGettersOfEitherKind)
{
    const Texts texts {"価格", "の数字が", "【特定数値】", "10", "以上"};
    const CM07010101_Field comparison(nullptr, texts);
    // The last argument decides whether the name is copied; the other four texts are copied either
    // way. The final check copies in the opposite direction, from condition to comparison.
    const CM0201_Field withName(nullptr, comparison, true);
    const CM0201_Field withoutName(nullptr, comparison, false);
    EXPECT_EQ(withName.GetTexts(), texts);
    EXPECT_EQ(withoutName.GetTexts(), (Texts {"", "の数字が", "【特定数値】", "10", "以上"}));
    EXPECT_EQ(CM07010101_Field(nullptr, withName, true).GetTexts(), texts);
}

TEST(FieldItem, ComparisonUsesItsSubjectAndProcessedColumnLabels)
{
    // A column counts as used if it is the subject or stands in a processed column label. A
    // database column label with the same name does not count, nor does a longer name that
    // contains it or a typed value equal to it.
    const struct {
        Texts texts;
        bool used;
    } cases[] = {
        {{"金額", "のデータが", "【存在】", "", "する"}, true},
        {{"x", "のデータが", "「加工列名：金額」のデータ", "", "と等しい"}, true},
        {{"x", "のデータが", "「ＤＢ列名：金額」のデータ", "", "と等しい"}, false},
        {{"金額x", "のデータが", "【特定文字列】", "金額", "を含む"}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CM07010101_Field(nullptr, c.texts).IsFieldUsed("金額"), c.used) << c.texts.m_strName.toStdString();
}
