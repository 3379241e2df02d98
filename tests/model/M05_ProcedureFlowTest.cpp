/*
 * Exercises the tree of statements, branches and conditions and its binding to the statement and
 * condition definitions kept in other sections. Registries hold the nodes at all depths, while
 * parent and child links give the order. A node names its definition by "contents" when it owns it
 * and by "linkto" when it is a shortcut; ResolveLinks turns these numbers into pointers after
 * reading. Deleting nodes leaves their definitions in place until DeleteUnusedDefinitions drops
 * them and renumbers the rest. FlowDoc supplies small documents from XML, and two tests go through
 * real files.
 */
#include "model/KSX.h"
#include "platform/Utf16TextFile.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
using Item = CM0500_StyleItem;

// The fixture has to be stored with bare \n line ends: a \r\n already in it would turn into
// \r\r\n.
QString FixtureText() { return QString::fromUtf8(ReadAllBytes(TestDataPath("ksx/full.ksx.txt"))).replace("\n", "\r\n"); }

// Lists the types of the direct children in order, without going deeper, so nested nodes need a
// call of their own.
QList<int> Types(const Item& node)
{
    QList<int> types;
    for (const Item* child : node.GetChildren())
        types << child->GetType();
    return types;
}

// The type is the caller's claim and is not checked, so tests compare Types first where the shape
// is in doubt.
template <class T>
T* Child(const Item& node, int index)
{
    return static_cast<T*>(node.GetChildren().at(size_t(index)));
}

// Reads a procedure flow and style definitions given as XML into a fresh document and binds them.
struct FlowDoc {
    // Declared ahead of the references because they are bound from it during construction.
    CKSX doc;
    CM05_ProcedureFlow& flow = *doc.m_pProcedureFlow;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    CM07_IfDefinitions& ifs = *doc.m_pIfDefinitions;

    // Returns 0 when each given fragment parsed and opened. An omitted fragment leaves its section
    // as the new document made it.
    int Read(const QString& flowXml, const QString& styleXml = QString(), const QString& ifXml = QString())
    {
        int result = 0;
        // Generic because the three sections have different types. It collects failures in result
        // rather than stopping, so later fragments are still read.
        const auto read = [&](const QString& xml, auto& section) {
            if (xml.isEmpty())
                return;
            std::unique_ptr<CXmlElement> root = CXmlReader::Parse(xml);
            result |= root ? section.OpenKSX(*root) : 1;
        };
        read(flowXml, flow);
        read(styleXml, styles);
        read(ifXml, ifs);
        // Runs after the three reads and even when one failed, so the tests look at a bound tree.
        doc.ResolveLinks();
        return result;
    }
    // Gives the flow as a string without the definitions. Text is left out, so a statement shows
    // up as an empty pair of tags.
    QString SaveFlow() const
    {
        CXmlElement element(QStringLiteral("procedure_flow"));
        EXPECT_EQ(flow.Save(element), 0);
        QString out;
        Write(element, out);
        return out;
    }
    // Appends to out and calls itself for each child element; comments and text are skipped and
    // values are not escaped.
    static void Write(const CXmlElement& e, QString& out)
    {
        out += u'<' + e.Name();
        for (const auto& [name, value] : e.Attributes())
            out += QStringLiteral(" %1=\"%2\"").arg(name, value);
        out += u'>';
        for (const auto& child : e.Children())
            if (child.element)
                Write(*child.element, out);
        out += QStringLiteral("</%1>").arg(e.Name());
    }
};
} // namespace

