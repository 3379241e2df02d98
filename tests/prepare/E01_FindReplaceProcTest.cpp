/*
 * Drives the find and replace engine without a window, against a fake statement view and a flow of
 * four statements. A reference is stored as a tag but shown as its name in parentheses, so texts
 * exist in a stored and a shown form, and selections count in the shown one. The host gives the
 * engine the current view and builds a new one whenever a node is selected, which lets a test
 * follow the engine from statement to statement. Tests set the definitions' texts first, then
 * create the engine, then show a statement, since a view copies its text and takes the engine
 * pointer when it is built. Expected results are read from the view, from the definitions, or from
 * both.
 */
#include "prepare/E01_FindReplaceProc.h"

#include "model/KSX.h"
#include "model/M0501_StyleBun.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "prepare/FindReplaceHost.h"
#include "prepare/StyleBunViewAccess.h"
#include "tests/model/ModelTestApp.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// The name needs at least one character, so a tag with an empty name is no reference and stays
// plain text in both forms.
const QRegularExpression kTag(QStringLiteral("<C xF=\"([^\"]+)\"/>"));
QString Tag(const QString& name) { return QStringLiteral("<C xF=\"%1\"/>").arg(name); }
// Gives the shown form: the stored tag for b becomes "(b)". It works on a copy, because
// QString::replace changes the string in place.
QString Shown(const QString& stored) { return QString(stored).replace(kTag, QStringLiteral("(\\1)")); }
// The third member is the find text as the view shows it, derived here so that both forms always
// agree.
CFindReplacePair Pair(const QString& find, const QString& replace) { return {find, replace, Shown(find)}; }

// A statement view on a string: the stored text, a selection in shown positions.
class CFakeView : public CStyleBunViewAccess {
public:
    CFakeView(const CE01_FindReplaceProc* engine, QString stored, int nodeId)
        : m_pEngine(engine), m_strStored(std::move(stored)), m_nNodeId(nodeId)
    {
    }
    // A nonzero m_nRefuse plays a view that will not let go of its statement; the engine then has
    // to leave everything unchanged.
    int ApplyIfModified(bool, bool) override { return m_nRefuse; }
    void SetEditSel(int start, int end) override { m_nStart = start, m_nEnd = end; }
    void GetEditSel(int& start, int& end) const override { start = m_nStart, end = m_nEnd; }
    QString GetEditText() const override { return Shown(m_strStored); }
    // The selection is in shown positions, so both ends are mapped to stored offsets before the
    // text changes. The start stays and the end moves behind the new text, again by its shown
    // length: replacing 1 to 2 of "xa a" with "b" gives "xb a" with 1 to 2 selected.
    void ReplaceSelText(const QString& text) override
    {
        const qsizetype from = m_pEngine->ShownToStored(m_strStored, m_nStart);
        const qsizetype to = m_pEngine->ShownToStored(m_strStored, m_nEnd);
        m_strStored = m_strStored.left(from) + text + m_strStored.mid(to);
        m_nEnd = int(m_nStart + Shown(text).size());
    }
    // As the editor has it: a reference wholly in the selection gives its tag, a part of one the
    // characters shown.
    QString GetStyleBunText(bool selectionOnly) const override
    {
        if (!selectionOnly)
            return m_strStored;
        QString out;
        // Counts the shown characters passed so far, that is, the shown position at which the next
        // piece begins.
        qsizetype shown = 0;
        // Adds the part of a piece that lies in the selection, by clamping both ends to the piece.
        // For the reference "(価格表示)" at position 0 and a selection from 1 to 3 it adds "価格". The
        // position moves on by the whole piece even when nothing is added.
        const auto take = [&](const QString& piece) {
            const qsizetype from = qBound<qsizetype>(0, m_nStart - shown, piece.size());
            out += piece.mid(from, qBound<qsizetype>(0, m_nEnd - shown, piece.size()) - from);
            shown += piece.size();
        };
        // The stored offset behind the last tag; the plain text from here to the next tag is a
        // piece of its own.
        qsizetype copied = 0;
        for (const QRegularExpressionMatch& m : kTag.globalMatch(m_strStored)) {
            take(m_strStored.mid(copied, m.capturedStart() - copied));
            copied = m.capturedEnd();
            const QString reference = "(" + m.captured(1) + ")";
            // Both borders have to be inside: with "(価格表示)" at 0, a selection from 0 to 6 gives
            // the tag, and one from 0 to 5 gives five shown characters.
            if (m_nStart <= shown && shown + reference.size() <= m_nEnd) {
                out += m.captured();
                shown += reference.size();
            } else {
                take(reference);
            }
        }
        // The text behind the last tag, or the whole text when there is no tag.
        take(m_strStored.mid(copied));
        return out;
    }
    void SetStyleBunText(const QString& text, int start, int end) override
    {
        m_strStored = text;
        SetEditSel(start, end);
    }
    void EmptyUndoBuffer() override {}
    CM0602_UndoStyleBun::ViewState GetUndoState() const override
    {
        return {m_strStored, m_nNodeId, 0, 0, QString(), m_nStart, m_nEnd};
    }
    // Cuts from the shown text, so a selected reference reads "(b)" here, where
    // GetStyleBunText(true) gives the tag.
    QString Selected() const { return GetEditText().mid(m_nStart, m_nEnd - m_nStart); }

