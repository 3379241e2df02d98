/*
 * Checks the section of condition definitions from reading to saving. One part covers the ids:
 * kept as read, chosen for new or adopted definitions, and renumbered when unused ones are
 * deleted. Another covers the group inside each definition, which holds comparisons and one
 * logical operator and must be copied in full. The last test opens a whole style sheet, renames a
 * column and compares the saved text with the expected one. The helpers load definitions from
 * short XML and turn a section back into text.
 */
#include "model/KSX.h"
#include "model/M0200_FieldRenamer.h"
#include "model/M07_IfDefinitions.h"
#include "model/M07_IfUsage.h"
#include "platform/Utf16TextFile.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <limits>
#include <set>

namespace {
using Texts = CM0200_FieldItem::Texts;

// Stands in for the procedure flow: the definitions its condition nodes are bound to.
class CFakeUsage : public CM07_IfUsage {
public:
    // Asks by address and not by id, because ids read from a file may repeat and would not tell
    // two definitions apart.
    bool IsIfUsed(const CM0701_If& definition) const override { return m_used.count(&definition) > 0; }
    std::set<const CM0701_If*> m_used;
};

class CPairRenamer : public CM0200_FieldRenamer {
public:
    CPairRenamer(const QString& from, const QString& to) : m_from(from), m_to(to) {}
    QString GetNewName(const QString& name) const override { return name == m_from ? m_to : name; }

private:
    QString m_from, m_to;
};

std::unique_ptr<CXmlElement> Parse(const QString& xml)
{
    auto node = CXmlReader::Parse(xml);
    // ASSERT cannot be used in a function that returns a value, so unreadable XML is reported here
    // with its text and comes back as null.
    EXPECT_TRUE(node) << xml.toStdString();
    return node;
}

// The section as the style sheet writes it, one level below the root.
QString SaveText(const CM07_IfDefinitions& section)
{
    CXmlElement root(QStringLiteral("r"));
    EXPECT_EQ(section.Save(root.AppendElement(QStringLiteral("if_definitions"))), 0);
    CXmlWriter::Options options;
    options.declaration = false;
    const QString text = CXmlWriter::Write(root, options);
    // Without the declaration the text starts with "<r>", so the first 3 characters are skipped,
    // and the cut ends before the line break of "</r>". What is left starts with the line break
    // and tab in front of the section.
    return text.mid(3, text.lastIndexOf(u"\r\n</r>") - 3);
}

QList<int> Ids(const CM07_IfDefinitions& section)
{
    QList<int> ids;
    for (int i = 0; i < section.GetIfCount(); ++i)
        ids.append(section.GetIf(i)->GetId());
    return ids;
}

// A section holding definitions with these ids, as a hand-edited file would give them.
void LoadIds(CM07_IfDefinitions& section, const QList<int>& ids)
{
    QString xml = QStringLiteral("<if_definitions>");
    for (int id : ids)
        xml += QStringLiteral("<if contents=\"%1\"/>").arg(id);
    auto node = Parse(xml + QStringLiteral("</if_definitions>"));
    ASSERT_EQ(section.OpenKSX(*node), 0);
    // Reading must keep the ids as given, even 0, negative or repeated ones; the tests below start
    // from exactly this list.
    ASSERT_EQ(Ids(section), ids);
}
} // namespace

TEST(IfDefinitions, LoadsIdsAsTheyStandAndGroupsAddUp)
{
    // Mixes what a reader has to cope with: a comment and unknown elements are passed over,
    // "12abc" counts as 12, and an empty or absent id as 0.
    auto node = Parse(QStringLiteral(
        "<if_definitions><!--c--><other/>"
        "<if contents=\"12abc\"><group logical_operator=\"or\"><field name=\"a\"/><field name=\"b\"/></group>"
        "<x><field name=\"ignored\"/></x><group logical_operator=\"AND\"><field name=\"c\" object2=\"数字：1\"/></group></if>"
        "<if contents=\"\"/><if/><if contents=\"12\"><group logical_operator=\"or\"/><group logical_operator=\"and\"/></if>"
        "</if_definitions>"));
    CM07_IfDefinitions section;
    ASSERT_EQ(section.OpenKSX(*node), 0);
    EXPECT_EQ(Ids(section), (QList<int> {12, 0, 0, 12}));

    const CM070101_Group& first = *section.GetIf(0)->GetGroup();
    EXPECT_EQ(first.GetLogicalOperator(), 1); // "AND" is no word of the file
    // The comparisons of both groups land in one list: a and b from the first, c from the second.
    // The field inside the unknown x element is not among them.
    ASSERT_EQ(first.GetFieldCount(), 3);
    // The stored "数字：1" is split into a label and its value, 【特定数値】 and 1. The five texts are
    // name, first object, label of the second object, its value and the relational operator.
    EXPECT_EQ(first.GetField(2)->GetTexts(), (Texts {"c", "", "【特定数値】", "1", ""}));
    EXPECT_EQ(first.GetField(2)->m_pParent, &first);
    EXPECT_EQ(section.GetIf(0)->m_pParent, &section);
    EXPECT_EQ(section.GetIf(1)->GetGroup()->GetLogicalOperator(), 0);
    EXPECT_EQ(section.GetIf(1)->GetGroup()->GetFieldCount(), 0);
    EXPECT_EQ(section.GetIf(3)->GetGroup()->GetLogicalOperator(), 0); // the last one read wins
    // Two definitions have id 12; the search gives the first.
    EXPECT_EQ(section.FindIf(12), section.GetIf(0));
    EXPECT_EQ(section.FindIf(5), nullptr);
}