// Opens the fixture through a real file, so encoding, parsing and binding are covered together.
TEST(ProcedureFlow, FixtureFlowBindsOwnNodesAndShortcuts)
{
    CModelTestApp app;
    const QString path = app.Folder() + "in.ksx";
    // Written as UTF-16 with its byte order mark in front, while the fixture itself is stored as
    // UTF-8.
    ASSERT_TRUE(WriteAllBytes(path, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(FixtureText())));
    CKSX doc(path);
    ASSERT_EQ(doc.Open(), CKSX::kOpened);
    const CM05_ProcedureFlow& flow = *doc.m_pProcedureFlow;
    const CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;

    EXPECT_EQ(Types(flow), (QList<int> {Item::kStyleBun, Item::kBranch, Item::kIf, Item::kStyleBun}));
    // The registries count nodes at all depths, shortcuts included. That is why 11 statement nodes
    // share 4 definitions and 6 conditions share 3.
    EXPECT_EQ(flow.GetStyleBunRegistry().size(), 11u);
    EXPECT_EQ(flow.GetBranchRegistry().size(), 2u);
    EXPECT_EQ(flow.GetIfRegistry().size(), 6u);
    EXPECT_EQ(styles.GetStyleBunCount(), 4);
    EXPECT_EQ(doc.m_pIfDefinitions->GetIfCount(), 3);
    EXPECT_EQ(styles.m_nReturnRight, 0);
    EXPECT_EQ(styles.m_pCopy->m_strSuffix, "_複製");

    const auto* branch = Child<CM0502_Branch>(flow, 1);
    EXPECT_EQ(branch->m_strComment, "価格で分ける");
    const auto* cheap = Child<CM0503_If>(*branch, 0);
    const auto* cheapShortcut = Child<CM0503_If>(flow, 2);
    EXPECT_EQ(cheap->GetLink(), doc.m_pIfDefinitions->FindIf(1));
    // A shortcut has no definition of its own; it points to the very object its source uses, so a
    // change through one shows in the other.
    EXPECT_EQ(cheapShortcut->GetLink(), cheap->GetLink());
    EXPECT_TRUE(cheapShortcut->IsShortcut());
    EXPECT_EQ(cheapShortcut->m_nLinkTo, 1);
    // Nested condition and its shortcut under a branch inside a condition.
    const auto* last = Child<CM0503_If>(*cheap, 1);
    // Goes to the branch's second condition and from there to the branch that is its first child.
    const auto* innerBranch = Child<CM0502_Branch>(*Child<CM0503_If>(*branch, 1), 0);
    EXPECT_EQ(Child<CM0503_If>(*innerBranch, 0)->GetLink(), last->GetLink());
    const auto* tail = Child<CM0501_StyleBun>(*last, 0);
    EXPECT_EQ(tail->GetLink(), styles.FindStyleBun(3));
    EXPECT_EQ(tail->GetLink()->GetText(), QStringLiteral("<C xF=\"ＩＳＢＮ\"/> ／ <C xF=\"見出し\"/>"));
    // A line break in the text is a single \r in memory, so the two in a row stand for a blank
    // line.
    EXPECT_EQ(styles.FindStyleBun(2)->GetText(), QStringLiteral("<C xF=\"価格\"/>円\r\r（税込）"));
    EXPECT_EQ(Child<CM0501_StyleBun>(*last, 1)->GetLink(), styles.FindStyleBun(1));
    EXPECT_EQ(styles.GetUserComment(*styles.FindStyleBun(4)), "style_bun name=\"番号\" contents=\"4\"");
    // The number a node would save must match the id of the definition it is bound to: "linkto"
    // for a shortcut, "contents" for an owner.
    for (const auto& node : flow.GetStyleBunRegistry()) {
        ASSERT_NE(node->GetLink(), nullptr);
        EXPECT_EQ(node->IsShortcut() ? node->m_nLinkTo : node->m_nContents, node->GetLink()->GetId());
    }
}