    const CE01_FindReplaceProc* m_pEngine;
    QString m_strStored;
    int m_nNodeId;
    int m_nStart = 0;
    int m_nEnd = 0;
    int m_nRefuse = 0;
};

// A flow of statements A, B, C, D (and a shortcut of B at the end) with a tree selection.
class CFlowHost : public CFindReplaceHost {
public:
    // Each statement is inserted behind the previous one, so the index in m_aNodes equals the
    // order in the flow. The shortcut is kept out of m_aNodes, because the tests expect the engine
    // to pass it over.
    CFlowHost()
    {
        m_app.ResetDocument();
        m_pDoc = m_app.GetDocument();
        CM05_ProcedureFlow& flow = *m_pDoc->m_pProcedureFlow;
        CM0500_StyleItem* after = nullptr;
        for (int k = 0; k < 4; ++k) {
            CM0501_StyleBun* node = flow.InsertStyleBun(&flow, CM05_ProcedureFlow::kAfter, after);
            m_aNodes.push_back(node);
            after = node;
        }
        m_pShortcut = flow.CreateStyleBunShortcut(&flow, *m_aNodes[1], after);
    }
    // Writes to the definitions, not to a view that is already shown, so it belongs before Show. A
    // shorter list leaves the remaining statements as they are.
    void SetTexts(const QStringList& texts)
    {
        for (int k = 0; k < texts.size(); ++k)
            m_aNodes[size_t(k)]->GetLink()->SetText(texts[k]);
    }
    // Replaces the engine held before, which ends the life of any reference a former call
    // returned. Views built later get the new engine, so a test calls this before it first shows a
    // statement.
    CE01_FindReplaceProc& Engine(std::vector<CFindReplacePair> pairs, short range, bool down)
    {
        m_pEngine = std::make_unique<CE01_FindReplaceProc>(this, m_pDoc->m_pProcedureFlow.get(),
                                                           m_pDoc->m_pStyleDefinitions.get(),
                                                           CFindReplaceSettings{std::move(pairs), range, down});
        return *m_pEngine;
    }
    CStyleBunViewAccess* GetStyleBunView() override { return m_pView.get(); }
    int GetSelectedNodeId() const override { return m_nSelected; }
    // Takes the text from the definition into a fresh view with the caret at 0. What was changed
    // in the old view alone is gone, so the engine has to store it before it moves on. The id must
    // belong to a statement, as the result of the lookup is used unchecked.
    void SelectNode(int id) override
    {
        m_nSelected = id;
        m_pView = std::make_unique<CFakeView>(m_pEngine.get(),
                                              m_pDoc->m_pProcedureFlow->FindItem(id)->AsStyleBun()->GetLink()->GetText(), id);
        ++m_nSwitches;
    }
    void Show(int k, int caret)
    {
        SelectNode(m_aNodes[size_t(k)]->GetItemId());
        m_pView->SetEditSel(caret, caret);
    }
    // Reads the definition, which can differ from the text in the view until the engine writes
    // that back.
    QString Text(int k) const { return m_aNodes[size_t(k)]->GetLink()->GetText(); }

