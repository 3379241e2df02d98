// The flow editing logic on small flows printed as strings. Every test also checks that the
// item changes the editor reported rebuild exactly the flow the model holds (the Mirror).
//
// Printed form: a statement is its name ("_" when empty), "@" for a shortcut, "=" and its text;
// a condition is "?" and its name, "@" for a shortcut, and its children in brackets; a branch is
// its conditions in braces.
#include "views/FlowEditor.h"

#include "core/ClipboardService.h"
#include "core/UiServices.h"
#include "model/KSX.h"
#include "model/M05_UndoProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "model/M07_IfDefinitions.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>
#include <functional>
#include <map>

namespace {
using Item = CM0500_StyleItem;
using Where = CM05_ProcedureFlow::Where;
constexpr int kYes = MessageAnswer::kYes, kNo = MessageAnswer::kNo;

QString Label(const Item& node)
{
    if (const CM0501_StyleBun* s = node.AsStyleBun()) {
        QString out = s->m_strName.isEmpty() ? QStringLiteral("_") : s->m_strName;
        if (s->IsShortcut())
            out += u'@';
        if (s->GetLink() && !s->GetLink()->GetText().isEmpty())
            out += u'=' + s->GetLink()->GetText();
        return out;
    }
    if (const CM0503_If* c = node.AsIf())
        return u'?' + (c->m_strName.isEmpty() ? QStringLiteral("_") : c->m_strName) + (c->IsShortcut() ? "@" : "");
    return QString();
}

// The tree as the editor's reports build it: item ids under their parent's id (0: the flow root).
class Mirror : public CFlowEditor::Tree {
public:
    CM05_ProcedureFlow* flow = nullptr;
    std::map<int, std::vector<int>> children;
    QStringList left; // labels of the nodes reported as leaving

    void Build(Item* node)
    {
        auto& list = children[Key(node)];
        list.clear();
        for (Item* child : node->GetChildren()) {
            list.push_back(child->GetItemId());
            Build(child);
        }
    }
    void ItemInserted(Where where, Item* node, Item* parent, Item* reference) override
    {
        auto& list = children[Key(parent)];
        auto at = list.end();
        if (where == CM05_ProcedureFlow::kFirst || (where == CM05_ProcedureFlow::kBefore && !reference))
            at = list.begin();
        else if (reference) {
            at = std::find(list.begin(), list.end(), reference->GetItemId());
            EXPECT_NE(at, list.end()) << "reference without an item";
            if (where == CM05_ProcedureFlow::kAfter && at != list.end())
                ++at;
        }
        list.insert(at, node->GetItemId());
        Build(node);
    }
    void ItemRemoving(Item* node) override
    {
        for (auto& [key, list] : children)
            std::erase(list, node->GetItemId());
        Drop(node->GetItemId());
    }
    void NodeLeaving(Item* node) override { left << (node == flow ? QStringLiteral("root") : Label(*node)); }

