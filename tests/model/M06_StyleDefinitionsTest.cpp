/*
 * Checks the section that holds the statement definitions: how ids are given, how text survives
 * saving and reading, how column tags are found and renamed, and how unused definitions go. It
 * also follows the before and after states that the editor switches between. The tests work on the
 * section inside a CKSX, because the tag template and the modified flag live in the document. Line
 * breaks in a definition's text are a single "\r".
 */
#include "model/KSX.h"
#include "model/M0200_FieldRenamer.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
// Changes exactly one name and gives every other name back as it is, so a test sees whether other
// tags are left alone.
class CMapRenamer : public CM0200_FieldRenamer {
public:
    CMapRenamer(const QString& from, const QString& to) : m_from(from), m_to(to) {}
    QString GetNewName(const QString& name) const override { return name == m_from ? m_to : name; }

private:
    QString m_from, m_to;
};

// The section owns the new definition; the returned pointer is good only while the definition
// stays in it.
CM0602_StyleBun* WithText(CM06_StyleDefinitions& styles, const QString& text)
{
    CM0602_StyleBun* definition = styles.CreateStyleBun();
    definition->SetText(text);
    return definition;
}
} // namespace

TEST(StyleDefinitions, NewIdsFollowTheLastDefinition)
{
    CKSX doc;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    EXPECT_EQ(styles.CreateStyleBun()->GetId(), 1);
    const auto read = [&](const QString& xml) {
        // Empties the section first, so that only the ids in xml count for the next new id.
        styles.Reset();
        std::unique_ptr<CXmlElement> root = CXmlReader::Parse(xml);
        ASSERT_TRUE(root);
        ASSERT_EQ(styles.OpenKSX(*root), 0);
    };
    // The last id decides, not the highest: 9 + 1 = 10, although 20 is in the list.
    read("<style_definitions><style_bun contents=\"20\"/><style_bun contents=\"9\"/></style_definitions>");
    EXPECT_EQ(styles.CreateStyleBun()->GetId(), 10);
    // A hand-edited file whose last id + 1 is taken: the highest id + 1.
    read("<style_definitions><style_bun contents=\"4\"/><style_bun contents=\"3\"/></style_definitions>");
    // The last id gives 3 + 1 = 4, which is taken, so the highest gives 4 + 1 = 5.
    EXPECT_EQ(styles.CreateStyleBun()->GetId(), 5);
    // A pasted definition whose id is taken gets a free one.
    auto pasted = std::make_unique<CM0602_StyleBun>(nullptr, 4);
    // The section now holds 4, 3 and 5. The given 4 is taken, so the new id is 5 + 1 = 6, and the
    // caller must read it from the returned pointer.
    EXPECT_EQ(styles.AddStyleBun(std::move(pasted))->GetId(), 6);
}

TEST(StyleDefinitions, SectionRoundTripKeepsLineBreaksAndSettings)
{
    CKSX doc;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    // Holds the characters that the file form replaces: line breaks, quotes, angle brackets, an
    // ampersand and the full-width yen sign.
    WithText(styles, QStringLiteral("a\rb\r<C xF=\"x\"/> & ￥"));
    CXmlElement element(QStringLiteral("style_definitions"));
    ASSERT_EQ(styles.Save(element), 0);
    const QString xml = CXmlWriter::Write(element, CXmlWriter::Options());
    // A line break is written as ￥ｎ, so a ￥ of the text itself is doubled; otherwise reading could
    // not tell the two apart. The markup characters become their full-width forms.
    EXPECT_TRUE(xml.contains(QStringLiteral("a￥ｎb￥ｎ＜C xF=”x”/＞ ＆ ￥￥</style_bun>"))) << xml.toStdString();

    CKSX other;
    std::unique_ptr<CXmlElement> root = CXmlReader::Parse(xml);
    ASSERT_TRUE(root);
    root->SetAttribute(QStringLiteral("return_right"), QStringLiteral("ja"));
    ASSERT_EQ(other.m_pStyleDefinitions->OpenKSX(*root), 0);
    EXPECT_EQ(other.m_pStyleDefinitions->m_nReturnRight, 1);
    ASSERT_EQ(other.m_pStyleDefinitions->GetStyleBunCount(), 1);
    EXPECT_EQ(other.m_pStyleDefinitions->GetStyleBun(0)->GetText(), QStringLiteral("a\rb\r<C xF=\"x\"/> & ￥"));

    root->SetAttribute(QStringLiteral("return_right"), QStringLiteral("no"));
    // The second read goes into the section that was filled above. Its copy element has no
    // attributes, which must give an empty suffix.
    root->ClearChildren();
    root->AppendElement(QStringLiteral("copy"));
    ASSERT_EQ(other.m_pStyleDefinitions->OpenKSX(*root), 0);
    EXPECT_EQ(other.m_pStyleDefinitions->m_nReturnRight, 0);
    EXPECT_EQ(other.m_pStyleDefinitions->m_pCopy->m_strSuffix, "");
}