TEST(IfDefinitions, SavesEachDefinitionWithItsCommentAndGroup)
{
    CM07_IfDefinitions section;
    EXPECT_EQ(SaveText(section), "\r\n\t<if_definitions/>");
    CM0701_If* first = section.CreateIf();
    // The label 最終行 is what the user sees; the file holds #出力最終レコード番号 in its place, as the
    // expected text shows.
    first->GetGroup()->AddField("#出力レコード番号", "の数字が", "最終行", "", "と等しい");
    first->GetGroup()->SetLogicalOperator(1);
    // A definition nobody filled in is still written with its comment and an empty group, whose
    // operator is "and".
    section.CreateIf();
    EXPECT_EQ(SaveText(section),
              "\r\n\t<if_definitions>"
              "\r\n\t\t<if contents=\"1\">"
              "\r\n\t\t\t<!--★ 比較文のグループ化、比較文の論理演算（and/or）指定 ★-->"
              "\r\n\t\t\t<group logical_operator=\"or\">"
              "\r\n\t\t\t\t<field name=\"#出力レコード番号\" object1=\"の数字が\" object2=\"#出力最終レコード番号\" "
              "relational_operator=\"と等しい\"/></group></if>"
              "\r\n\t\t<if contents=\"2\">"
              "\r\n\t\t\t<!--★ 比較文のグループ化、比較文の論理演算（and/or）指定 ★-->"
              "\r\n\t\t\t<group logical_operator=\"and\"/></if></if_definitions>");
}

TEST(IfDefinitions, NewIdsFollowTheLastAndNeverRepeatATakenId)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    // A new id is the last one plus 1. If that is taken, it is the highest plus 1, and if nothing
    // lies above the highest, the first free id from 1. For {3, 4, 1} this gives 1 + 1 = 2. For
    // {1, 2, 1} the 2 is taken, so 2 + 1 = 3. For {1, kMax} the 2 is free at once.
    const struct {
        QList<int> loaded;
        int created;
    } cases[] = {
        {{}, 1},
        {{5, 2}, 3},             // the last id, not the largest
        {{1, 2, 1}, 3},          // last + 1 is taken: the highest + 1
        {{3, 4, 1}, 2},
        {{0, 0}, 1},
        {{-3}, 1},               // ids below 1 cannot be referred to
        {{7, kMax}, 1},          // nothing above the largest id: the first free one
        {{kMax, 1, 2}, 3},
        {{1, kMax}, 2},
    };
    for (const auto& c : cases) {
        CM07_IfDefinitions section;
        LoadIds(section, c.loaded);
        const CM0701_If* created = section.CreateIf();
        EXPECT_EQ(created->GetId(), c.created) << ::testing::PrintToString(std::vector<int>(c.loaded.begin(), c.loaded.end()));
        // The new definition goes to the end of the list, so its id is the last one for the next
        // call.
        EXPECT_EQ(section.GetIf(section.GetIfCount() - 1), created);
        EXPECT_EQ(created->GetGroup()->GetFieldCount(), 0);
    }
}