TEST(ProcedureFlow, ChildOperationsInsertMoveAndRefuse)
{
    FlowDoc d;
    CM05_ProcedureFlow& flow = d.flow;
    // kAfter without a reference appends at the end, and on an empty parent that is the first
    // place.
    auto* a = flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kAfter);
    auto* b = flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kAfter, a);
    auto* c = flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kAfter, b);
    // Copies the child list on each call, so a stored order does not change along with the tree.
    const auto order = [&] { return std::vector<Item*>(flow.GetChildren()); };
    EXPECT_EQ(order(), (std::vector<Item*> {a, b, c}));
    // Moving up from the first place wraps to the end. The result is the new index, here 2; moving
    // down from the last place wraps to 0 in the same way.
    EXPECT_EQ(flow.MoveUp(a), 2);
    EXPECT_EQ(order(), (std::vector<Item*> {b, c, a}));
    EXPECT_EQ(flow.MoveDown(a), 0);
    EXPECT_EQ(order(), (std::vector<Item*> {a, b, c}));
    // An ordinary step: a goes from index 0 to 1.
    EXPECT_EQ(flow.MoveDown(a), 1);
    EXPECT_EQ(order(), (std::vector<Item*> {b, a, c}));

    auto* first = flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kFirst);
    auto* before = flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kBefore, c);
    EXPECT_EQ(order(), (std::vector<Item*> {first, b, a, before, c}));

    // A node outside the children is no reference; a branch holds conditions only; a statement
    // holds nothing. Refused creations leave no node and no definition behind.
    CM0502_Branch* branch = flow.InsertBranch(&flow, CM05_ProcedureFlow::kAfter);
    ASSERT_NE(branch, nullptr);
    // Counted after the branch was made, since it brings statements and definitions of its own.
    const size_t statements = flow.GetStyleBunRegistry().size();
    const int definitions = d.styles.GetStyleBunCount();
    EXPECT_EQ(flow.InsertStyleBun(branch, CM05_ProcedureFlow::kAfter), nullptr);
    EXPECT_EQ(flow.InsertBranch(branch, CM05_ProcedureFlow::kFirst), nullptr);
    EXPECT_EQ(flow.InsertIf(a, CM05_ProcedureFlow::kAfter), nullptr);
    // kBefore needs a reference, whereas kAfter accepts null and appends.
    EXPECT_EQ(flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kBefore, nullptr), nullptr);
    EXPECT_EQ(flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kAfter, branch->GetChildren()[0]), nullptr);
    EXPECT_EQ(flow.CreateStyleBunShortcut(branch, *a, nullptr), nullptr);
    EXPECT_EQ(flow.GetStyleBunRegistry().size(), statements);
    EXPECT_EQ(d.styles.GetStyleBunCount(), definitions);
    // The nodes enforce the same rules themselves, so a direct insert that goes around the flow's
    // methods is refused too.
    EXPECT_FALSE(branch->InsertAfter(a, nullptr));
    EXPECT_FALSE(a->InsertFirst(b));

    const std::vector<Item*> kept = order();
    // The node is a grandchild of the flow. Removing it here does nothing and moving it gives -1,
    // because both act on direct children.
    flow.RemoveChild(branch->GetChildren()[0]);
    EXPECT_EQ(order(), kept);
    EXPECT_EQ(flow.MoveUp(branch->GetChildren()[0]), -1);
}

// A new branch comes with two conditions, each holding one statement, and all four get new
// definitions.
TEST(ProcedureFlow, NewBranchCreatesItsDefinitionsInOrder)
{
    FlowDoc d;
    // Three condition and five statement definitions come first, so the two number ranges differ
    // and a mix-up would show.
    for (int i = 0; i < 3; ++i)
        d.ifs.CreateIf();
    for (int i = 0; i < 5; ++i)
        d.styles.CreateStyleBun();
    CM0502_Branch* branch = d.flow.InsertBranch(&d.flow, CM05_ProcedureFlow::kAfter);
    ASSERT_EQ(Types(*branch), (QList<int> {Item::kIf, Item::kIf}));
    const auto* first = Child<CM0503_If>(*branch, 0);
    const auto* second = Child<CM0503_If>(*branch, 1);
    // The conditions take 4 and 5, after the three existing ones; their statements take 6 and 7,
    // after the five existing ones.
    EXPECT_EQ(first->m_nContents, 4);
    EXPECT_EQ(second->m_nContents, 5);
    EXPECT_EQ(Child<CM0501_StyleBun>(*first, 0)->m_nContents, 6);
    EXPECT_EQ(Child<CM0501_StyleBun>(*second, 0)->m_nContents, 7);
    // GetIf and GetStyleBun go by position from 0, unlike the Find methods, which go by id.
    // Position 3 therefore holds id 4, and position 6 holds id 7.
    EXPECT_EQ(d.ifs.GetIf(3), first->GetLink());
    EXPECT_EQ(d.styles.GetStyleBun(6), Child<CM0501_StyleBun>(*second, 0)->GetLink());
}

