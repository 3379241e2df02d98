/*
 * Finds and replaces several text pairs at once across the statements of a flow. Statement text
 * has two forms: the stored one with full tag marks, and the one shown in the editor, where a
 * named tag takes its name plus two characters; StoredToShown and ShownToStored translate
 * positions between them. ExecFind searches the editor first and then the other statements'
 * definitions, opening the first that holds a match. ExecReplace and ExecReplaceAll put their
 * changes between two SaveStates calls, which record the states for undo.
 */
#include "prepare/E01_FindReplaceProc.h"

#include "core/TraceLog.h"
#include "model/KSX.h"
#include "model/M0501_StyleBun.h"
#include "model/M05_ProcedureFlow.h"
#include "model/M0602_StyleBun.h"
#include "model/M06_StyleDefinitions.h"
#include "prepare/FindReplaceHost.h"
#include "prepare/StyleBunViewAccess.h"

#include <algorithm>

CE01_FindReplaceProc::CE01_FindReplaceProc(CFindReplaceHost* host, CM05_ProcedureFlow* flow,
                                           CM06_StyleDefinitions* definitions, const CFindReplaceSettings& settings)
    : m_pHost(host), m_pFlow(flow), m_pDefinitions(definitions), m_nRange(settings.range), m_bDown(settings.down)
{
    // Pairs with an empty find text are dropped here. The search loops advance by the length of
    // the find text and would not end with an empty one.
    for (const CFindReplacePair& pair : settings.pairs)
        if (!pair.findStored.isEmpty() && !pair.findShown.isEmpty())
            m_aPairs.push_back(pair);
    // The shortest shown find text sets how far before the selection an upward search starts: with
    // the selection at 10 and a shortest length of 3 it starts at 7, where a match could just end
    // at the selection.
    for (const CFindReplacePair& pair : m_aPairs)
        if (m_nMinFindLength == 0 || pair.findShown.size() < m_nMinFindLength)
            m_nMinFindLength = pair.findShown.size();
    if (definitions != nullptr) {
        m_strTagStart = definitions->GetTagStart();
        m_strTagEnd = definitions->GetTagEnd();
    }
}

// Start and end of a tag include its marks, while nameLength counts only what lies between them.
std::vector<CE01_FindReplaceProc::Tag> CE01_FindReplaceProc::FindTags(const QString& text) const
{
    std::vector<Tag> tags;
    const qsizetype open = m_strTagStart.size();
    const qsizetype close = m_strTagEnd.size();
    CM0602_StyleBun::ForEachTag(text, m_strTagStart, m_strTagEnd, [&](qsizetype at, qsizetype length) {
        tags.push_back({at - open, at + length + close, length});
        return false;
    });
    return tags;
}

// Returns the earliest match of any pair at or after from, with at below 0 if there is none. If
// two pairs match at the same place, the one listed first wins, because a later pair must start
// strictly earlier.
CE01_FindReplaceProc::Match CE01_FindReplaceProc::FindInStatement(const QString& text, qsizetype from) const
{
    const std::vector<Tag> tags = FindTags(text);
    const auto inside = [&](qsizetype pos) {
        return std::any_of(tags.begin(), tags.end(), [pos](const Tag& t) { return pos > t.start && pos < t.end; });
    };
    Match best;
    for (int p = 0; p < int(m_aPairs.size()); ++p) {
        const QString& find = m_aPairs[size_t(p)].findStored;
        // The two forms differ only when the find text itself holds a tag, and then a match may
        // touch tags. Plain text must not begin or end inside one, or a replacement would break
        // the tag.
        const bool holdsReference = find != m_aPairs[size_t(p)].findShown;
        for (qsizetype pos = from;;) {
            const qsizetype at = text.indexOf(find, pos);
            if (at < 0 || (best.at >= 0 && at >= best.at))
                break;
            if (holdsReference || !(inside(at) || inside(at + find.size()))) {
                best = {at, p};
                break;
            }
            pos = at + find.size();
        }
    }
    return best;
}