    CModelTestApp m_app;
    CKSX* m_pDoc = nullptr;
    std::vector<CM0501_StyleBun*> m_aNodes;
    CM0501_StyleBun* m_pShortcut = nullptr;
    std::unique_ptr<CE01_FindReplaceProc> m_pEngine;
    std::unique_ptr<CFakeView> m_pView;
    int m_nSelected = 0;
    int m_nSwitches = 0;
};

} // namespace

TEST(E01_FindReplaceProc, ReplacesInTextOutsideTagsEarliestFirstAndNeverRescans)
{
    struct Case {
        QString text;
        std::vector<CFindReplacePair> pairs;
        QString expected;
        int count;
    };
    // In the tie case both find texts match at position 0; the first pair wins although the second
    // is longer, which gives "xb", and swapping the pairs gives "y". In "aba" each "a" becomes
    // "aa" once, for a count of 2; searching the replacement again would never end.
    const Case cases[] = {
        {"a" + Tag("ab") + "ab", {Pair("ab", "X")}, "a" + Tag("ab") + "X", 1},      // inside a tag: passed over
        {"a" + Tag("ab") + "ab", {Pair(Tag("ab"), "Z")}, "aZab", 1},               // a reference matches the tag
        {"ab", {Pair("a", "x"), Pair("ab", "y")}, "xb", 1},                        // tie: the lower pair
        {"ab", {Pair("ab", "y"), Pair("a", "x")}, "y", 1},
        {"aba", {Pair("a", "aa")}, "aabaa", 2},                                    // the replacement is not searched
        {"Ａa", {Pair("A", "x"), Pair("a", "y")}, "Ａy", 1},                       // exact code units only
        {"abc", {Pair("", "x"), Pair("c", "")}, "ab", 1},                          // an empty find text takes no part
        {Tag("x") + "xF", {Pair("xF", "!")}, Tag("x") + "!", 1},
    };
    for (const Case& c : cases) {
        // A new host and engine for each case, so that no count is carried over from the case
        // before.
        CFlowHost host;
        CE01_FindReplaceProc& engine = host.Engine(c.pairs, 1, true);
        EXPECT_EQ(engine.ReplaceAllInText(c.text), c.expected) << c.text.toStdString();
        EXPECT_EQ(engine.GetReplaceCount(), c.count) << c.text.toStdString();
    }
}

TEST(E01_FindReplaceProc, PositionsMapBetweenStoredAndShownForm)
{
    CFlowHost host;
    const CE01_FindReplaceProc& engine = host.Engine({Pair("x", "y")}, 1, true);
    const QString stored = "x" + Tag("名前") + "y" + Tag("") + Tag("ab") + "z";
    const QString shown = "x(名前)y" + Tag("") + "(ab)z"; // a tag without a name shows as text
    ASSERT_EQ(Shown(stored).size(), shown.size());
    const qsizetype y = stored.indexOf('y');
    const qsizetype z = stored.indexOf('z');
    // By the numbers: the first tag takes 12 stored characters but 4 shown ones, so "y" is at 13
    // stored and 5 shown. The nameless tag takes 10 in both forms. All positions lie outside the
    // references, where the mapping is reversible.
    const std::pair<qsizetype, qsizetype> table[] = {{0, 0}, {1, 1}, {y, 5}, {z, shown.indexOf('z')}, {stored.size(), shown.size()}};
    for (auto [s, e] : table) {
        EXPECT_EQ(engine.StoredToShown(stored, s), e) << s;
        EXPECT_EQ(engine.ShownToStored(stored, e), s) << e;
    }
}