TEST(IfDefinitions, AdoptedDefinitionsKeepTheirIdUnlessItIsTaken)
{
    CM07_IfDefinitions section;
    LoadIds(section, {4, 2});
    // The rows build on each other, as all go into one section. 9 and 3 are free and stay. 2 is
    // taken, the last id gives 3 + 1 = 4, also taken, so the highest gives 9 + 1 = 10. 0 and -1
    // are not valid and become 11 and 12, and the second 9 becomes 13.
    const struct {
        int given, kept;
    } cases[] = {{9, 9}, {3, 3}, {2, 10}, {0, 11}, {-1, 12}, {9, 13}};
    for (const auto& c : cases) {
        // Made without a parent; the section takes ownership and sets itself as the parent.
        CM0701_If* added = section.AddIf(std::make_unique<CM0701_If>(nullptr, c.given));
        EXPECT_EQ(added->GetId(), c.kept) << c.given;
        EXPECT_EQ(added->m_pParent, &section);
    }
    EXPECT_EQ(Ids(section), (QList<int> {4, 2, 9, 3, 10, 11, 12, 13}));
}

TEST(IfDefinitions, DeleteUnusedIfRemovesUnboundDefinitionsAndRenumbers)
{
    CM07_IfDefinitions section;
    LoadIds(section, {1, 2, 3});
    CM0701_If* first = section.GetIf(0);
    CM0701_If* third = section.GetIf(2);
    CFakeUsage usage;
    // The second definition is left out, so it alone is unbound.
    usage.m_used = {first, third};
    section.DeleteUnusedIf(usage);
    ASSERT_EQ(section.GetIfCount(), 2);
    EXPECT_EQ(section.GetIf(0), first);
    EXPECT_EQ(section.GetIf(1), third);
    EXPECT_EQ(Ids(section), (QList<int> {1, 2})); // the node bound to the third now carries 2

    // A hand-edited file: duplicates and gaps become 1..n as well.
    CM07_IfDefinitions edited;
    LoadIds(edited, {7, 7, 0, 7});
    // Three definitions share the id 7, and the address decides which stay. The one with id 0 at
    // index 2 goes, and the remaining three become 1, 2 and 3.
    usage.m_used = {edited.GetIf(0), edited.GetIf(1), edited.GetIf(3)};
    edited.DeleteUnusedIf(usage);
    EXPECT_EQ(Ids(edited), (QList<int> {1, 2, 3}));

    // With nothing bound, every definition goes and the section is written as an empty element.
    usage.m_used.clear();
    edited.DeleteUnusedIf(usage);
    EXPECT_EQ(edited.GetIfCount(), 0);
    EXPECT_EQ(SaveText(edited), "\r\n\t<if_definitions/>");
}

TEST(IfDefinitions, CopiedDefinitionOwnsItsComparisons)
{
    CM07_IfDefinitions section;
    CM0701_If* source = section.CreateIf();
    source->GetGroup()->SetLogicalOperator(1);
    source->GetGroup()->AddField("a", "のデータが", "【特定文字列】", "x", "を含む");
    source->GetGroup()->AddField("b", "のデータが", "【存在】", "", "する");

    // The constructor takes the source and the wanted id. Only id 1 is in use, so 5 is kept.
    CM0701_If* copy = section.AddIf(std::make_unique<CM0701_If>(nullptr, *source, 5));
    EXPECT_EQ(copy->GetId(), 5);
    const CM070101_Group& group = *copy->GetGroup();
    // The parent pointers have to lead to the copy. If they still led to the source, they would
    // dangle once it is deleted.
    EXPECT_EQ(group.m_pParent, copy);
    EXPECT_EQ(group.GetLogicalOperator(), 1);
    ASSERT_EQ(group.GetFieldCount(), 2);
    EXPECT_EQ(group.GetField(0)->GetTexts(), source->GetGroup()->GetField(0)->GetTexts());
    EXPECT_EQ(group.GetField(1)->m_pParent, &group);

    // The view's values replace the group's whole content, the operator included: the copy had 1
    // and gets the view's 0.
    CM070101_Group::ViewValues view;
    view.m_aFields.push_back(std::make_unique<CM07010101_Field>(nullptr, Texts {"c", "", "", "", ""}));
    copy->GetGroup()->SetFromView(view);
    // Changes the group's comparison after it was taken from the view. The view's own must still
    // be called "c", which shows that SetFromView copies.
    copy->GetGroup()->GetField(0)->SetFromDialog({"d", "", "", "", ""});
    EXPECT_EQ(copy->GetGroup()->GetLogicalOperator(), 0);
    EXPECT_EQ(view.m_aFields[0]->GetName(), "c");
    // The source still has its operator and both comparisons, so the copy shares none of them.
    EXPECT_EQ(source->GetGroup()->GetLogicalOperator(), 1);
    ASSERT_EQ(source->GetGroup()->GetFieldCount(), 2);
    EXPECT_EQ(source->GetGroup()->GetField(0)->GetName(), "a");
}