// Column tags with the default template: <C xF="name"/>.
TEST(StyleDefinitions, ColumnTagsAreFoundAndRenamedEverywhere)
{
    CKSX doc;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    // Each text is searched for column N and then renamed from N to M. Rows with hasN false must
    // come out unchanged: the NN row shows that the whole name has to match.
    const struct {
        QString text;
        bool hasN;
        QString renamed; // N -> M
    } cases[] = {
        {"<C xF=\"N\"/>", true, "<C xF=\"M\"/>"},
        {"a<C xF=\"O\"/>b<C xF=\"N\"/>c\r<C xF=\"N\"/>", true, "a<C xF=\"O\"/>b<C xF=\"M\"/>c\r<C xF=\"M\"/>"},
        {"<C xF=\"NN\"/>", false, "<C xF=\"NN\"/>"},
        {"<C xF=\"N", false, "<C xF=\"N"},                             // start text without an end
        {"\"/>x<C xF=\"N\"/>", true, "\"/>x<C xF=\"M\"/>"},           // a stray end text first
        {"<C xF=\"O\"/>\"/><C xF=\"N\"/>", true, "<C xF=\"O\"/>\"/><C xF=\"M\"/>"},
        {"no tags", false, "no tags"},
    };
    for (const auto& c : cases) {
        CM0602_StyleBun* definition = WithText(styles, c.text);
        EXPECT_EQ(definition->HasField("N"), c.hasN) << c.text.toStdString();
        definition->UpdateFieldName(CMapRenamer("N", "M"));
        EXPECT_EQ(definition->GetText(), c.renamed);
    }
    // All seven texts are still in the section. O stands in two of them, while N is left only in
    // the tag without an end, which does not count.
    EXPECT_TRUE(styles.IsFieldUsed("O"));
    EXPECT_FALSE(styles.IsFieldUsed("N"));

    // The tags follow the style sheet's own template.
    doc.m_pInitial->m_XMLField.SetComment(QStringLiteral("[%field_name%]"));
    CM0602_StyleBun* own = WithText(styles, "[N] and [P]");
    EXPECT_TRUE(own->HasField("P"));
    styles.UpdateFieldName(CMapRenamer("N", "Q"));
    EXPECT_EQ(own->GetText(), "[Q] and [P]");
}

TEST(StyleDefinitions, EditorStatesToggleTextAndNeverClearOtherEdits)
{
    CKSX doc;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    CM0602_StyleBun* a = WithText(styles, "old");
    CM0602_StyleBun* b = WithText(styles, "same");
    // Captures the before side for the whole section, so a already has one when it is asked for
    // again below.
    styles.CreateUndoStyleBun(true);
    CM0602_UndoStyleBun::ViewState view;
    view.editorText = "edited";
    view.nodeId = 42;
    view.selectionEnd = 3;
    // The null return says that nothing was captured. A second capture would replace the text that
    // undo has to go back to.
    EXPECT_EQ(a->CreateUndoStyleBun(view, true), nullptr); // the first capture stays
    EXPECT_EQ(a->GetUndo(true)->m_strStyleBunText, "old");
    a->SetText("new");
    // Set before the after side is captured, because that state records the flag along with the
    // text.
    doc.m_bModified = true;
    CM0602_UndoStyleBun* after = a->CreateUndoStyleBun(view, false);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_view.nodeId, 42);
    EXPECT_TRUE(after->m_bModified);
    styles.CreateUndoStyleBun(false);

    styles.SwitchUndoStyleBun(true);
    EXPECT_EQ(a->GetText(), "old");
    // Going back to the old text must not clear the flag, since it may stand for other edits in
    // the document.
    EXPECT_TRUE(doc.m_bModified);
    // Neither captured state holds this text, so it would be lost if the next call wrote the
    // before text again.
    a->SetText("typed after the switch");
    styles.SwitchUndoStyleBun(true); // the state already shown: nothing changes
    EXPECT_EQ(a->GetText(), "typed after the switch");
    styles.SwitchUndoStyleBun(false);
    EXPECT_EQ(a->GetText(), "new");
    EXPECT_EQ(b->GetText(), "same");

    doc.m_bModified = false;
    styles.SwitchUndoStyleBun(true);
    EXPECT_TRUE(doc.m_bModified); // the text changed back, so the document differs from the saved one

    // Drops the captured states and also the note of which side is shown, which was the before
    // side after the last switch.
    styles.DeleteUndoStyleBun();
    EXPECT_EQ(a->GetUndo(true), nullptr);
    EXPECT_FALSE(a->IsBeforeShown());
}

TEST(StyleDefinitions, UnusedDefinitionsGoAndTheRestAreRenumbered)
{
    CKSX doc;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    CM05_ProcedureFlow& flow = *doc.m_pProcedureFlow;
    WithText(styles, "1");
    CM0602_StyleBun* used = WithText(styles, "2");
    WithText(styles, "3");
    CM0501_StyleBun* node = flow.AddStyleBun(std::make_unique<CM0501_StyleBun>(&flow, &flow));
    // The flow already owns the node through AddStyleBun; this call puts it into the tree, and
    // SetLink then binds it to definition 2.
    flow.InsertAfter(node, nullptr);
    node->SetLink(used, false);
    EXPECT_EQ(styles.GetUserComment(*used), "style_bun name=\"\" contents=\"2\"");
    // Keeps what the nodes of the flow are bound to. Definitions 1 and 3 go, and 2 becomes 1 while
    // staying the same object, so pointers to it hold.
    styles.DeleteUnusedStyleBun(flow);
    ASSERT_EQ(styles.GetStyleBunCount(), 1);
    EXPECT_EQ(styles.GetStyleBun(0), used);
    EXPECT_EQ(used->GetId(), 1);
    // The node's own number is written again from its bound definition, which now has id 1.
    flow.UpdateLinkIds();
    EXPECT_EQ(node->m_nContents, 1);
}