TEST(E01_FindReplaceProc, StatementListFollowsRangeAndDirectionAndSkipsShortcuts)
{
    CFlowHost host;
    // Turns the list into indexes into m_aNodes. A node that is not among them, such as the
    // shortcut, would come out as 4, so the comparisons below would catch it.
    const auto ids = [&](short range, bool down) {
        std::vector<int> order;
        for (CM0501_StyleBun* s : host.Engine({Pair("x", "y")}, range, down).BuildStatementList(host.m_aNodes[2]->GetItemId()))
            order.push_back(int(std::find(host.m_aNodes.begin(), host.m_aNodes.end(), s) - host.m_aNodes.begin()));
        return order;
    };
    // Range 1 runs from the current statement to the end of the flow and wraps around, range 2
    // stops at the end, and range 3 keeps to the current statement. Direction reverses the order
    // but not the starting point.
    EXPECT_EQ(ids(1, true), (std::vector<int>{2, 3, 0, 1}));
    EXPECT_EQ(ids(1, false), (std::vector<int>{2, 1, 0, 3}));
    EXPECT_EQ(ids(2, true), (std::vector<int>{2, 3}));
    EXPECT_EQ(ids(2, false), (std::vector<int>{2, 1, 0}));
    EXPECT_EQ(ids(3, true), (std::vector<int>{2}));
}

TEST(E01_FindReplaceProc, FindMovesThroughStatementsAndWrapsToTheCurrentOne)
{
    CFlowHost host;
    // The second text shows as "one ((b))": the typed parenthesis is at 4 and the reference covers
    // 5 to 8. Searching down from the third statement passes the fourth and the first before it
    // gets there.
    host.SetTexts({"no", "one (" + Tag("b") + ")", "x b", "none"});
    CE01_FindReplaceProc& engine = host.Engine({Pair(Tag("b"), "")}, 1, true);
    host.Show(2, 0);
    ASSERT_EQ(engine.ExecFind(), 0); // "b" in the current statement is text, not a reference
    EXPECT_EQ(host.m_nSelected, host.m_aNodes[1]->GetItemId());
    EXPECT_EQ(host.m_pView->Selected(), "(b)");
    EXPECT_EQ(host.m_pView->m_nStart, 5); // the typed "(" before it is not the reference

    CFlowHost wrap; // the only match lies before the caret of the current statement
    wrap.SetTexts({"", "", "ab ab", ""});
    CE01_FindReplaceProc& down = wrap.Engine({Pair("ab", "")}, 1, true);
    // The matches start at 0 and 3, both before the caret at 4. The other statements are empty, so
    // the search comes back to this one and takes it from its beginning.
    wrap.Show(2, 4);
    ASSERT_EQ(down.ExecFind(), 0);
    EXPECT_EQ(wrap.m_pView->m_nStart, 0);
    // Range 2 does not wrap: nothing follows the caret at 5, so the result is 1 even though both
    // matches are still there.
    CE01_FindReplaceProc& bounded = wrap.Engine({Pair("ab", "")}, 2, true);
    wrap.m_pView->SetEditSel(5, 5);
    EXPECT_EQ(bounded.ExecFind(), 1);
    EXPECT_EQ(wrap.m_pView->m_nStart, 5); // the selection is restored

    CFlowHost up; // upward from the first character never loops
    up.SetTexts({"", "", "ab", ""});
    // Nothing lies above position 0, so range 3 has to wrap within the statement and find "ab"
    // from its end. The first pair never matches and must not keep the search going.
    CE01_FindReplaceProc& upward = up.Engine({Pair("zz", ""), Pair("ab", "")}, 3, false);
    up.Show(2, 0);
    EXPECT_EQ(upward.ExecFind(), 0);
    EXPECT_EQ(up.m_pView->Selected(), "ab");
}