TEST(IfDefinitions, IsFieldUsedAsksEveryComparison)
{
    CM07_IfDefinitions section;
    // The name stands here only inside a DB column label, which does not count as a use.
    section.CreateIf()->GetGroup()->AddField("a", "", "「ＤＢ列名：金額」のデータ", "", "");
    EXPECT_FALSE(section.IsFieldUsed("金額"));
    // The same name in a 加工列名 label does count. The subject name of a comparison counts as well,
    // as "a" shows below.
    section.CreateIf()->GetGroup()->AddField("b", "", "「加工列名：金額」のデータ", "", "");
    EXPECT_TRUE(section.IsFieldUsed("金額"));
    EXPECT_TRUE(section.IsFieldUsed("a"));
    EXPECT_FALSE(section.IsFieldUsed("c"));
}

// The fixture style sheet holds every stored form; a column rename reaches the row-extraction
// conditions and every comparison of every definition, and nothing else changes.
TEST(IfDefinitions, RenameAcrossTheConditionsOfAStyleSheet)
{
    CModelTestApp app;
    // The fixture is UTF-8 with plain line feeds, while the style sheet is UTF-16 with "\r\n". It
    // is converted first, so the saved text can be compared with it character by character.
    const QString text = QString::fromUtf8(ReadAllBytes(TestDataPath("ksx/full.ksx.txt"))).replace("\n", "\r\n");
    const QString path = app.Folder() + "in.ksx";
    ASSERT_TRUE(WriteAllBytes(path, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text)));
    CKSX doc(path);
    ASSERT_EQ(doc.Open(), CKSX::kOpened);

    const CM02_RecordSelection& rows = *doc.m_pRecordSelection;
    EXPECT_EQ(rows.GetLogicalOperator(), 1);
    ASSERT_EQ(rows.GetFieldCount(), 12);
    EXPECT_EQ(rows.GetField(1)->GetTexts(), (Texts {"書名", "のデータが", "【特定文字列】", "<A & \"B\">", "で始まる"}));
    EXPECT_EQ(rows.GetField(5)->GetTexts(), (Texts {"ＩＳＢＮ", "のデータが", "【いずれかの文字】", "0-9\\-", "のみで構成される"}));
    EXPECT_EQ(rows.GetField(9)->GetObject2Label(), "「ＤＢ列名：ＩＳＢＮ」のデータ");
    const CM07_IfDefinitions& definitions = *doc.m_pIfDefinitions;
    EXPECT_EQ(Ids(definitions), (QList<int> {1, 2, 3}));
    EXPECT_EQ(definitions.GetIf(1)->GetGroup()->GetField(0)->GetObject2Label(), "最終行");
    EXPECT_TRUE(definitions.IsFieldUsed("見出し"));

    const CPairRenamer renamer("ＩＳＢＮ", "コード");
    // Each section renames its own conditions, so both calls are needed.
    doc.m_pRecordSelection->UpdateFieldName(renamer);
    doc.m_pIfDefinitions->UpdateFieldName(renamer);
    const QString copy = app.Folder() + "copy.ksx";
    ASSERT_EQ(doc.Save(copy), 0);
    const QByteArray saved = ReadAllBytes(copy);
    // Skips the 2 bytes of the byte order mark and counts in 16-bit units without it: 10 bytes
    // would give 10 / 2 - 1 = 4.
    const QString savedText = QString::fromUtf16(reinterpret_cast<const char16_t*>(saved.constData() + 2), saved.size() / 2 - 1);
    // Only the subject names and the DB column labels of the two sections change.
    QString expected = text;
    // The replacement is done in the text of these two sections alone. A rename that reached any
    // other place would show up as a difference.
    for (const QString& section : {QStringLiteral("record_selection"), QStringLiteral("if_definitions")}) {
        const qsizetype from = expected.indexOf("<" + section);
        const qsizetype to = expected.indexOf("</" + section + ">");
        QString part = expected.mid(from, to - from);
        part.replace("name=\"ＩＳＢＮ\"", "name=\"コード\"").replace("ＤＢ列名：ＩＳＢＮ", "ＤＢ列名：コード");
        expected.replace(from, to - from, part);
    }
    EXPECT_EQ(savedText, expected);
    // The comparison above would also pass if the fixture never used the column. The counts prove
    // that three subject names and one label did change.
    EXPECT_EQ(savedText.count("name=\"コード\""), 3);
    EXPECT_EQ(savedText.count("ＤＢ列名：コード"), 1);
}