// Searches the original text and builds the result separately, so inserted text is never searched
// again. Replacing "a" by "aa" in "a-a" gives "aa-aa" and ends.
QString CE01_FindReplaceProc::ReplaceAllInText(const QString& text)
{
    QString out;
    qsizetype copied = 0;
    bool first = true;
    for (Match m = FindInStatement(text, 0); m.at >= 0; m = FindInStatement(text, copied)) {
        const CFindReplacePair& pair = m_aPairs[size_t(m.pair)];
        out += QStringView(text).mid(copied, m.at - copied);
        // Remembers one replacement for the later selection: the last one when searching down, the
        // first one when searching up. For "aa-aa" above that is 3 to 5 or 0 to 2. Without a match
        // the old values stay.
        if (m_bDown || first) {
            m_nReplaceStart = out.size();
            m_nReplaceEnd = out.size() + pair.replaceStored.size();
        }
        out += pair.replaceStored;
        copied = m.at + pair.findStored.size();
        ++m_nReplaceCount;
        first = false;
    }
    out += QStringView(text).mid(copied);
    return out;
}

// Each named tag before pos shortens the shown text by its marks' length less two. With marks of
// two characters, a tag named "xyz" at 2 to 9 takes 7 stored and 5 shown characters, so stored 10
// becomes 8. A position inside the tag falls back to its start.
qsizetype CE01_FindReplaceProc::StoredToShown(const QString& text, qsizetype pos) const
{
    qsizetype shift = 0;
    for (const Tag& t : FindTags(text)) {
        if (t.nameLength == 0)
            continue; // shown as plain text
        if (pos <= t.start)
            break;
        if (pos < t.end)
            return t.start - shift;
        shift += (t.end - t.start) - (t.nameLength + 2);
    }
    return pos - shift;
}

// The reverse of StoredToShown: in the same example shown 8 becomes stored 10, and shown 4, inside
// the tag, becomes 2. The result therefore never cuts a named tag.
qsizetype CE01_FindReplaceProc::ShownToStored(const QString& text, qsizetype pos) const
{
    qsizetype shift = 0;
    for (const Tag& t : FindTags(text)) {
        if (t.nameLength == 0)
            continue;
        const qsizetype shownStart = t.start - shift;
        if (pos <= shownStart)
            break;
        if (pos < shownStart + t.nameLength + 2)
            return t.start;
        shift += (t.end - t.start) - (t.nameLength + 2);
    }
    return pos + shift;
}

// Lists the statements in search order, the current one first when it is in the flow. With A, B,
// C, D and B current, down gives B, C, D and up gives B, A. Range 1 goes on round the end, adding
// A or D, C; range 3 keeps B alone.
std::vector<CM0501_StyleBun*> CE01_FindReplaceProc::BuildStatementList(int currentId) const
{
    std::vector<CM0501_StyleBun*> all;
    m_pFlow->GetContentsStyleBunList(m_pFlow, all);
    const auto it = std::find_if(all.begin(), all.end(), [currentId](CM0501_StyleBun* s) { return s->GetItemId() == currentId; });
    if (it == all.end()) { // a shortcut or nothing is selected: the whole flow in the search direction
        if (!m_bDown)
            std::reverse(all.begin(), all.end());
        return m_nRange == 3 ? std::vector<CM0501_StyleBun*>() : all;
    }
    const size_t c = size_t(it - all.begin());
    std::vector<CM0501_StyleBun*> list;
    if (m_nRange == 3)
        return {all[c]};
    if (m_bDown) {
        list.assign(all.begin() + qsizetype(c), all.end());
        if (m_nRange == 1)
            list.insert(list.end(), all.begin(), all.begin() + qsizetype(c));
    } else {
        list.assign(std::make_reverse_iterator(all.begin() + qsizetype(c) + 1), all.rend());
        if (m_nRange == 1)
            list.insert(list.end(), all.rbegin(), std::make_reverse_iterator(all.begin() + qsizetype(c) + 1));
    }
    return list;
}