    int Key(const Item* node) const { return node == flow ? 0 : node->GetItemId(); }
    void Drop(int id)
    {
        const auto found = children.find(id);
        if (found == children.end())
            return;
        const std::vector<int> ids = found->second;
        children.erase(found);
        for (int child : ids)
            Drop(child);
    }
    QString Print(int key) const
    {
        QStringList parts;
        const auto found = children.find(key);
        for (int id : found == children.end() ? std::vector<int>() : found->second) {
            const Item* node = flow->FindItem(id);
            parts << (node ? Wrap(*node, Label(*node), Print(id)) : QStringLiteral("<gone>"));
        }
        return parts.join(u' ');
    }
    static QString Wrap(const Item& node, const QString& label, const QString& inner)
    {
        if (node.GetType() == Item::kBranch)
            return u'{' + inner + u'}';
        if (node.GetType() == Item::kIf)
            return label + u'[' + inner + u']';
        return label;
    }
};

QString PrintModel(const Item& node)
{
    QStringList parts;
    for (const Item* child : node.GetChildren())
        parts << Mirror::Wrap(*child, Label(*child), PrintModel(*child));
    return parts.join(u' ');
}

QString IfDefinitions(int count)
{
    QString xml = "<if_definitions>";
    for (int i = 1; i <= count; ++i)
        xml += QStringLiteral("<if contents=\"%1\"><group logical_operator=\"and\"/></if>").arg(i);
    return xml + "</if_definitions>";
}

// A top statement A (text a), a condition K holding B, and a branch of P (holding C) and Q
// (holding a shortcut of A).
const QString kFlow = "<procedure_flow><style_bun name=\"A\" contents=\"1\"/>"
                      "<if name=\"K\" contents=\"1\"><style_bun name=\"B\" contents=\"2\"/></if>"
                      "<branch><if name=\"P\" contents=\"2\"><style_bun name=\"C\" contents=\"3\"/></if>"
                      "<if name=\"Q\" contents=\"3\"><style_bun name=\"A\" linkto=\"1\"/></if></branch></procedure_flow>";
const QString kStyles = "<style_definitions><style_bun contents=\"1\">a</style_bun><style_bun contents=\"2\">b</style_bun>"
                        "<style_bun contents=\"3\">c</style_bun></style_definitions>";
const QString kPrinted = "A=a ?K[B=b] {?P[C=c] ?Q[A@=a]}";

class FlowEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        CClipboardService::Install(std::make_unique<CMemoryClipboard>());
        Load(kFlow, kStyles, IfDefinitions(3));
    }
    void TearDown() override
    {
        // Every box the test made the editor show is titled by its topic: neither the bare
        // program name nor a message text.
        const QStringList& texts = app.Boxes().ShownTexts();
        const QStringList& captions = app.Boxes().ShownCaptions();
        for (qsizetype i = 0; i < texts.size(); ++i) {
            EXPECT_TRUE(captions[i].startsWith("ZWT ") && !captions[i].endsWith(u'。'))
                << captions[i].toStdString() << " above " << texts[i].toStdString();
        }
        CClipboardService::Install(nullptr);
    }

    void Load(const QString& flowXml, const QString& styleXml, const QString& ifXml)
    {
        doc = std::make_unique<CKSX>();
        const auto read = [](const QString& xml, auto& section) {
            std::unique_ptr<CXmlElement> root = CXmlReader::Parse(xml);
            ASSERT_TRUE(root);
            ASSERT_EQ(section.OpenKSX(*root), 0);
        };
        read(flowXml, *doc->m_pProcedureFlow);
        read(styleXml, *doc->m_pStyleDefinitions);
        read(ifXml, *doc->m_pIfDefinitions);
        doc->ResolveLinks();
        mirror.flow = doc->m_pProcedureFlow.get();
        mirror.Build(mirror.flow);
        editor = std::make_unique<CFlowEditor>(doc.get(), &mirror);
    }
    CM05_ProcedureFlow& Flow() { return *doc->m_pProcedureFlow; }
    // The flow as printed; fails the test when the reported items differ from the model.
    QString Printed()
    {
        const QString model = PrintModel(Flow());
        EXPECT_EQ(mirror.Print(0), model) << "the tree's items differ from the model";
        return model;
    }
    // The n-th node (flow order) whose label starts with the text; "{" finds branches.
    Item* Node(const QString& label, int nth = 0)
    {
        Item* found = nullptr;
        const std::function<void(Item*)> walk = [&](Item* node) {
            for (Item* child : node->GetChildren()) {
                const QString l = child->GetType() == Item::kBranch ? QStringLiteral("{") : Label(*child);
                if (!found && (l == label || l.startsWith(label + u'=') || l.startsWith(label + u'@')) && nth-- == 0)
                    found = child;
                walk(child);
            }
        };
        walk(&Flow());
        EXPECT_TRUE(found) << label.toStdString();
        return found;
    }
    QString Undo() const { return doc->m_pUndoProcedureFlow->GetUndoText(); }
    // The editor's undo; the tree then rebuilds the flow part, as the mirror does here.
    int RunUndo()
    {
        const int result = editor->Undo();
        if (result == 0) {
            mirror.children.clear();
            mirror.Build(&Flow());
        }
        return result;
    }
    bool CanUndo() const { return doc->m_pUndoProcedureFlow->CanUndo(); }
    QString LabelOf(const Item* node) { return node == &Flow() ? "root" : Label(*node); }

    CModelTestApp app;
    std::unique_ptr<CKSX> doc;
    Mirror mirror;
    std::unique_ptr<CFlowEditor> editor;
};
} // namespace