TEST(ProcedureFlow, ReadingSkipsWhatAParentMayNotHoldAndIgnoresTreeState)
{
    FlowDoc d;
    // The unknown element, the comment and the statement directly under the branch are skipped,
    // and reading still returns 0.
    ASSERT_EQ(d.Read("<procedure_flow tree_item_state=\"1\"><!--c--><folder/>"
                     "<branch comment=\"b\" tree_item_state=\"1\"><style_bun name=\"lost\" contents=\"1\"/>"
                     "<if name=\"x\" contents=\"1\"><style_bun name=\"s\" contents=\"0\"/></if></branch></procedure_flow>",
                     "<style_definitions><style_bun contents=\"1\">t</style_bun></style_definitions>"),
              0);
    ASSERT_EQ(Types(d.flow), (QList<int> {Item::kBranch}));
    const auto* branch = Child<CM0502_Branch>(d.flow, 0);
    EXPECT_EQ(branch->m_nTreeItemState, Item::kExpanded);
    EXPECT_EQ(Types(*branch), (QList<int> {Item::kIf}));
    // Just "s" is registered: the skipped statement leaves no node behind.
    EXPECT_EQ(d.flow.GetStyleBunRegistry().size(), 1u);
    // "contents" 0 names nothing: the node gets a new empty definition of its own.
    const auto* s = Child<CM0501_StyleBun>(*Child<CM0503_If>(*branch, 0), 0);
    // Definition 1 is in the file, so the new one gets 2.
    EXPECT_EQ(s->m_nContents, 2);
    EXPECT_EQ(s->GetLink()->GetText(), "");
    // The tree state is not written back. The condition keeps its number 1 although the file
    // defined no conditions, because a new definition took that id.
    EXPECT_EQ(d.SaveFlow(), "<procedure_flow><branch comment=\"b\"><if name=\"x\" contents=\"1\">"
                            "<style_bun name=\"s\" contents=\"2\"></style_bun></if></branch></procedure_flow>");
}

