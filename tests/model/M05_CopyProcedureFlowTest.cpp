/*
 * Exercises copying procedure-flow nodes to the clipboard as XML and pasting them into the same or
 * another document. Doc builds a bound document from XML fragments and dumps its state as one
 * string, so a test can show that a paste changed nothing. A paste has two steps: Paste puts the
 * nodes among the target's children while the helper still holds them and their definitions, and
 * Adopt then registers both with the document. A helper that goes out of scope after a failed or
 * refused paste must leave the state string as it was.
 */
#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"
#include "model/KSX.h"
#include "model/M05_CopyProcedureFlow.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
using Item = CM0500_StyleItem;

// A document read from XML fragments of its three flow sections, bound as after opening.
struct Doc {
    // Must stay the first member: the references below are initialised in declaration order and
    // dereference its section pointers.
    CKSX doc;
    CM05_ProcedureFlow& flow = *doc.m_pProcedureFlow;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    CM07_IfDefinitions& ifs = *doc.m_pIfDefinitions;

    Doc(const QString& flowXml, const QString& styleXml, const QString& ifXml = "<if_definitions/>")
    {
        // Pairs each fragment with the section that reads it, so the three go through one
        // parse-and-check path although the section types differ.
        for (const auto& [xml, open] : std::initializer_list<std::pair<QString, std::function<int(const CXmlElement&)>>> {
                 {flowXml, [&](const CXmlElement& e) { return flow.OpenKSX(e); }},
                 {styleXml, [&](const CXmlElement& e) { return styles.OpenKSX(e); }},
                 {ifXml, [&](const CXmlElement& e) { return ifs.OpenKSX(e); }}}) {
            // The null test short-circuits, so a malformed fragment fails the expectation instead
            // of being dereferenced. The remaining fragments are still read.
            std::unique_ptr<CXmlElement> root = CXmlReader::Parse(xml);
            EXPECT_TRUE(root && open(*root) == 0) << xml.toStdString();
        }
        // Has to follow all three reads, because a node's number in the flow names a definition
        // that lives in another section.
        doc.ResolveLinks();
    }
    // Returns a new helper over the same sections on each call. A temporary is enough for Copy; a
    // paste needs a named helper that lives until Adopt or Refuse.
    CM05_CopyProcedureFlow Helper() { return CM05_CopyProcedureFlow(&flow, &styles, &ifs); }
    // The whole state a paste must not touch when it fails.
    QString State() const
    {
        std::unique_ptr<CXmlElement> root = doc.BuildXml();
        EXPECT_TRUE(root);
        QString out;
        // Keeps the three sections a paste works on; the rest of the document is left out of the
        // comparison.
        for (const auto& child : root->Children())
            if (child.element && (child.element->Name() == "procedure_flow" || child.element->Name() == "style_definitions"
                                  || child.element->Name() == "if_definitions"))
                out += Dump(*child.element);
        // The registry sizes are added because the XML follows the tree, where a node that is
        // registered but has no parent need not show up.
        return out + QStringLiteral("|%1/%2/%3").arg(flow.GetStyleBunRegistry().size()).arg(flow.GetIfRegistry().size())
                         .arg(flow.GetBranchRegistry().size());
    }
    static QString Dump(const CXmlElement& e)
    {
        // Writes name, attributes, text and child elements recursively and skips children that are
        // not elements. Nothing is escaped, so the result serves for comparing, not for parsing
        // again.
        QString out = u'<' + e.Name();
        for (const auto& [name, value] : e.Attributes())
            out += QStringLiteral(" %1=\"%2\"").arg(name, value);
        out += u'>' + e.Text();
        for (const auto& child : e.Children())
            if (child.element)
                out += Dump(*child.element);
        return out + QStringLiteral("</%1>").arg(e.Name());
    }
};