// Callers skip the first entry when this holds, because the current statement is handled through
// the editor, which may contain edits not yet applied.
bool CE01_FindReplaceProc::HasCurrent(const std::vector<CM0501_StyleBun*>& list) const
{
    return !list.empty() && list.front()->GetItemId() == m_pHost->GetSelectedNodeId();
}

// Works on shown text and returns the pair's index, or -1. Down takes the smallest position from
// start on, up the largest at or before it; on a tie the earlier pair stays.
int CE01_FindReplaceProc::FindNearestShown(const QString& text, qsizetype start, qsizetype& at) const
{
    int found = -1;
    at = -1;
    for (int p = 0; p < int(m_aPairs.size()); ++p) {
        const QString& find = m_aPairs[size_t(p)].findShown;
        const qsizetype i = m_bDown ? text.indexOf(find, start) : text.lastIndexOf(find, start);
        if (i < 0)
            continue;
        if (found < 0 || (m_bDown ? i < at : i > at)) {
            found = p;
            at = i;
        }
    }
    return found;
}

// Takes shown positions and tests both ends of the range. An end exactly on a tag's border does
// not count as a cut.
bool CE01_FindReplaceProc::CutsTag(const QString& text, qsizetype start, qsizetype end) const
{
    for (const Tag& t : FindTags(text)) {
        const qsizetype from = StoredToShown(text, t.start);
        const qsizetype to = StoredToShown(text, t.end);
        if ((start > from && start < to) || (end > from && end < to))
            return true;
    }
    return false;
}

// Judges the editor's current selection by its stored form, so text that merely looks like the
// find text when shown is not accepted.
bool CE01_FindReplaceProc::IsFindText(CStyleBunViewAccess* view, const CFindReplacePair& pair) const
{
    int start = 0;
    int end = 0;
    view->GetEditSel(start, end);
    return !CutsTag(view->GetStyleBunText(false), start, end) && view->GetStyleBunText(true) == pair.findStored;
}

// Returns 0 with the match selected, or 1 with the former selection restored. With edge set, the
// search covers the whole text from its start or end instead of going on from the selection.
int CE01_FindReplaceProc::FindInEditor(CStyleBunViewAccess* view, bool edge)
{
    int oldStart = 0;
    int oldEnd = 0;
    view->GetEditSel(oldStart, oldEnd);
    const QString text = view->GetEditText();
    if (edge) {
        const int caret = m_bDown ? 0 : int(text.size());
        view->SetEditSel(caret, caret);
    }
    int selStart = 0;
    int selEnd = 0;
    view->GetEditSel(selStart, selEnd);
    // An upward search that would start before the first character starts at it.
    qsizetype start = m_bDown ? selEnd : std::max<qsizetype>(0, selStart - m_nMinFindLength);
    for (;;) {
        qsizetype at = -1;
        const int p = FindNearestShown(text, start, at);
        if (p < 0)
            break;
        const CFindReplacePair& pair = m_aPairs[size_t(p)];
        // The candidate has to be selected before the test, since IsFindText reads the selection
        // from the editor.
        view->SetEditSel(int(at), int(at + pair.findShown.size()));
        if (IsFindText(view, pair))
            return 0;
        if (m_bDown) {
            start = at + pair.findShown.size();
        } else {
            if (at == 0)
                break;
            // lastIndexOf() counts a negative start from the end of the text, so without the lower
            // limit the search would jump back to the end and could repeat itself.
            start = std::max<qsizetype>(0, at - pair.findShown.size());
        }
    }
    view->SetEditSel(oldStart, oldEnd);
    return 1;
}