// Covers a shortcut to nothing, shortcuts that come before their owner and two owners of one
// definition, all in one flow.
TEST(ProcedureFlow, BindingResolvesMissingSharedAndDuplicateClaims)
{
    FlowDoc d;
    ASSERT_EQ(d.Read("<procedure_flow>"
                     "<style_bun name=\"missing\" linkto=\"7\"/>"
                     "<style_bun name=\"cut\" linkto=\"2\"/>"
                     "<style_bun name=\"own\" contents=\"2\"/>"
                     "<style_bun name=\"again\" contents=\"2\"/>"
                     "<if name=\"c1\" linkto=\"1\"><style_bun name=\"x\" contents=\"1\"/></if>"
                     "<if name=\"c2\" contents=\"1\"><style_bun name=\"y\" linkto=\"1\"/></if>"
                     "</procedure_flow>",
                     "<style_definitions><style_bun contents=\"1\">one</style_bun>"
                     "<style_bun contents=\"2\">two</style_bun></style_definitions>",
                     "<if_definitions><if contents=\"1\"/></if_definitions>"),
              0);
    const auto* missing = Child<CM0501_StyleBun>(d.flow, 0);
    const auto* cut = Child<CM0501_StyleBun>(d.flow, 1);
    const auto* own = Child<CM0501_StyleBun>(d.flow, 2);
    const auto* again = Child<CM0501_StyleBun>(d.flow, 3);
    // No definition 7 exists, so the node becomes the owner of a new one: 3, after 1 and 2. Its
    // link number goes back to 0.
    EXPECT_EQ(missing->m_nContents, 3);
    EXPECT_EQ(missing->m_nLinkTo, 0);
    // The shortcut comes before its owner in the file. Both bind to definition 2, so the order of
    // the nodes does not matter.
    EXPECT_EQ(cut->GetLink(), d.styles.FindStyleBun(2));
    EXPECT_TRUE(cut->IsShortcut());
    EXPECT_EQ(own->GetLink(), d.styles.FindStyleBun(2));
    EXPECT_FALSE(own->IsShortcut());
    // A second own claim gets a copy, so deleting one owner never strips the other.
    EXPECT_NE(again->GetLink(), own->GetLink());
    // The copy gets 4 because the node with the missing link has already taken 3.
    EXPECT_EQ(again->m_nContents, 4);
    EXPECT_EQ(again->GetLink()->GetText(), "two");
    // The same holds for conditions: c1 is a shortcut of c2, which comes after it.
    EXPECT_EQ(Child<CM0503_If>(d.flow, 5)->GetLink(), Child<CM0503_If>(d.flow, 4)->GetLink());
    EXPECT_TRUE(Child<CM0503_If>(d.flow, 4)->IsShortcut());

    std::vector<CM0501_StyleBun*> shortcuts;
    // The second claimant is not listed, since it now has its own copy of the definition.
    d.flow.GetShortcutStyleBunList(*own, shortcuts);
    EXPECT_EQ(shortcuts, (std::vector<CM0501_StyleBun*> {const_cast<CM0501_StyleBun*>(cut)}));
    shortcuts.clear();
    // Asked about a shortcut, the method adds nothing: shortcuts are found from their owner.
    d.flow.GetShortcutStyleBunList(*cut, shortcuts);
    EXPECT_TRUE(shortcuts.empty());
}

