/*
 * Checks the one-level undo of the procedure flow. UndoDoc loads a small flow with its statement
 * and condition definitions, and its references point into one CKSX. Each case takes a snapshot,
 * edits the document, commits, undoes and then compares the document with its earlier state. The
 * comparison is by text: State writes the three sections through a separate undo object, so equal
 * strings mean equal definitions and equal tree state.
 */
#include "core/ClipboardService.h"
#include "model/KSX.h"
#include "model/M05_CopyProcedureFlow.h"
#include "model/M05_UndoProcedureFlow.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

namespace {
using Item = CM0500_StyleItem;

struct UndoDoc {
    CModelTestApp app;
    // Members are built in this order: app exists before doc and outlives it, and the references
    // below can be bound because doc is already there.
    CKSX doc;
    CM05_ProcedureFlow& flow = *doc.m_pProcedureFlow;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    CM07_IfDefinitions& ifs = *doc.m_pIfDefinitions;
    CM05_UndoProcedureFlow& undo = *doc.m_pUndoProcedureFlow;

    UndoDoc()
    {
        // Top(0) is A, which uses definition 1. Top(1) is the condition C, holding B (definition
        // 2) and a shortcut to A, which carries linkto instead of contents.
        const QString flowXml = "<procedure_flow><style_bun name=\"A\" contents=\"1\"/>"
                                "<if name=\"C\" contents=\"1\"><style_bun name=\"B\" contents=\"2\"/>"
                                "<style_bun name=\"A\" linkto=\"1\"/></if></procedure_flow>";
        const QString styleXml = "<style_definitions return_right=\"no\"><style_bun contents=\"1\">text A</style_bun>"
                                 "<style_bun contents=\"2\">text B</style_bun></style_definitions>";
        const QString ifXml = "<if_definitions><if contents=\"1\"><group logical_operator=\"or\"/></if></if_definitions>";
        EXPECT_EQ(flow.OpenKSX(*CXmlReader::Parse(flowXml)), 0);
        EXPECT_EQ(styles.OpenKSX(*CXmlReader::Parse(styleXml)), 0);
        EXPECT_EQ(ifs.OpenKSX(*CXmlReader::Parse(ifXml)), 0);
        // The flow is read before the definitions it names, so its nodes can be bound only when
        // all three sections are in.
        doc.ResolveLinks();
    }
    // The three sections as a snapshot writes them, with tree state.
    QString State()
    {
        // A separate object keeps the snapshot held by undo untouched, so State can be called
        // between CreateSnapshot and Undo.
        CM05_UndoProcedureFlow probe(&doc);
        EXPECT_EQ(probe.CreateSnapshot(), 0);
        return probe.GetSnapshotText();
    }
    // Every node bound, with ids that name its definition.
    void ExpectBound()
    {
        for (const auto& node : flow.GetStyleBunRegistry()) {
            ASSERT_NE(node->GetLink(), nullptr);
            // A shortcut keeps its id in m_nLinkTo, other statement nodes in m_nContents; for A
            // and its shortcut both must be 1.
            EXPECT_EQ(node->IsShortcut() ? node->m_nLinkTo : node->m_nContents, node->GetLink()->GetId());
        }
        for (const auto& node : flow.GetIfRegistry())
            ASSERT_NE(node->GetLink(), nullptr);
    }
    Item* Top(int i) { return flow.GetChildren().at(size_t(i)); }
};
} // namespace