// Source: a top statement A and a condition C holding two shortcuts of A around an own B.
const QString kSourceFlow = "<procedure_flow><style_bun name=\"A\" contents=\"1\"/>"
                            "<if name=\"C\" contents=\"1\"><style_bun name=\"A\" linkto=\"1\"/>"
                            "<style_bun name=\"B\" contents=\"2\"/><style_bun name=\"A\" linkto=\"1\"/></if></procedure_flow>";
// The ids match the flow above: "contents" 1 and both "linkto" 1 name text A, "contents" 2 names
// text B.
const QString kSourceStyles = "<style_definitions><style_bun contents=\"1\">text A</style_bun>"
                              "<style_bun contents=\"2\">text B</style_bun></style_definitions>";
const QString kSourceIfs = "<if_definitions><if contents=\"1\"><group logical_operator=\"or\">"
                           "<field name=\"価格\" object1=\"の数字が\" object2=\"数字：5000\" relational_operator=\"より小さい\"/>"
                           "</group></if></if_definitions>";
// Target: definitions 5 and 12, so pasted definitions start at 13.
const QString kTargetFlow = "<procedure_flow><style_bun name=\"X\" contents=\"5\"/><style_bun name=\"Y\" contents=\"12\"/>"
                            "</procedure_flow>";
// The gap between 5 and 12 tells numbering by highest id (13) apart from numbering by count (3).
const QString kTargetStyles = "<style_definitions><style_bun contents=\"5\">x</style_bun>"
                              "<style_bun contents=\"12\">y</style_bun></style_definitions>";

// Gives each test its own in-memory clipboard and takes it out afterwards, so copied text cannot
// leak from one test into the next.
struct ClipboardFixture : ::testing::Test {
    CModelTestApp app;
    void SetUp() override { CClipboardService::Install(std::make_unique<CMemoryClipboard>()); }
    void TearDown() override { CClipboardService::Install(nullptr); }
};

// The cast is unchecked, so the caller must name the node's real type. An index outside the
// children makes at() throw.
template <class T>
T* Child(const Item& node, int index)
{
    return static_cast<T*>(node.GetChildren().at(size_t(index)));
}
} // namespace

using CopyProcedureFlow = ClipboardFixture;