TEST(ProcedureFlow, ConditionShortcutCopiesTheWholeStructure)
{
    FlowDoc d;
    CM05_ProcedureFlow& flow = d.flow;
    // A new condition already holds one statement, which is why the copied structure below starts
    // with one.
    CM0503_If* source = flow.InsertIf(&flow, CM05_ProcedureFlow::kAfter);
    source->m_strName = "src";
    CM0502_Branch* branch = flow.InsertBranch(source, CM05_ProcedureFlow::kAfter);
    branch->m_strComment = "comment";
    CM0503_If* inner = flow.InsertIf(source, CM05_ProcedureFlow::kAfter);
    // Taken once the source is complete. The shortcut must leave this count alone, since its nodes
    // reuse the definitions that exist.
    const int definitions = d.styles.GetStyleBunCount();

    // The last argument is the node to insert after, so the shortcut lands at index 1, right
    // behind its source.
    CM0503_If* copy = flow.CreateIfShortcut(&flow, *source, source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(flow.IndexOf(copy), 1);
    EXPECT_EQ(copy->m_strName, "src");
    EXPECT_EQ(copy->m_nLinkTo, source->m_nContents);
    ASSERT_EQ(Types(*copy), (QList<int> {Item::kStyleBun, Item::kBranch, Item::kIf}));
    const auto* branchCopy = Child<CM0502_Branch>(*copy, 1);
    // A branch's comment stays behind, while a condition's name is copied.
    EXPECT_EQ(branchCopy->m_strComment, "");
    ASSERT_EQ(Types(*branchCopy), (QList<int> {Item::kIf, Item::kIf}));
    EXPECT_EQ(Child<CM0503_If>(*branchCopy, 1)->GetLink(), Child<CM0503_If>(*branch, 1)->GetLink());
    EXPECT_EQ(Child<CM0501_StyleBun>(*Child<CM0503_If>(*branchCopy, 0), 0)->GetLink(),
              Child<CM0501_StyleBun>(*Child<CM0503_If>(*branch, 0), 0)->GetLink());
    EXPECT_EQ(Child<CM0503_If>(*copy, 2)->GetLink(), inner->GetLink());
    EXPECT_EQ(d.styles.GetStyleBunCount(), definitions);
    // Each condition inside the copy has to be a shortcut too. An owner there would be a second
    // claim on the source's definition.
    for (const auto& node : flow.GetIfRegistry())
        EXPECT_TRUE(!copy->Contains(node.get()) || node->IsShortcut());
    // A shortcut may not be placed inside its own source.
    EXPECT_EQ(flow.CreateIfShortcut(inner, *source, nullptr), nullptr);
}

// Deleting an owner must also take the shortcuts to it and to the nodes below it, wherever they
// are in the flow.
TEST(ProcedureFlow, DeletingASubtreeTakesItsShortcutsAndFreesTheDefinitionsOnSave)
{
    FlowDoc d;
    CM05_ProcedureFlow& flow = d.flow;
    CM0501_StyleBun* keep = flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kAfter);
    CM0503_If* condition = flow.InsertIf(&flow, CM05_ProcedureFlow::kAfter);
    CM0502_Branch* branch = flow.InsertBranch(condition, CM05_ProcedureFlow::kAfter);
    (void)branch;
    // Shortcuts of the condition elsewhere, and of one of its statements under the kept flow.
    CM0503_If* cut = flow.CreateIfShortcut(&flow, *condition, keep);
    // A null reference appends, which gives four top nodes: keep, cut, the condition and this
    // shortcut.
    flow.CreateStyleBunShortcut(&flow, *Child<CM0501_StyleBun>(*condition, 0), nullptr);
    ASSERT_EQ(flow.GetChildren().size(), 4u);
    (void)cut;

    // Removes the condition with its branch, its shortcut cut, and the shortcut to its statement
    // at the end of the flow.
    flow.DeleteItemWithShortcuts(condition);
    EXPECT_EQ(std::vector<Item*>(flow.GetChildren()), (std::vector<Item*> {keep}));
    EXPECT_EQ(flow.GetStyleBunRegistry().size(), 1u);
    EXPECT_TRUE(flow.GetBranchRegistry().empty());
    EXPECT_TRUE(flow.GetIfRegistry().empty());

    // The definitions outlive their nodes until this call, which then leaves the one that the kept
    // statement uses.
    d.doc.DeleteUnusedDefinitions();
    EXPECT_EQ(d.styles.GetStyleBunCount(), 1);
    EXPECT_EQ(d.ifs.GetIfCount(), 0);
    EXPECT_EQ(keep->m_nContents, 1);
    EXPECT_EQ(keep->GetLink(), d.styles.GetStyleBun(0));
}