TEST(E01_FindReplaceProc, ReplaceAllCoversTheRangeOncePerDefinitionWithUndoStates)
{
    CFlowHost host;
    host.SetTexts({"a1", "a2 a2", "a3", "zz"});
    CE01_FindReplaceProc& engine = host.Engine({Pair("a", "A")}, 1, true);
    host.Show(2, 0);
    ASSERT_EQ(engine.ExecReplaceAll(), 0);
    // One in the first statement, two in the second and one in the third. The shortcut leads to
    // the second statement's definition, so visiting it too would handle the same text twice.
    EXPECT_EQ(engine.GetReplaceCount(), 4); // B's shortcut is never visited
    EXPECT_EQ(host.Text(0), "A1");
    EXPECT_EQ(host.Text(1), "A2 A2");
    EXPECT_EQ(host.Text(2), "A3");
    EXPECT_TRUE(host.m_pDoc->m_bModified);
    // The order is third, fourth, first, second, so the second statement is the last one changed.
    // Its second match starts at 3, and the replacement there is left selected.
    EXPECT_EQ(host.m_nSelected, host.m_aNodes[1]->GetItemId()); // the last definition replaced
    EXPECT_EQ(host.m_pView->Selected(), "A");
    EXPECT_EQ(host.m_pView->m_nStart, 3);
    // Each changed definition needs a state on both sides of the replacement; the one fetched with
    // true holds the text from before it.
    for (int k : {0, 1, 2}) {
        ASSERT_NE(host.m_aNodes[size_t(k)]->GetLink()->GetUndo(true), nullptr) << k;
        ASSERT_NE(host.m_aNodes[size_t(k)]->GetLink()->GetUndo(false), nullptr) << k;
    }
    EXPECT_EQ(host.m_aNodes[1]->GetLink()->GetUndo(true)->m_strStyleBunText, "a2 a2");

    CFlowHost current; // range 3: only the current statement, from the selection start down
    current.SetTexts({"a", "a", "a a a", "a"});
    CE01_FindReplaceProc& range3 = current.Engine({Pair("a", "b")}, 3, true);
    // The caret at 2 leaves the first "a" out of the downward run, which gives "a b b". The upward
    // run from the same place then reaches just that "a".
    current.Show(2, 2);
    ASSERT_EQ(range3.ExecReplaceAll(), 0);
    EXPECT_EQ(current.m_pView->m_strStored, "a b b");
    EXPECT_EQ(current.Text(0), "a");
    CE01_FindReplaceProc& upTo = current.Engine({Pair("a", "c")}, 3, false);
    current.m_pView->SetEditSel(2, 2);
    ASSERT_EQ(upTo.ExecReplaceAll(), 0);
    EXPECT_EQ(current.m_pView->m_strStored, "c b b");
    EXPECT_EQ(current.Engine({Pair("q", "c")}, 1, true).ExecReplaceAll(), 1);

    CFlowHost refused; // a view that keeps the user replaces nothing
    refused.SetTexts({"a", "", "", ""});
    CE01_FindReplaceProc& kept = refused.Engine({Pair("a", "b")}, 1, true);
    refused.Show(2, 0);
    refused.m_pView->m_nRefuse = 1;
    // A refusal also returns 0, while finding nothing returns 1, so the count is what shows that
    // no replacement took place.
    EXPECT_EQ(kept.ExecReplaceAll(), 0);
    EXPECT_EQ(kept.GetReplaceCount(), 0);
    EXPECT_EQ(refused.Text(0), "a");
}