// Follows one condition from source to target and checks the state twice: after Paste, while the
// helper holds the new nodes, and after Adopt.
TEST_F(CopyProcedureFlow, CopiedConditionPastesIntoAnotherDocumentWithRenumberedDefinitions)
{
    Doc source(kSourceFlow, kSourceStyles, kSourceIfs);
    auto* condition = Child<CM0503_If>(source.flow, 1);
    // Set to a value other than the default, so that the checks below can show that the tree state
    // does not travel.
    condition->m_nTreeItemState = Item::kCollapsed;
    ASSERT_EQ(source.Helper().Copy(condition), 0);

    // The copying helper was a temporary and is gone by now, so the text has to stand on its own.
    const QString text = GetClipboardText(CClipboardService::kProcedureFlow);
    std::unique_ptr<CXmlElement> clip = CXmlReader::Parse(text);
    ASSERT_TRUE(clip);
    EXPECT_FALSE(text.startsWith("<?xml"));
    EXPECT_FALSE(text.contains("tree_item_state"));
    // A's definition is shared by two shortcuts but travels once.
    EXPECT_EQ(clip->FirstElement("style_definitions")->Elements().size(), 2u);
    EXPECT_EQ(clip->FirstElement("if_definitions")->Elements().size(), 1u);

    Doc target(kTargetFlow, kTargetStyles);
    // Compared at the end, where it must differ. That also shows that State notices a paste that
    // took effect.
    const QString before = target.State();
    CM05_CopyProcedureFlow paste = target.Helper();
    ASSERT_EQ(paste.Paste(Child<Item>(target.flow, 0)), 0);
    EXPECT_FALSE(paste.IsOwning());

    // Right after X; nothing registered in the document yet.
    ASSERT_EQ(target.flow.GetChildren().size(), 3u);
    auto* pasted = Child<CM0503_If>(target.flow, 1);
    EXPECT_EQ(paste.GetTopNodes(), std::vector<Item*> {pasted});
    EXPECT_EQ(pasted->m_nTreeItemState, Item::kExpanded);
    // Still X and Y, although the tree already has three top nodes: the pasted nodes are in the
    // helper's list until Adopt.
    EXPECT_EQ(target.flow.GetStyleBunRegistry().size(), 2u);
    EXPECT_EQ(target.styles.GetStyleBunCount(), 2);
    ASSERT_EQ(paste.GetStyleBunList().size(), 3u);

    const auto* first = Child<CM0501_StyleBun>(*pasted, 0);
    const auto* own = Child<CM0501_StyleBun>(*pasted, 1);
    const auto* last = Child<CM0501_StyleBun>(*pasted, 2);
    EXPECT_TRUE(first->IsShortcut());
    // The highest id in the target is 12, so A's definition goes from 1 to 13 and B's from 2 to
    // 14. A itself was not copied, yet its definition came along because the shortcuts need it,
    // and both still share it.
    EXPECT_EQ(first->m_nLinkTo, 13);
    EXPECT_EQ(first->GetLink()->GetText(), "text A");
    EXPECT_EQ(last->GetLink(), first->GetLink());
    EXPECT_EQ(own->m_nContents, 14);
    EXPECT_EQ(own->GetLink()->GetText(), "text B");
    // Condition definitions are numbered separately from statement definitions. The target had
    // none, so the first one gets 1.
    EXPECT_EQ(pasted->m_nContents, 1);
    EXPECT_EQ(pasted->GetLink()->GetGroup()->GetLogicalOperator(), 1);
    EXPECT_EQ(pasted->GetLink()->GetGroup()->GetFieldCount(), 1);

    // Hands over nodes and definitions: 2 + 3 statement nodes, 2 + 2 statement definitions and one
    // condition with its definition.
    paste.Adopt();
    EXPECT_EQ(target.flow.GetStyleBunRegistry().size(), 5u);
    EXPECT_EQ(target.flow.GetIfRegistry().size(), 1u);
    EXPECT_EQ(target.styles.GetStyleBunCount(), 4);
    EXPECT_EQ(target.styles.FindStyleBun(14), own->GetLink());
    EXPECT_EQ(target.ifs.FindIf(1), pasted->GetLink());
    EXPECT_EQ(target.flow.FindItem(own->GetItemId()), own);
    // The document keeps what it adopted through the clean-up before a save.
    target.doc.DeleteUnusedDefinitions();
    // X, Y, A and B make 4. A's definition has two shortcuts and no own node here, and still
    // counts as used.
    EXPECT_EQ(target.styles.GetStyleBunCount(), 4);
    EXPECT_EQ(own->GetLink()->GetText(), "text B");
    EXPECT_NE(target.State(), before);
}

