/*
 * Holds one definition's tagged text, converts it to and from XML, and finds or renames the
 * columns its tags name. Both column operations run on ForEachTag, with the tag delimiters taken
 * from the owning definitions set. Captured before and after states let a replace be switched back
 * and forth, and a switch also updates the document's modified flag reached through the owner.
 */
#include "model/M0602_StyleBun.h"

#include "core/TagTextEscape.h"
#include "model/KSX.h"
#include "model/M0200_FieldRenamer.h"
#include "model/M06_StyleDefinitions.h"
#include "platform/XmlElement.h"

namespace {
const QString kContents = QStringLiteral("contents");
}

CM0602_StyleBun::CM0602_StyleBun(CM06_StyleDefinitions* owner, int id) : m_pParent(owner), m_nContents(id) {}

// Only the text is copied; the captured states stay with the source.
CM0602_StyleBun::CM0602_StyleBun(CM06_StyleDefinitions* owner, const CM0602_StyleBun& source, int id)
    : m_pParent(owner), m_nContents(id), m_strText(source.m_strText)
{
}

int CM0602_StyleBun::OpenKSX(const CXmlElement& node)
{
    m_nContents = ReadInt(GetAttribute(node, kContents));
    // Unescaping runs first, so the line break conversion sees the final text: "a\r\nb" is kept as
    // "a\rb".
    m_strText = UnescapeTagText(CM00_KSXElement::GetText(node)).replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    return 0;
}

int CM0602_StyleBun::Save(CXmlElement& element) const
{
    element.SetAttribute(kContents, WriteInt(m_nContents));
    element.AppendText(EscapeTagText(m_strText));
    return 0;
}

void CM0602_StyleBun::ForEachTag(const QString& text, const QString& start, const QString& end,
                                 const std::function<bool(qsizetype, qsizetype)>& visit)
{
    // With both delimiters empty, the search would match at the same position forever.
    if (start.isEmpty() || end.isEmpty())
        return;
    qsizetype from = 0;
    for (;;) {
        const qsizetype t = text.indexOf(start, from);
        if (t < 0)
            return;
        const qsizetype name = t + start.size();
        const qsizetype u = text.indexOf(end, name);
        // A start without an end finishes the scan, as does a visitor returning true. With "[" and
        // "]", the text "a[b]c" gives visit(2, 1), and the search resumes at 4.
        if (u < 0 || visit(name, u - name))
            return;
        from = u + end.size();
    }
}

bool CM0602_StyleBun::HasField(const QString& column) const
{
    if (!m_pParent)
        return false;
    bool found = false;
    ForEachTag(m_strText, m_pParent->GetTagStart(), m_pParent->GetTagEnd(), [&](qsizetype at, qsizetype length) {
        found = QStringView(m_strText).mid(at, length) == column;
        return found;
    });
    return found;
}

void CM0602_StyleBun::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    if (!m_pParent)
        return;
    QString out;
    qsizetype copied = 0;
    ForEachTag(m_strText, m_pParent->GetTagStart(), m_pParent->GetTagEnd(), [&](qsizetype at, qsizetype length) {
        // The gap since the last name is copied along with its delimiters. For "x[a]y" with a
        // renamed to cc, this adds "x[", then "cc", and the tail "]y" follows after the scan.
        out += QStringView(m_strText).mid(copied, at - copied);
        out += renamer.GetNewName(m_strText.mid(at, length));
        copied = at + length;
        return false;
    });
    // A name always sits behind a non-empty start, so 0 here means no tag was visited.
    if (copied == 0)
        return;
    out += QStringView(m_strText).mid(copied);
    m_strText = out;
}

bool* CM0602_StyleBun::ModifiedFlag() const
{
    return m_pParent && m_pParent->m_pParent ? &m_pParent->m_pParent->m_bModified : nullptr;
}

void CM0602_StyleBun::CreateUndoFromText(bool before)
{
    std::unique_ptr<CM0602_UndoStyleBun>& state = before ? m_pBefore : m_pAfter;
    if (state)
        return;
    const bool* modified = ModifiedFlag();
    state = std::make_unique<CM0602_UndoStyleBun>(this, m_strText, modified && *modified);
}

CM0602_UndoStyleBun* CM0602_StyleBun::CreateUndoStyleBun(const CM0602_UndoStyleBun::ViewState& view, bool before)
{
    std::unique_ptr<CM0602_UndoStyleBun>& state = before ? m_pBefore : m_pAfter;
    // Null tells the caller that this side was already captured.
    if (state)
        return nullptr;
    const bool* modified = ModifiedFlag();
    state = std::make_unique<CM0602_UndoStyleBun>(this, m_strText, view, modified && *modified);
    return state.get();
}

void CM0602_StyleBun::DeleteUndoStyleBun()
{
    m_pBefore.reset();
    m_pAfter.reset();
    m_bBeforeShown = false;
}

void CM0602_StyleBun::SwitchUndoStyleBun(bool before)
{
    const CM0602_UndoStyleBun* state = GetUndo(before);
    if (before == m_bBeforeShown || !state)
        return;
    // Compared before the assignment below, which would make both texts equal.
    const bool changed = m_strText != state->m_strStyleBunText;
    m_strText = state->m_strStyleBunText;
    m_bBeforeShown = before;
    // Other edits may have set the flag since the capture: a switch may set it, never clear it.
    if (bool* modified = ModifiedFlag())
        *modified = *modified || state->m_bModified || changed;
}