// Returns 1 when nothing was found or there is nothing to search with. The editor comes first, so
// repeated calls step through the current statement before leaving it.
int CE01_FindReplaceProc::ExecFind()
{
    ZWT_TRACE("CE01_FindReplaceProc::ExecFind");
    CStyleBunViewAccess* view = m_pHost->GetStyleBunView();
    if (view == nullptr || m_aPairs.empty())
        return 1;
    const std::vector<CM0501_StyleBun*> list = BuildStatementList(m_pHost->GetSelectedNodeId());
    if (FindInEditor(view, false) == 0)
        return 0;
    if (m_nRange == 3)
        return 1;
    for (size_t k = HasCurrent(list) ? 1 : 0; k < list.size(); ++k) {
        // Testing the stored text first avoids opening statements without a match.
        const CM0602_StyleBun* definition = list[k]->GetLink();
        if (definition == nullptr || !ContainsMatch(definition->GetText()))
            continue;
        // Pending edits must be applied before another statement is shown. If that does not
        // succeed, the search stops with 0, so the caller does not take it for "not found".
        if (view->ApplyIfModified(true, true) != 0)
            return 0;
        m_pHost->SelectNode(list[k]->GetItemId());
        // Selecting a node can change the view, so the old pointer is not used any further.
        view = m_pHost->GetStyleBunView();
        if (view == nullptr)
            return 1;
        const int caret = m_bDown ? 0 : int(view->GetEditText().size());
        view->SetEditSel(caret, caret);
        return FindInEditor(view, false);
    }
    // For range 1 the round ends in the statement it began with, now searched from its edge to
    // cover the part skipped at first.
    return m_nRange == 1 ? FindInEditor(view, true) : 1;
}

// Goes from the selected node to its statement and on to the linked definition. Gives null if any
// step is missing, for example when the node is not a statement.
CM0602_StyleBun* CE01_FindReplaceProc::ShownDefinition(CStyleBunViewAccess* view) const
{
    if (view == nullptr)
        return nullptr;
    CM0500_StyleItem* node = m_pFlow->FindItem(m_pHost->GetSelectedNodeId());
    CM0501_StyleBun* statement = node != nullptr ? node->AsStyleBun() : nullptr;
    return statement != nullptr ? statement->GetLink() : nullptr;
}

void CE01_FindReplaceProc::SaveStates(CStyleBunViewAccess* view, bool before)
{
    // A new operation begins by discarding the former undo states; the call after the change adds
    // to the ones just taken.
    if (before)
        m_pDefinitions->DeleteUndoStyleBun();
    // The shown definition goes first with the editor's own state. As a state is kept once, the
    // general call below would otherwise store it from its text alone.
    if (CM0602_StyleBun* shown = ShownDefinition(view))
        shown->CreateUndoStyleBun(view->GetUndoState(), before);
    m_pDefinitions->CreateUndoStyleBun(before); // from their texts; a state is kept once
}

// Replaces the selection only if it is a match already, then moves to the next one. A first call
// without such a selection therefore only finds. The result is that of the search, not of the
// replacement.
int CE01_FindReplaceProc::ExecReplace()
{
    ZWT_TRACE("CE01_FindReplaceProc::ExecReplace");
    CStyleBunViewAccess* view = m_pHost->GetStyleBunView();
    if (view == nullptr || m_aPairs.empty())
        return 1;
    SaveStates(view, true);
    for (const CFindReplacePair& pair : m_aPairs) {
        if (IsFindText(view, pair)) {
            view->ReplaceSelText(pair.replaceStored);
            // One replacement per call: after it the selection has changed, and a later pair must
            // not be tested against it.
            break;
        }
    }
    view->EmptyUndoBuffer();
    const int result = ExecFind();
    // ExecFind may have moved to another statement, so the view is asked for again.
    SaveStates(m_pHost->GetStyleBunView(), false);
    return result;
}