TEST_F(CopyProcedureFlow, RootCopyPastesFirstInOrderAndSameDocumentPasteRenamesOwnNodes)
{
    Doc source(kSourceFlow, kSourceStyles, kSourceIfs);
    // Copying the root takes its top nodes, A and C, and not the root itself.
    ASSERT_EQ(source.Helper().Copy(&source.flow), 0);

    Doc target(kTargetFlow, kTargetStyles);
    CM05_CopyProcedureFlow paste = target.Helper();
    // With the root as target the nodes go in front of X, in their copied order, giving A, C, X,
    // Y.
    ASSERT_EQ(paste.Paste(&target.flow), 0);
    paste.Adopt();
    const auto& top = target.flow.GetChildren();
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(static_cast<CM0501_StyleBun*>(top[0])->m_strName, "A");
    EXPECT_EQ(top[1]->GetType(), Item::kIf);
    EXPECT_EQ(static_cast<CM0501_StyleBun*>(top[2])->m_strName, "X");
    // The pasted shortcuts of A now share the pasted A's definition.
    EXPECT_EQ(Child<CM0501_StyleBun>(*top[1], 0)->GetLink(), static_cast<CM0501_StyleBun*>(top[0])->GetLink());

    // Pasting A into its own document gives the copy a name of its own.
    ASSERT_EQ(source.Helper().Copy(Child<Item>(source.flow, 0)), 0);
    // The helper needs a name here, since Adopt has to be called on the object that did the paste.
    CM05_CopyProcedureFlow again = source.Helper();
    ASSERT_EQ(again.Paste(Child<Item>(source.flow, 0)), 0);
    again.Adopt();
    const auto* copy = Child<CM0501_StyleBun>(source.flow, 1);
    EXPECT_EQ(copy->m_strName, "Aのコピー");
    // The source uses definitions 1 and 2, so the copy of A gets 3 with the same text.
    EXPECT_EQ(copy->m_nContents, 3);
    EXPECT_EQ(copy->GetLink()->GetText(), "text A");

    // A pasted shortcut of A finds A again; a pasted own node keeps its own copy of the text.
    auto* shortcutA = Child<Item>(*Child<Item>(source.flow, 2), 0);
    // The text is changed just for the copy and then set back, so the changed text can reach the
    // pasted node through the clipboard alone.
    source.styles.FindStyleBun(2)->SetText("text B changed later");
    ASSERT_EQ(source.Helper().Copy(Child<Item>(source.flow, 2)), 0);
    source.styles.FindStyleBun(2)->SetText("text B");
    CM05_CopyProcedureFlow shortcuts = source.Helper();
    ASSERT_EQ(shortcuts.Paste(&source.flow), 0);
    shortcuts.Adopt();
    auto* pasted = Child<Item>(source.flow, 0);
    EXPECT_EQ(Child<CM0501_StyleBun>(*pasted, 0)->GetLink(), static_cast<CM0501_StyleBun*>(shortcutA)->GetLink());
    // Not renumbered: definition 1 is in this document, so the shortcut keeps pointing at it.
    EXPECT_EQ(Child<CM0501_StyleBun>(*pasted, 0)->m_nLinkTo, 1);
    EXPECT_EQ(Child<CM0501_StyleBun>(*pasted, 1)->GetLink()->GetText(), "text B changed later");
    EXPECT_FALSE(Child<CM0501_StyleBun>(*pasted, 1)->IsShortcut());
}