// Starts with statement ids 1, 5, 3 and condition ids 2, 9. Statement 1 and condition 2 have no
// user.
TEST(ProcedureFlow, CleanUpRenumbersDefinitionsAndNodes)
{
    FlowDoc d;
    ASSERT_EQ(d.Read("<procedure_flow><style_bun name=\"a\" contents=\"5\"/>"
                     "<if name=\"c\" contents=\"9\"><style_bun name=\"b\" linkto=\"5\"/></if></procedure_flow>",
                     "<style_definitions><style_bun contents=\"1\">x</style_bun><style_bun contents=\"5\">y</style_bun>"
                     "<style_bun contents=\"3\">z</style_bun></style_definitions>",
                     "<if_definitions><if contents=\"2\"/><if contents=\"9\"/></if_definitions>"),
              0);
    // A node added by hand without its definition still keeps the one its id names.
    CM0501_StyleBun* added = d.flow.AddStyleBun(std::make_unique<CM0501_StyleBun>(&d.flow, &d.flow));
    d.flow.InsertAfter(added, nullptr);
    // Set after the document was bound, so at this point the number is the node's one tie to
    // definition 3.
    added->m_nContents = 3;
    d.doc.DeleteUnusedDefinitions();
    ASSERT_EQ(d.styles.GetStyleBunCount(), 2);
    // New numbers follow the order of the list, not the old ids: 5 becomes 1 and 3 becomes 2.
    EXPECT_EQ(d.styles.GetStyleBun(0)->GetText(), "y");
    EXPECT_EQ(added->GetLink()->GetText(), "z");
    EXPECT_EQ(d.ifs.GetIfCount(), 1);
    // Owners and shortcuts are renumbered together: "a" and the link of "b" go from 5 to 1, "c"
    // from 9 to 1 and the added node from 3 to 2.
    EXPECT_EQ(d.SaveFlow(), "<procedure_flow><style_bun name=\"a\" contents=\"1\"></style_bun>"
                            "<if name=\"c\" contents=\"1\"><style_bun name=\"b\" linkto=\"1\"></style_bun></if>"
                            "<style_bun name=\"\" contents=\"2\"></style_bun></procedure_flow>");
}

TEST(ProcedureFlow, CopiedNodesGetUniqueNames)
{
    FlowDoc d;
    CM05_ProcedureFlow& flow = d.flow;
    // Appends a statement and sets its name directly, without any check, so the test can create
    // duplicates on purpose.
    const auto statement = [&](const QString& name) {
        CM0501_StyleBun* s = flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kAfter);
        s->m_strName = name;
        return s;
    };
    CM0501_StyleBun* n = statement("N");
    CM0501_StyleBun* copy = statement("N");
    CM0503_If* condition = flow.InsertIf(&flow, CM05_ProcedureFlow::kAfter);
    condition->m_strName = "N"; // conditions are compared with conditions only
    condition->MakeUniqueName();
    EXPECT_EQ(condition->m_strName, "N");
    CM0501_StyleBun* cut = flow.CreateStyleBunShortcut(&flow, *n, n);
    // A shortcut shares its source's name by design, so it is left alone.
    cut->MakeUniqueName();
    EXPECT_EQ(cut->m_strName, "N");

    // The node the call is made on is the one renamed; the other "N" keeps its name.
    copy->MakeUniqueName();
    EXPECT_EQ(copy->m_strName, "Nのコピー");
    CM0501_StyleBun* next = statement("N");
    // The plain suffix is taken by now, so a number is added, starting at 1.
    next->MakeUniqueName();
    EXPECT_EQ(next->m_strName, "Nのコピー1");
    // With 1 and 7 in use the next copy gets 8, one past the highest number and not the first free
    // one.
    statement("Nのコピー7");
    CM0501_StyleBun* last = statement("N");
    last->MakeUniqueName();
    EXPECT_EQ(last->m_strName, "Nのコピー8");
    CM0501_StyleBun* empty = statement("");
    statement("");
    // Two statements without a name may stay that way; no suffix is added.
    empty->MakeUniqueName();
    EXPECT_EQ(empty->m_strName, "");
}