TEST(UndoProcedureFlow, SnapshotCarriesTreeStateAndTheDefinitions)
{
    UndoDoc d;
    d.Top(1)->m_nTreeItemState = Item::kCollapsed;
    ASSERT_EQ(d.undo.CreateSnapshot(), 0);
    const QString text = d.undo.GetSnapshotText();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"UTF-16\"?>"));
    EXPECT_FALSE(text.contains("\t"));
    std::unique_ptr<CXmlElement> root = CXmlReader::Parse(text);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->Name(), "kelvaran_style_sheet");
    EXPECT_EQ(root->Attribute("ver"), "1");
    QStringList names;
    for (const CXmlElement* child : root->Elements())
        names << child->Name();
    EXPECT_EQ(names, (QStringList {"procedure_flow", "style_definitions", "if_definitions"}));
    EXPECT_EQ(root->FirstElement("procedure_flow")->Elements().at(1)->Attribute("tree_item_state"), "1");
    // Nothing to undo until the edit is committed.
    EXPECT_FALSE(d.undo.CanUndo());
}

TEST(UndoProcedureFlow, UndoTakesBackInsertDeleteAndPaste)
{
    struct Case {
        const char* what;
        std::function<void(UndoDoc&)> edit;
    };
    const Case cases[] = {
        {"insert", [](UndoDoc& d) { ASSERT_TRUE(d.flow.InsertIfAfter(&d.flow, d.Top(0))); }},
        {"delete", [](UndoDoc& d) {
             // With A and its shortcut gone, nothing uses definition 1 and the next call drops it,
             // so undo has to bring back the flow and the definitions together.
             d.flow.DeleteItemWithShortcuts(d.Top(0)); // A with its shortcut inside C
             d.doc.DeleteUnusedDefinitions();
         }},
        {"paste", [](UndoDoc& d) {
             CClipboardService::Install(std::make_unique<CMemoryClipboard>());
             CM05_CopyProcedureFlow copy(&d.flow, &d.styles, &d.ifs);
             ASSERT_EQ(copy.Copy(d.Top(1)), 0);
             // A second object does the paste, so the content has to come through the clipboard
             // and not from the object that copied it.
             CM05_CopyProcedureFlow paste(&d.flow, &d.styles, &d.ifs);
             ASSERT_EQ(paste.Paste(d.Top(0)), 0);
             paste.Adopt();
             CClipboardService::Install(nullptr);
         }},
        {"statement text and copy rule", [](UndoDoc& d) {
             d.styles.GetStyleBun(0)->SetText("changed");
             // This setting belongs to the section and not to a node; it was loaded as 0 from
             // return_right="no" and must return to 0.
             d.styles.m_nReturnRight = 1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UndoDoc d;
        // Collapsed before the first State call, so the tree state is part of what undo must
        // restore.
        d.Top(1)->m_nTreeItemState = Item::kCollapsed;
        const QString before = d.State();
        ASSERT_EQ(d.undo.CreateSnapshot(), 0);
        c.edit(d);
        d.undo.Commit();
        // Guards the case itself: an edit without effect would let the comparison after the undo
        // pass for nothing.
        ASSERT_NE(d.State(), before);
        // Draws an id after the edit, as the mark that the ids of restored nodes must exceed.
        const int lastItemId = d.flow.NextItemId();

        ASSERT_TRUE(d.undo.CanUndo());
        ASSERT_EQ(d.undo.Undo(), 0);
        d.undo.Clear();
        EXPECT_EQ(d.State(), before);
        d.ExpectBound();
        EXPECT_EQ(d.Top(1)->m_nTreeItemState, Item::kCollapsed);
        EXPECT_EQ(d.styles.m_nReturnRight, 0);
        // The shortcut inside C shares A's definition again.
        EXPECT_EQ(static_cast<CM0501_StyleBun*>(d.Top(1)->GetChildren().at(1))->GetLink(),
                  static_cast<CM0501_StyleBun*>(d.Top(0))->GetLink());
        // Restored nodes never reuse an item id a view may still hold.
        EXPECT_GT(d.Top(0)->GetItemId(), lastItemId);

        // One level only: a second undo finds nothing and changes nothing.
        EXPECT_FALSE(d.undo.CanUndo());
        // Undo returns 0 when it restored something and 1 when there was nothing to undo.
        EXPECT_EQ(d.undo.Undo(), 1);
        EXPECT_EQ(d.State(), before);
    }
}