TEST(E01_FindReplaceProc, ReplaceTakesOnlyASelectedFindTextThenFindsTheNext)
{
    CFlowHost host;
    host.SetTexts({"", "", "xa a", ""});
    CE01_FindReplaceProc& engine = host.Engine({Pair("a", "b")}, 3, true);
    host.Show(2, 0);
    host.m_pView->SetEditSel(0, 1); // "x" is no find text
    // The first call replaces nothing and only selects the "a" at 1. The second replaces it and
    // selects the next one at 3.
    ASSERT_EQ(engine.ExecReplace(), 0);
    EXPECT_EQ(host.m_pView->m_strStored, "xa a");
    EXPECT_EQ(host.m_pView->m_nStart, 1);
    ASSERT_EQ(engine.ExecReplace(), 0);
    EXPECT_EQ(host.m_pView->m_strStored, "xb a");
    EXPECT_EQ(host.m_pView->m_nStart, 3);
    // This call does replace, as the next line shows; the 1 says that no further match was found.
    EXPECT_EQ(engine.ExecReplace(), 1);
    EXPECT_EQ(host.m_pView->m_strStored, "xb b");
}

TEST(E01_FindReplaceProc, StepByStepReplaceChangesWhatReplaceAllChanges)
{
    // Shown: "(価格表示) (価格)格) 価格"; only whole references and plain text are occurrences.
    const QString text = Tag("価格表示") + " " + Tag("価格") + "格) 価格";
    struct Case {
        CFindReplacePair pair;
        QString expected;
    };
    // Take "格)": at 9 it is the end of the second reference and is passed over, while the plain
    // one at 11 is replaced by "Z". A match that touches or crosses a reference border counts only
    // if it holds the reference whole.
    const Case cases[] = {
        {Pair("価格", "X"), Tag("価格表示") + " " + Tag("価格") + "格) X"},      // inside: passed over
        {Pair("格)", "Z"), Tag("価格表示") + " " + Tag("価格") + "Z 価格"},      // ends on a border
        {Pair("(価", "Z"), text},                                                // starts on a border
        {Pair("示) (", "Z"), text},                                              // from one reference into the next
        {Pair(" (", "Z"), text},                                                 // ends inside
        {Pair(Tag("価格"), "Y"), Tag("価格表示") + " Y格) 価格"},               // a whole reference
        {Pair(Tag("価格") + "格", "W"), Tag("価格表示") + " W) 価格"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pair.findShown.toStdString());
        CFlowHost host;
        host.SetTexts({"", "", text, ""});
        CE01_FindReplaceProc& engine = host.Engine({c.pair}, 3, true);
        host.Show(2, 0);
        // The first step only selects, because the caret starts without a selection. The loop ends
        // at the first nonzero result, and the limit of five stops a replacement that would go on
        // forever.
        for (int step = 0; step < 5 && engine.ExecReplace() == 0; ++step) {
        }
        EXPECT_EQ(host.m_pView->m_strStored, c.expected);
        EXPECT_EQ(host.Engine({c.pair}, 3, true).ReplaceAllInText(text), c.expected);
    }

    // A selection the user made inside a reference is no find text either.
    CFlowHost host;
    host.SetTexts({"", "", text, ""});
    CE01_FindReplaceProc& engine = host.Engine({Pair("価格", "X")}, 3, true);
    host.Show(2, 0);
    // Positions 1 to 3 are the first two characters of the first reference's name. The selected
    // text equals the find text, so the engine cannot decide by comparing texts; it has to know
    // where the selection lies. It then moves on to the plain match at 14.
    host.m_pView->SetEditSel(1, 3);
    ASSERT_EQ(host.m_pView->GetStyleBunText(true), "価格");
    ASSERT_EQ(engine.ExecReplace(), 0);
    EXPECT_EQ(host.m_pView->m_strStored, text);
    EXPECT_EQ(host.m_pView->Selected(), "価格");
    EXPECT_EQ(host.m_pView->m_nStart, int(Shown(text).lastIndexOf("価格")));
}