// Whatever a hand-edited file held, a saved file reopens, binds, and saves the same again.
TEST(ProcedureFlow, SavedFileReopensAndBinds)
{
    CModelTestApp app;
    const QString path = app.Folder() + "in.ksx";
    QString text = FixtureText();
    // Replaces a valid shortcut with a link to a definition that does not exist and a second claim
    // on definition 2. The double hyphen in the name matters because an XML comment may not
    // contain one.
    text.replace("<style_bun name=\"番号\" linkto=\"4\"/>",
                 "<style_bun name=\"a--b\" linkto=\"77\"/><style_bun name=\"dup\" contents=\"2\"/>");
    ASSERT_TRUE(WriteAllBytes(path, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(text)));
    CKSX doc(path);
    ASSERT_EQ(doc.Open(), CKSX::kOpened);
    const QString first = app.Folder() + "first.ksx";
    const QString second = app.Folder() + "second.ksx";
    ASSERT_EQ(doc.Save(first), 0);
    // The fixture's 4 definitions plus a new one for the missing link and a copy for the second
    // claim.
    EXPECT_EQ(doc.m_pStyleDefinitions->GetStyleBunCount(), 6);
    CKSX again(first);
    ASSERT_EQ(again.Open(), CKSX::kOpened);
    EXPECT_EQ(again.m_pStyleDefinitions->GetStyleBunCount(), 6);
    // After the save the ids run up to 6, so a shortcut with a higher number would point at
    // nothing.
    for (const auto& node : again.m_pProcedureFlow->GetStyleBunRegistry())
        EXPECT_FALSE(node->IsShortcut() && node->m_nLinkTo > 6);
    ASSERT_EQ(again.Save(second), 0);
    // The two saved files are compared with each other, not with the edited input, which the first
    // save is allowed to repair.
    EXPECT_EQ(ReadAllBytes(second), ReadAllBytes(first));
    const QByteArray bytes = ReadAllBytes(first);
    // Skips the 2-byte mark and counts 16-bit units: 10 bytes give 10 / 2 - 1 = 4 units. The
    // comment shows the double hyphen split by a space, and the missing link's new definition has
    // id 5.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), bytes.size() / 2 - 1)
                    .contains("<!--style_bun name=\"a- -b\" contents=\"5\"-->"));
}

// MoveItem applies the same placement rules as the insert methods; a refused move must leave the
// tree unchanged.
TEST(ProcedureFlow, MovesRefuseWhatTheTargetCannotHold)
{
    FlowDoc d;
    CM05_ProcedureFlow& flow = d.flow;
    CM0501_StyleBun* top = flow.InsertStyleBunAfter(&flow, nullptr);
    CM0503_If* condition = flow.InsertIfAfter(&flow, top);
    CM0502_Branch* branch = flow.InsertBranchAfter(&flow, condition);
    CM0503_If* branched = Child<CM0503_If>(*branch, 0);
    CM0501_StyleBun* only = Child<CM0501_StyleBun>(*condition, 0);

    // Without a target there is no place to move to, so the call returns false.
    EXPECT_FALSE(flow.MoveItem(top, nullptr));
    EXPECT_FALSE(flow.MoveItem(top, branched));      // a statement next to a branch's condition
    EXPECT_FALSE(flow.MoveItem(branch, Child<CM0501_StyleBun>(*branched, 0))); // into its own subtree
    // Checks that the three refused moves took nothing out of its place.
    EXPECT_EQ(Types(flow), (QList<int> {Item::kStyleBun, Item::kIf, Item::kBranch}));

    // The condition keeps a statement when its only one moves out.
    ASSERT_TRUE(flow.MoveItem(only, top));
    // With an ordinary node as the target, the moved one goes right after it, even from another
    // parent.
    EXPECT_EQ(std::vector<Item*>(flow.GetChildren()), (std::vector<Item*> {top, only, condition, branch}));
    EXPECT_EQ(only->GetParent(), &flow);
    ASSERT_EQ(Types(*condition), (QList<int> {Item::kStyleBun}));
    // The condition got a new statement in place of the one that left, so it is never empty.
    EXPECT_NE(Child<CM0501_StyleBun>(*condition, 0), only);
    // With the root as the target, the node becomes its first child.
    ASSERT_TRUE(flow.MoveItem(condition, &flow));
    EXPECT_EQ(flow.GetChildren().front(), condition);
    // AsIf and AsStyleBun return the node itself when the type fits and null when it does not, so
    // callers need no cast.
    EXPECT_EQ(condition->AsIf(), condition);
    EXPECT_EQ(condition->AsStyleBun(), nullptr);
}
