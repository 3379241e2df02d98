/*
 * Tests the row selection section: a logical operator and an ordered list of conditions. The
 * section is filled by loading XML, by AddField or by SetFromView, and is then compared through
 * its getters or as the exact text it saves. What matters is that loading tolerates unknown
 * content, that the section owns copies independent of the view, and that the operator is written
 * as one of two words.
 */
#include "model/M02_RecordSelection.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
using Texts = CM0200_FieldItem::Texts;

// The section as the style sheet writes it, one level below the root.
QString SaveText(const CM02_RecordSelection& section)
{
    CXmlElement root(QStringLiteral("r"));
    EXPECT_EQ(section.Save(root.AppendElement(QStringLiteral("record_selection"))), 0);
    CXmlWriter::Options options;
    // Without the declaration the text begins with the root tag, which the cut below depends on.
    options.declaration = false;
    const QString text = CXmlWriter::Write(root, options);
    // Cuts off the root: its opening tag takes 3 characters, and the closing one starts with the
    // last line break. The length is that position less the 3 characters skipped.
    return text.mid(3, text.lastIndexOf(u"\r\n</r>") - 3);
}
} // namespace

TEST(RecordSelection, LoadsConditionsInOrderAndKeepsTheOperatorForUnknownWords)
{
    // Only the exact word "or" gives 1. The upper-case "AND", an empty attribute and an absent one
    // give 0, the same as "and".
    const struct {
        QString attribute;
        short loaded;
    } cases[] = {{" logical_operator=\"or\"", 1}, {" logical_operator=\"and\"", 0}, {" logical_operator=\"AND\"", 0},
                 {" logical_operator=\"\"", 0},    {"", 0}};
    for (const auto& c : cases) {
        // The comment and the unknown element between the conditions must neither be counted nor
        // change their order.
        auto node = CXmlReader::Parse(QStringLiteral("<record_selection%1><!--c--><field name=\"a\" object2=\"存在\"/>"
                                                     "<other name=\"x\"/><field name=\"b\"/></record_selection>")
                                          .arg(c.attribute));
        ASSERT_TRUE(node);
        CM02_RecordSelection section;
        ASSERT_EQ(section.OpenKSX(*node), 0);
        EXPECT_EQ(section.GetLogicalOperator(), c.loaded) << c.attribute.toStdString();
        ASSERT_EQ(section.GetFieldCount(), 2);
        // The stored 存在 is turned into its label on loading, and attributes that are missing read
        // as empty texts.
        EXPECT_EQ(section.GetField(0)->GetTexts(), (Texts {"a", "", "【存在】", "", ""}));
        EXPECT_EQ(section.GetField(1)->GetName(), "b");
        EXPECT_EQ(section.GetField(1)->m_pParent, &section);
    }
}

TEST(RecordSelection, SavesTheOperatorAndOneFieldPerCondition)
{
    CM02_RecordSelection section;
    // A section without conditions is still written, with its operator and as an element without
    // children.
    EXPECT_EQ(SaveText(section), "\r\n\t<record_selection logical_operator=\"and\"/>");
    section.AddField("価格", "の数字が", "【特定数値】", "1000", "以上");
    section.AddField("書名", "のデータが", "【いずれかの文字】", "", "を含む");
    CM02_RecordSelection::ViewValues view;
    view.m_nLogicalOperator = 1;
    // The view gets copies made from the section's own conditions, so they stay valid when
    // SetFromView replaces the list.
    for (int i = 0; i < section.GetFieldCount(); ++i)
        view.m_aFields.push_back(std::make_unique<CM0201_Field>(nullptr, *section.GetField(i), true));
    section.SetFromView(view);
    // Label and value are joined into one stored text: 【特定数値】 with 1000 becomes 数字：1000, and a
    // character set without a value is written as empty brackets.
    EXPECT_EQ(SaveText(section),
              "\r\n\t<record_selection logical_operator=\"or\">"
              "\r\n\t\t<field name=\"価格\" object1=\"の数字が\" object2=\"数字：1000\" relational_operator=\"以上\"/>"
              "\r\n\t\t<field name=\"書名\" object1=\"のデータが\" object2=\"正規：[]\" relational_operator=\"を含む\"/>"
              "</record_selection>");
}

TEST(RecordSelection, SetFromViewTakesCopiesThatTheViewCannotChangeLater)
{
    CM02_RecordSelection section;
    // This condition must disappear: if the view were added to the list, the count below would be
    // 3 instead of 2.
    section.AddField("old", "", "", "", "");
    CM02_RecordSelection::ViewValues view;
    view.m_nLogicalOperator = 1;
    view.m_aFields.push_back(std::make_unique<CM0201_Field>(nullptr, Texts {"a", "1", "2", "3", "4"}));
    view.m_aFields.push_back(std::make_unique<CM0201_Field>(nullptr, Texts {"b", "", "", "", ""}));
    section.SetFromView(view);
    // Changes the view's own field after the section has taken its values. The section must still
    // hold a, 1, 2, 3, 4.
    view.m_aFields[0]->SetFromDialog({"changed", "", "", "", ""});
    ASSERT_EQ(section.GetFieldCount(), 2);
    EXPECT_EQ(section.GetLogicalOperator(), 1);
    EXPECT_EQ(section.GetField(0)->GetTexts(), (Texts {"a", "1", "2", "3", "4"}));
    // The view's fields were built without a parent, so the copies must have been given the
    // section as theirs.
    EXPECT_EQ(section.GetField(0)->m_pParent, &section);
    EXPECT_EQ(section.GetField(1)->GetName(), "b");
}

TEST(RecordSelection, AnyChoiceButAndIsSavedAsOr)
{
    CM02_RecordSelection section;
    CM02_RecordSelection::ViewValues view;
    // 7 is neither of the two known choices. Being different from 0, it is written as "or", which
    // loads again as 1.
    view.m_nLogicalOperator = 7;
    section.SetFromView(view);
    EXPECT_EQ(SaveText(section), "\r\n\t<record_selection logical_operator=\"or\"/>");
}