// Runs each bad clipboard against a new document and compares the state twice, with the helper
// alive and after its destructor. A successful but refused paste follows.
TEST_F(CopyProcedureFlow, FailedOrRefusedPasteLeavesTheDocumentAsItWas)
{
    // P sits directly in a branch, which holds conditions only, so pasting a statement next to P
    // has to fail.
    const QString branchFlow = "<procedure_flow><style_bun name=\"X\" contents=\"5\"/><branch>"
                               "<if name=\"P\" contents=\"1\"><style_bun name=\"Q\" contents=\"12\"/></if></branch>"
                               "</procedure_flow>";
    const QString statementClip = "<copy_procedure_flow><procedure_flow><style_bun name=\"N\" contents=\"3\"/>"
                                  "</procedure_flow><style_definitions><style_bun contents=\"3\">n</style_bun>"
                                  "</style_definitions><if_definitions/></copy_procedure_flow>";
    // One failing input; the label is printed with a failed check so that the case can be told
    // from the others.
    struct Case {
        const char* what;
        std::optional<QString> clipboard; // none: the clipboard holds no flow
        int targetPath;                    // 0: the first top node; 1: the condition inside the branch
    };
    const Case cases[] = {
        {"empty clipboard", std::nullopt, 0},
        {"not well-formed", QStringLiteral("<copy_procedure_flow><procedure_flow>"), 0},
        {"another copy's text", QStringLiteral("<copy_record_selection><procedure_flow/></copy_record_selection>"), 0},
        {"statement under a branch", statementClip, 1},
        {"node without its definition",
         QStringLiteral("<copy_procedure_flow><procedure_flow><style_bun name=\"N\" contents=\"3\"/></procedure_flow>"
                        "<style_definitions/></copy_procedure_flow>"),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new clipboard for each case, so the text of the case before cannot stand in for a
        // missing one.
        CClipboardService::Install(std::make_unique<CMemoryClipboard>());
        if (c.clipboard) {
            ASSERT_TRUE(SetClipboardText(*c.clipboard, CClipboardService::kProcedureFlow));
        }
        Doc target(branchFlow, kTargetStyles, "<if_definitions><if contents=\"1\"/></if_definitions>");
        const QString before = target.State();
        // Path 1 goes through top node 1, the branch, to its first child, P.
        Item* onto = c.targetPath == 0 ? Child<Item>(target.flow, 0)
                                       : Child<Item>(*Child<Item>(target.flow, 1), 0);
        {
            CM05_CopyProcedureFlow paste = target.Helper();
            EXPECT_EQ(paste.Paste(onto), 1);
            // After a failure the helper still owns what it read, unlike after the successful
            // paste in the first test.
            EXPECT_TRUE(paste.IsOwning());
            EXPECT_EQ(target.State(), before);
        }
        // The helper's destructor has run here, so this covers its clean-up as well.
        EXPECT_EQ(target.State(), before);
    }

    // A paste that succeeded but is refused is taken back when the helper goes.
    Doc target(kTargetFlow, kTargetStyles);
    const QString before = target.State();
    ASSERT_TRUE(SetClipboardText(statementClip, CClipboardService::kProcedureFlow));
    {
        CM05_CopyProcedureFlow paste = target.Helper();
        ASSERT_EQ(paste.Paste(&target.flow), 0);
        EXPECT_EQ(target.flow.GetChildren().size(), 3u);
        paste.Refuse();
    }
    // Compared after the block, when the helper is destroyed: the third top node and its
    // definition must be gone again.
    EXPECT_EQ(target.State(), before);
}

// One node without a definition does not fail the whole paste as long as others remain. When it is
// the sole node, as in the last case of the test above, Paste returns 1.
TEST_F(CopyProcedureFlow, NodeWithoutDefinitionIsDroppedWithItsSubtree)
{
    Doc target(kTargetFlow, kTargetStyles);
    CM05_CopyProcedureFlow paste = target.Helper();
    const QString text = "<copy_procedure_flow><procedure_flow><style_bun name=\"keep\" contents=\"7\"/>"
                         "<if name=\"lost\" contents=\"9\"><style_bun name=\"inner\" linkto=\"7\"/></if>"
                         "<style_bun name=\"also\" linkto=\"7\"/></procedure_flow>"
                         "<style_definitions><style_bun contents=\"7\">k</style_bun></style_definitions>"
                         "<if_definitions/></copy_procedure_flow>";
    // PasteText takes the text directly, so the clipboard plays no part here.
    ASSERT_EQ(paste.PasteText(text, &target.flow), 0);
    ASSERT_EQ(paste.GetTopNodes().size(), 2u);
    // "keep" and "also". The inner shortcut goes with its condition even though its own definition
    // 7 is in the text.
    EXPECT_EQ(paste.GetStyleBunList().size(), 2u);
    EXPECT_TRUE(paste.GetIfList().empty());
    const auto& top = target.flow.GetChildren();
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(static_cast<CM0501_StyleBun*>(top[0])->m_strName, "keep");
    EXPECT_EQ(static_cast<CM0501_StyleBun*>(top[1])->m_strName, "also");
    // Definition 7 became 13, one past the target's highest id 12, and the shortcut's number
    // followed.
    EXPECT_EQ(static_cast<CM0501_StyleBun*>(top[1])->m_nLinkTo, 13);
}