TEST_F(FlowEditor, FixturePrints) { EXPECT_EQ(Printed(), kPrinted); }

TEST_F(FlowEditor, InsertsByTargetKindParentKindAndPlace)
{
    struct Case {
        int id;
        QString target; // empty: the flow root item is selected
        QString flow;   // empty: nothing inserted
    };
    const Case cases[] = {
        {CFlowEditor::kBranchBefore, "A", "{?_[_] ?_[_]} A=a ?K[B=b] {?P[C=c] ?Q[A@=a]}"},
        {CFlowEditor::kStyleBunAfter, "B", "A=a ?K[B=b _] {?P[C=c] ?Q[A@=a]}"},
        {CFlowEditor::kIfBefore, "B", "A=a ?K[?_[_] B=b] {?P[C=c] ?Q[A@=a]}"},
        {CFlowEditor::kBranchAfter, "?K", "A=a ?K[B=b] {?_[_] ?_[_]} {?P[C=c] ?Q[A@=a]}"},
        {CFlowEditor::kIfBefore, "?P", "A=a ?K[B=b] {?_[_] ?P[C=c] ?Q[A@=a]}"},
        {CFlowEditor::kIfAfter, "?Q", "A=a ?K[B=b] {?P[C=c] ?Q[A@=a] ?_[_]}"},
        {CFlowEditor::kStyleBunBefore, "C", "A=a ?K[B=b] {?P[_ C=c] ?Q[A@=a]}"},
        {CFlowEditor::kIfAfter, "", "?_[_] A=a ?K[B=b] {?P[C=c] ?Q[A@=a]}"},
        {CFlowEditor::kStyleBunAfter, "", "_ A=a ?K[B=b] {?P[C=c] ?Q[A@=a]}"},
        {CFlowEditor::kBranchAfter, "", "{?_[_] ?_[_]} A=a ?K[B=b] {?P[C=c] ?Q[A@=a]}"},
        {CFlowEditor::kStyleBunBefore, "?P", ""}, // a statement cannot stand in a branch
        {CFlowEditor::kBranchAfter, "?Q", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 on %2").arg(c.id).arg(c.target).toStdString());
        Load(kFlow, kStyles, IfDefinitions(3));
        Item* target = c.target.isEmpty() ? nullptr : Node(c.target);
        Item* added = editor->Insert(c.id, target, target == nullptr);
        EXPECT_EQ(Printed(), c.flow.isEmpty() ? kPrinted : c.flow);
        EXPECT_EQ(added != nullptr, !c.flow.isEmpty());
        if (added) {
            const char* label = added->GetType() == Item::kBranch ? "{" : (added->AsIf() ? "?_" : "_");
            EXPECT_EQ(added, Node(label)) << "the new node is the first new one in the flow";
        }
        // Even a refused insert has committed the flow as it was, and marked the document.
        EXPECT_TRUE(doc->m_bModified);
        ASSERT_EQ(RunUndo(), 0);
        EXPECT_EQ(Printed(), kPrinted);
    }
}

TEST_F(FlowEditor, EnablingFollowsTheTargetAndItsParent)
{
    struct Case {
        QString target;
        QList<int> enabled;
    };
    using E = CFlowEditor;
    const QList<int> all = {E::kUndo, E::kCut, E::kCopy, E::kPaste, E::kShortcut, E::kDelete, E::kMoveUp, E::kMoveDown,
                            E::kBranchBefore, E::kBranchAfter, E::kIfBefore, E::kIfAfter, E::kStyleBunBefore, E::kStyleBunAfter};
    const Case cases[] = {
        {"", {E::kCopy, E::kPaste, E::kBranchAfter, E::kIfAfter, E::kStyleBunAfter}},
        {"A", {E::kCut, E::kCopy, E::kPaste, E::kShortcut, E::kDelete, E::kMoveUp, E::kMoveDown, E::kBranchBefore,
               E::kBranchAfter, E::kIfBefore, E::kIfAfter, E::kStyleBunBefore, E::kStyleBunAfter}},
        // The only child of its condition cannot move.
        {"B", {E::kCut, E::kCopy, E::kPaste, E::kShortcut, E::kDelete, E::kBranchBefore, E::kBranchAfter, E::kIfBefore,
               E::kIfAfter, E::kStyleBunBefore, E::kStyleBunAfter}},
        // A condition of a branch takes conditions only.
        {"?P", {E::kCut, E::kCopy, E::kPaste, E::kShortcut, E::kDelete, E::kMoveUp, E::kMoveDown, E::kIfBefore, E::kIfAfter}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        Item* target = c.target.isEmpty() ? nullptr : Node(c.target);
        for (int id : all)
            EXPECT_EQ(editor->IsCommandEnabled(id, target, target == nullptr), c.enabled.contains(id)) << id;
    }
    editor->Insert(E::kStyleBunAfter, nullptr, true);
    EXPECT_TRUE(editor->IsCommandEnabled(E::kUndo, nullptr, false));
}

TEST_F(FlowEditor, DeleteAsksByKindAndKeepsEveryConditionWithAStatement)
{
    struct Case {
        QString target;
        QList<int> answers;
        QStringList asked; // message texts, in order
        QString flow;      // empty: unchanged
        QString selected;
    };
    const QString s209 = "スタイル文「%1」をツリーから削除しますか？";
    const QString s215 = "ショートカットが作成されています。ショートカットも削除します。よろしいですか？";
    const Case cases[] = {
        // The only statement of a condition leaves a new one behind; the condition is selected.
        {"B", {kYes}, {s209.arg("B")}, "A=a ?K[_] {?P[C=c] ?Q[A@=a]}", "?K"},
        // A statement with shortcuts: both questions; the shortcut goes too.
        {"A", {kYes, kYes}, {s209.arg("A"), s215}, "?K[B=b] {?P[C=c] ?Q[_]}", "?K"},
        {"A", {kYes, kNo}, {s209.arg("A"), s215}, "", ""},
        {"A", {kNo}, {s209.arg("A")}, "", ""},
        // A shortcut is deleted without its definition's other nodes.
        {"A@", {kYes}, {s209.arg("A")}, "A=a ?K[B=b] {?P[C=c] ?Q[_]}", "?Q"},
        // A condition of a branch; the last sibling selects the first.
        {"?Q", {kYes}, {"条件「Q」をツリーから削除しますか？"}, "A=a ?K[B=b] {?P[C=c]}", "?P"},
        // A condition holding an own statement with a shortcut outside asks 215.
        {"?K", {kYes, kYes}, {"条件「K」をツリーから削除しますか？"}, "A=a {?P[C=c] ?Q[A@=a]}", "{"},
        {"{", {kYes, kYes}, {"分岐をツリーから削除しますか？"}, "A=a ?K[B=b]", "A"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        Load(kFlow, kStyles, IfDefinitions(3));
        app.Boxes().ScriptAnswers(c.answers);
        const int before = app.Boxes().ShownTexts().size();
        Item* next = editor->Delete(Node(c.target));
        EXPECT_EQ(app.Boxes().ShownTexts().mid(before).mid(0, c.asked.size()), c.asked);
        EXPECT_EQ(Printed(), c.flow.isEmpty() ? kPrinted : c.flow);
        EXPECT_EQ(CanUndo(), !c.flow.isEmpty()) << "No commits nothing";
        EXPECT_EQ(doc->m_bModified, !c.flow.isEmpty());
        if (!c.selected.isEmpty()) {
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->GetType() == Item::kBranch ? "{" : Label(*next).section('=', 0, 0), c.selected);
        }
    }
}

TEST_F(FlowEditor, DeletingTheOnlyConditionDeletesTheBranchAndSelectsOnFromIt)
{
    app.Boxes().ScriptAnswers({kYes, kYes});
    editor->Delete(Node("?P"));
    ASSERT_EQ(Printed(), "A=a ?K[B=b] {?Q[A@=a]}");
    app.Boxes().ScriptAnswers({kYes});
    Item* next = editor->Delete(Node("?Q"));
    EXPECT_EQ(Printed(), "A=a ?K[B=b]");
    EXPECT_EQ(next, Node("A")) << "the item after the branch wraps to the first";
    // The clean-up renumbered the definitions that are left.
    EXPECT_EQ(doc->m_pIfDefinitions->GetIfCount(), 1);
    EXPECT_EQ(doc->m_pStyleDefinitions->GetStyleBunCount(), 2);
}

TEST_F(FlowEditor, BranchHoldingShortcutsOfItsOwnStatementsDeletesEachNodeOnce)
{
    // The branch holds C and two shortcuts of C; a shortcut of C and one of its condition lie outside.
    Load("<procedure_flow><branch><if name=\"P\" contents=\"1\"><style_bun name=\"C\" contents=\"1\"/>"
         "<style_bun name=\"C\" linkto=\"1\"/></if><if name=\"Q\" contents=\"2\"><style_bun name=\"C\" linkto=\"1\"/></if>"
         "</branch><style_bun name=\"C\" linkto=\"1\"/><if name=\"P\" linkto=\"1\"><style_bun name=\"C\" linkto=\"1\"/></if>"
         "<style_bun name=\"D\" contents=\"2\"/></procedure_flow>",
         "<style_definitions><style_bun contents=\"1\">c</style_bun><style_bun contents=\"2\">d</style_bun></style_definitions>",
         IfDefinitions(2));
    ASSERT_EQ(Printed(), "{?P[C=c C@=c] ?Q[C@=c]} C@=c ?P@[C@=c] D=d");
    app.Boxes().ScriptAnswers({kYes, kYes});
    editor->Delete(Node("{"));
    EXPECT_EQ(Printed(), "D=d");
    EXPECT_EQ(Flow().GetStyleBunRegistry().size(), 1u);
    EXPECT_EQ(Flow().GetIfRegistry().size(), 0u);
}

TEST_F(FlowEditor, DeletingAConditionWithShortcutsAsksAboutThem)
{
    Load("<procedure_flow><branch><if name=\"P\" contents=\"1\"><style_bun name=\"C\" contents=\"1\"/></if>"
         "<if name=\"Q\" contents=\"2\"><style_bun name=\"D\" contents=\"2\"/></if></branch>"
         "<if name=\"P\" linkto=\"1\"><style_bun name=\"E\" contents=\"3\"/></if></procedure_flow>",
         "<style_definitions><style_bun contents=\"1\">c</style_bun><style_bun contents=\"2\">d</style_bun>"
         "<style_bun contents=\"3\">e</style_bun></style_definitions>",
         IfDefinitions(2));
    const QString before = Printed();
    const QStringList asked{"条件「P」をツリーから削除しますか？",
                            "ショートカットが作成されています。ショートカットも削除します。よろしいですか？"};
    app.Boxes().ScriptAnswers({kYes, kNo});
    editor->Delete(Node("?P"));
    EXPECT_EQ(app.Boxes().ShownTexts(), asked);
    EXPECT_EQ(Printed(), before);
    app.Boxes().ScriptAnswers({kYes, kYes});
    editor->Delete(Node("?P"));
    EXPECT_EQ(app.Boxes().ShownTexts(), asked + asked);
    EXPECT_EQ(Printed(), "{?Q[D=d]}");
}

TEST_F(FlowEditor, MovesWrapAroundAndEachCanBeUndoneOnce)
{
    ASSERT_TRUE(editor->Move(Node("A"), true));
    EXPECT_EQ(Printed(), "?K[B=b] {?P[C=c] ?Q[A@=a]} A=a");
    ASSERT_EQ(RunUndo(), 0);
    EXPECT_EQ(Printed(), kPrinted);
    EXPECT_FALSE(CanUndo());
    EXPECT_NE(RunUndo(), 0) << "a second undo";
    ASSERT_TRUE(editor->Move(Node("{"), false));
    EXPECT_EQ(Printed(), "{?P[C=c] ?Q[A@=a]} A=a ?K[B=b]");
    ASSERT_TRUE(editor->Move(Node("?Q"), false));
    EXPECT_EQ(Printed(), "{?Q[A@=a] ?P[C=c]} A=a ?K[B=b]");
    ASSERT_EQ(RunUndo(), 0);
    EXPECT_EQ(Printed(), "{?P[C=c] ?Q[A@=a]} A=a ?K[B=b]");
    EXPECT_FALSE(editor->Move(Node("B"), true)) << "an only child";
    EXPECT_EQ(mirror.left, QStringList({"root", "root"}));
}

TEST_F(FlowEditor, ShortcutsShareTheDefinitionAndFollowTheirSource)
{
    Item* shortcut = editor->CreateShortcut(Node("B"));
    EXPECT_EQ(Printed(), "A=a ?K[B=b B@=b] {?P[C=c] ?Q[A@=a]}");
    EXPECT_EQ(shortcut, Node("B@"));
    Node("B")->AsStyleBun()->GetLink()->SetText("changed");
    EXPECT_EQ(Label(*shortcut), "B@=changed");
    editor->CreateShortcut(Node("?P"));
    EXPECT_EQ(Printed(), "A=a ?K[B=changed B@=changed] {?P[C=c] ?P@[C@=c] ?Q[A@=a]}");
    editor->CreateShortcut(Node("{"));
    EXPECT_EQ(Printed(), "A=a ?K[B=changed B@=changed] {?P[C=c] ?P@[C@=c] ?Q[A@=a]} {?P@[C@=c] ?P@[C@=c] ?Q@[A@=a]}");
    // A shortcut of a shortcut shares the same definition.
    editor->CreateShortcut(Node("A@"));
    EXPECT_EQ(Node("A@", 1)->AsStyleBun()->GetLink(), Node("A")->AsStyleBun()->GetLink());
}

TEST_F(FlowEditor, PasteBindsPlacesAndRefuses)
{
    struct Case {
        QString copied; // empty: the flow root
        QString target; // empty: the flow root
        QString flow;   // empty: refused with 207, nothing changed
    };
    const Case cases[] = {
        // A condition pasted onto a condition of a branch joins the branch; copied own names get the suffix.
        {"?K", "?P", "A=a ?K[B=b] {?P[C=c] ?Kのコピー[Bのコピー=b] ?Q[A@=a]}"},
        {"C", "?P", ""},
        {"{", "?Q", ""},
        // The whole flow onto a statement: a copy of every top node after it. The pasted shortcut of
        // A binds to A (equal text); its owner copy gets the suffix.
        {"", "B", "A=a ?K[B=b Aのコピー=a ?Kのコピー[Bのコピー=b] {?Pのコピー[Cのコピー=c] ?Qのコピー[A@=a]}] {?P[C=c] ?Q[A@=a]}"},
        {"A", "", "Aのコピー=a A=a ?K[B=b] {?P[C=c] ?Q[A@=a]}"},
        // A pasted shortcut whose name and text match an own statement becomes its shortcut.
        {"A@", "A", "A=a A@=a ?K[B=b] {?P[C=c] ?Q[A@=a]}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.copied + " onto " + c.target).toStdString());
        Load(kFlow, kStyles, IfDefinitions(3));
        editor->Copy(c.copied.isEmpty() ? &Flow() : Node(c.copied));
        const int before = app.Boxes().ShownTexts().size();
        Item* first = editor->Paste(c.target.isEmpty() ? &Flow() : Node(c.target));
        EXPECT_EQ(Printed(), c.flow.isEmpty() ? kPrinted : c.flow);
        EXPECT_EQ(first != nullptr, !c.flow.isEmpty());
        EXPECT_EQ(CanUndo(), !c.flow.isEmpty());
        if (c.flow.isEmpty()) {
            EXPECT_EQ(app.Boxes().ShownTexts().mid(before), QStringList("ペーストできません。"));
        }
    }
}

TEST_F(FlowEditor, PasteOfBadClipboardDataIsRefusedAndLeavesTheUndoText)
{
    editor->Insert(CFlowEditor::kStyleBunAfter, nullptr, true);
    const QString flow = Printed();
    const QString undo = Undo();
    const QString texts[] = {QString(), "not xml", "<copy_procedure_flow><procedure_flow>",
                             "<other/>", "<copy_procedure_flow/>"};
    for (const QString& text : texts) {
        SCOPED_TRACE(text.toStdString());
        CMemoryClipboard* clipboard = static_cast<CMemoryClipboard*>(&CClipboardService::Instance());
        clipboard->Open();
        if (!text.isNull())
            clipboard->SetData(CClipboardService::kProcedureFlow, text);
        clipboard->Close();
        EXPECT_EQ(editor->Paste(Node("A")), nullptr);
        EXPECT_EQ(Printed(), flow);
        EXPECT_EQ(Undo(), undo);
    }
}

TEST_F(FlowEditor, CutMovesUnderANewNameAndForgetsANodeThatWent)
{
    editor->Cut(Node("A"));
    ASSERT_EQ(editor->PendingCut(), Node("A"));
    Item* first = editor->Paste(Node("?K"));
    EXPECT_EQ(Printed(), "?K[B=b] Aのコピー=a {?P[C=c] ?Q[_]}");
    EXPECT_EQ(first, Node("Aのコピー"));
    EXPECT_EQ(editor->PendingCut(), nullptr);

    // A target inside the cut subtree is refused; the cut stays pending.
    editor->Cut(Node("{"));
    EXPECT_EQ(editor->Paste(Node("C")), nullptr);
    EXPECT_EQ(editor->PendingCut(), Node("{"));

    // The cut node deleted before the paste: the paste is one of a copy.
    app.Boxes().ScriptAnswers({kYes});
    editor->Delete(Node("{"));
    EXPECT_EQ(editor->PendingCut(), nullptr);
    editor->Paste(Node("?K"));
    EXPECT_EQ(Printed(), "?K[B=b] {?P[C=c] ?Q[_]} Aのコピー=a");
}

TEST_F(FlowEditor, DropMovesAndCopies)
{
    // The only statement of a condition leaves a new one; moving changes no name.
    ASSERT_TRUE(editor->DropMove(Node("B"), Node("C")));
    EXPECT_EQ(Printed(), "A=a ?K[_] {?P[C=c B=b] ?Q[A@=a]}");
    EXPECT_EQ(RunUndo(), 0);
    EXPECT_EQ(Printed(), kPrinted);

    // A condition of a branch moves to the top; dropped on the root it goes first.
    EXPECT_TRUE(editor->DropMove(Node("?Q"), &Flow()));
    EXPECT_EQ(Printed(), "?Q[A@=a] A=a ?K[B=b] {?P[C=c]}");

    // On itself: nothing moves, yet the style sheet is marked.
    doc->m_bModified = false;
    EXPECT_TRUE(editor->DropMove(Node("A=a"), Node("A=a")));
    EXPECT_TRUE(doc->m_bModified);

    struct Refusal {
        QString node, target;
        bool copy;
        QString message;
    };
    const Refusal refusals[] = {
        {"{", "?P", false, "移動できません。"}, // onto its own condition
        {"A", "?P", false, "移動できません。"}, // a statement into a branch
        {"A", "", false, "移動できません。"},   // no target (a fixed item, empty space)
        {"A", "", true, "コピーできません。"},
        {"A", "?P", true, "コピーできません。"},
    };
    const QString flow = Printed();
    const QString undo = Undo();
    for (const Refusal& r : refusals) {
        SCOPED_TRACE((r.node + " to " + r.target).toStdString());
        const int before = app.Boxes().ShownTexts().size();
        Item* target = r.target.isEmpty() ? nullptr : Node(r.target);
        EXPECT_FALSE(r.copy ? editor->DropCopy(Node(r.node), target) != nullptr : editor->DropMove(Node(r.node), target));
        EXPECT_EQ(app.Boxes().ShownTexts().mid(before), QStringList(r.message));
        EXPECT_EQ(Printed(), flow);
        EXPECT_EQ(Undo(), undo);
    }

    // A copy by Ctrl-drop renames an own statement and leaves the clipboard holding it.
    Item* copied = editor->DropCopy(Node("A=a"), Node("?K"));
    EXPECT_EQ(copied, Node("Aのコピー"));
    EXPECT_EQ(Printed(), "?Q[A@=a] A=a ?K[B=b] Aのコピー=a {?P[C=c]}");
}

TEST_F(FlowEditor, SplitsAStatementInFourteenWays)
{
    using E = CFlowEditor;
    // "xyz": caret at 0, 1 and 3; selections (0,1), (1,2), (1,3), (0,3).
    const E::SplitPieces caretStart{"xyz", "", "", "xyz"}, caretMiddle{"xyz", "x", "", "yz"},
        caretEnd{"xyz", "xyz", "", ""}, selStart{"xyz", "", "x", "yz"}, selMiddle{"xyz", "x", "y", "z"},
        selEnd{"xyz", "x", "yz", ""}, selWhole{"xyz", "", "xyz", ""};
    struct Case {
        bool branch;
        E::SplitAt at;
        E::SplitPieces pieces;
        QString flow;
    };
    const Case cases[] = {
        {true, E::kCaretStart, caretStart, "{?_[_] ?X1[X1=xyz]} X2=xyz"},
        {true, E::kCaretMiddle, caretMiddle, "X1=xyz {?X2[X2=x] ?X3[X3=yz]} X4=xyz"},
        {true, E::kCaretEnd, caretEnd, "X1=xyz {?X2[X2=xyz] ?_[_]}"},
        {true, E::kSelStart, selStart, "{?X1[X1=x] ?X2[X2=x]} X3=yz"},
        {true, E::kSelMiddle, selMiddle, "X1=x {?X2[X2=y] ?X3[X3=y]} X4=z"},
        {true, E::kSelEnd, selEnd, "X1=x {?X2[X2=yz] ?X3[X3=yz]}"},
        {true, E::kSelWhole, selWhole, "{?X1[X1=xyz] ?X2[X2=xyz]}"},
        {false, E::kCaretStart, caretStart, "?X1[X1=xyz] X2=xyz"},
        {false, E::kCaretMiddle, caretMiddle, "X1=x ?X2[X2=yz] X3=yz"},
        {false, E::kCaretEnd, caretEnd, "X1=xyz ?X2[X2=xyz]"},
        {false, E::kSelStart, selStart, "?X1[X1=x] X2=yz"},
        {false, E::kSelMiddle, selMiddle, "X1=x ?X2[X2=y] X3=z"},
        {false, E::kSelEnd, selEnd, "X1=x ?X2[X2=yz]"},
        {false, E::kSelWhole, selWhole, "?X1[X1=xyz]"},
    };
    // X has a shortcut in K, which goes with X.
    const QString flow = "<procedure_flow><style_bun name=\"X\" contents=\"1\"/>"
                         "<if name=\"K\" contents=\"1\"><style_bun name=\"X\" linkto=\"1\"/></if></procedure_flow>";
    const QString styles = "<style_definitions><style_bun contents=\"1\">xyz</style_bun></style_definitions>";
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("%1 %2").arg(c.branch).arg(int(c.at)).toStdString());
        Load(flow, styles, IfDefinitions(1));
        ASSERT_EQ(editor->SplitStyleBun(Node("X")->AsStyleBun(), c.branch, c.at, c.pieces), 0);
        EXPECT_EQ(Printed(), c.flow + " ?K[_]");
        EXPECT_TRUE(mirror.left.contains("X=xyz")) << "the split statement leaves through the one place";
        ASSERT_EQ(RunUndo(), 0);
        EXPECT_EQ(Printed(), "X=xyz ?K[X@=xyz]");
    }
}

TEST_F(FlowEditor, SplitInsideAConditionAndOfAnEmptyStatementCountsNamesOn)
{
    Load("<procedure_flow><if name=\"Y2\" contents=\"1\"><style_bun name=\"Y\" contents=\"1\"/></if></procedure_flow>",
         "<style_definitions><style_bun contents=\"1\"></style_bun></style_definitions>", IfDefinitions(1));
    ASSERT_EQ(editor->SplitStyleBun(Node("Y")->AsStyleBun(), false, CFlowEditor::kCaretStart, {}), 0);
    // The condition named Y2 counts: the new names start at Y3.
    EXPECT_EQ(Printed(), "?Y2[?Y3[Y3] Y4]");
}