// With direct set, the new text goes through the editor with its own undo states. Otherwise it is
// written to the definition, and the caller takes care of the states.
int CE01_FindReplaceProc::ReplaceInCurrent(CStyleBunViewAccess* view, bool direct)
{
    const QString text = view->GetStyleBunText(false);
    int selStart = 0;
    int selEnd = 0;
    view->GetEditSel(selStart, selEnd);
    qsizetype from = 0;
    qsizetype to = text.size();
    // Range 1 takes the whole text. Other ranges take the part from the selection's start to the
    // end when going down, or from the beginning to the selection's start when going up.
    if (m_nRange != 1)
        (m_bDown ? from : to) = ShownToStored(text, selStart);
    const QString part = text.mid(from, to - from);
    // Left before any state is saved, so a search without a match keeps the former undo states.
    if (!ContainsMatch(part))
        return 1;
    if (direct)
        SaveStates(view, true);
    const QString replaced = ReplaceAllInText(part);
    const QString result = text.left(from) + replaced + text.mid(to);
    // The remembered positions count from the start of the part, so from is added before
    // converting: with from 10 and a replacement at 3, stored position 13 is converted.
    const int shownStart = int(StoredToShown(result, from + m_nReplaceStart));
    const int shownEnd = int(StoredToShown(result, from + m_nReplaceEnd));
    if (direct) {
        view->SetStyleBunText(result, shownStart, shownEnd);
        SaveStates(view, false);
    } else if (CM0602_StyleBun* shown = ShownDefinition(view)) {
        shown->SetText(result);
    }
    return 0;
}

// Changes the definitions behind the listed statements. If only the current statement can hold a
// match, the work is left to ReplaceInCurrent and its result is returned.
int CE01_FindReplaceProc::ExecReplaceAll()
{
    ZWT_TRACE("CE01_FindReplaceProc::ExecReplaceAll");
    m_nReplaceCount = 0;
    CStyleBunViewAccess* view = m_pHost->GetStyleBunView();
    if (view == nullptr || m_aPairs.empty())
        return 1;
    const std::vector<CM0501_StyleBun*> list = BuildStatementList(m_pHost->GetSelectedNodeId());
    const CM0602_StyleBun* current = ShownDefinition(view);
    std::vector<CM0602_StyleBun*> collected;
    const CM0501_StyleBun* remembered = nullptr;
    for (size_t k = HasCurrent(list) ? 1 : 0; k < list.size(); ++k) {
        CM0602_StyleBun* definition = list[k]->GetLink();
        // Several statements can link to one definition. It is collected once, since a second pass
        // would turn "a" into "aa" and then "aaaa". The current definition is left to
        // ReplaceInCurrent.
        if (definition == nullptr || definition == current ||
            std::find(collected.begin(), collected.end(), definition) != collected.end() ||
            !ContainsMatch(definition->GetText()))
            continue;
        collected.push_back(definition);
        remembered = list[k];
    }
    if (collected.empty())
        return ReplaceInCurrent(view, true);
    // Brings the editor's edits into the definition before states are taken and texts replaced. If
    // it fails, nothing has been changed and the count is still 0.
    if (view->ApplyIfModified(true, true) != 0)
        return 0;
    SaveStates(view, true);
    // The result is ignored because the current statement may have no match while the collected
    // ones do. It must run before the loop, as each replacement overwrites the remembered
    // positions.
    ReplaceInCurrent(view, false);
    for (CM0602_StyleBun* definition : collected)
        definition->SetText(ReplaceAllInText(definition->GetText()));
    // Each collected text had a match, so the remembered positions now belong to the last one.
    // They are converted with its new text, and its statement is then shown with that replacement
    // selected.
    const QString lastText = collected.back()->GetText();
    const int shownStart = int(StoredToShown(lastText, m_nReplaceStart));
    const int shownEnd = int(StoredToShown(lastText, m_nReplaceEnd));
    m_pHost->SelectNode(remembered->GetItemId());
    view = m_pHost->GetStyleBunView();
    if (view != nullptr)
        view->SetEditSel(shownStart, shownEnd);
    if (m_pFlow->m_pDocument != nullptr)
        m_pFlow->m_pDocument->m_bModified = true;
    SaveStates(view, false);
    return 0;
}
