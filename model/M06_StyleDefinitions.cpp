/*
 * Owns the list of statement definitions and hands out their ids. Loading appends one definition
 * per style_bun element; saving writes them back in list order, each preceded by a comment about a
 * statement node that uses it. Nodes of the flow know a definition both by pointer (m_pLink) and
 * by id (m_nContents, m_nLinkTo), so renumbering here has to be followed by the flow refreshing
 * its ids. Pointers returned from here survive growth of the list and end when the definition is
 * deleted or the section cleared.
 */
#include "model/M06_StyleDefinitions.h"

#include "core/TagTextEscape.h"
#include "core/TraceLog.h"
#include "core/ZWTINI.h"
#include "model/KSX.h"
#include "model/M0501_StyleBun.h"
#include "model/M05_ProcedureFlow.h"
#include "platform/XmlElement.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>

namespace {
const QString kReturnRight = QStringLiteral("return_right");
const QString kCopy = QStringLiteral("copy");
const QString kStyleBun = QStringLiteral("style_bun");
const char16_t* const kCopyComment = u"★ スタイル名の命名ルール ★";
const char16_t* const kContentsComments[] = {
    u"★ スタイル文の内容 ★",
    u"★ フィールド名は ＜C xF=”フィールド名” /＞ に変換。タグ（field_xml_comment）参照 ★",
};

// Shared by Save and GetUserComment, so both give the same text: a node named A and id 3 give
// style_bun name="A" contents="3".
QString UserComment(const CM0501_StyleBun& node, int id)
{
    return QStringLiteral("style_bun name=\"%1\" contents=\"%2\"").arg(node.m_strName).arg(id);
}
} // namespace

CM06_StyleDefinitions::CM06_StyleDefinitions(CKSX* owner) : m_pParent(owner), m_pCopy(std::make_unique<CM0601_Copy>(this)) {}

void CM06_StyleDefinitions::Reset()
{
    Clear();
    m_nReturnRight = 1;
    m_pCopy = std::make_unique<CM0601_Copy>(this);
}

// Leaves m_pCopy null and the wrap flag untouched. Reset, or OpenKSX on meeting a copy element,
// creates the copy rule again, and Save skips it while it is null.
void CM06_StyleDefinitions::Clear()
{
    m_pCopy.reset();
    m_aStyleBun.clear();
}

// Appends to the current list, so a caller that wants to replace it clears first. Elements with
// other names are ignored. On failure the definitions read so far, including the failing one, stay
// in the list.
int CM06_StyleDefinitions::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM06_StyleDefinitions::OpenKSX");
    ReadFlag(GetAttribute(node, kReturnRight), m_nReturnRight);
    for (const CXmlElement* child : node.Elements()) {
        int result = 0;
        if (child->Name() == kCopy) {
            if (!m_pCopy)
                m_pCopy = std::make_unique<CM0601_Copy>(this);
            result = m_pCopy->OpenKSX(*child);
        } else if (child->Name() == kStyleBun) {
            m_aStyleBun.push_back(std::make_unique<CM0602_StyleBun>(this, 0));
            result = m_aStyleBun.back()->OpenKSX(*child);
        }
        if (result != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CM06_StyleDefinitions::Save(CXmlElement& element) const
{
    element.SetAttribute(kReturnRight, WriteFlag(m_nReturnRight));
    element.AppendComment(QString::fromUtf16(kCopyComment));
    if (m_pCopy && m_pCopy->Save(element.AppendElement(kCopy)) != 0)
        return 1;
    for (const char16_t* c : kContentsComments)
        element.AppendComment(QString::fromUtf16(c));
    // The first statement node per id, found in one pass rather than once per definition.
    QHash<int, const CM0501_StyleBun*> users;
    // A node counts as user of both its ids, and the contains test lets the earliest node in the
    // registry win, the same choice GetUserComment makes by searching.
    if (m_pParent && m_pParent->m_pProcedureFlow) {
        for (const auto& node : m_pParent->m_pProcedureFlow->GetStyleBunRegistry()) {
            for (const int id : {node->m_nContents, node->m_nLinkTo})
                if (!users.contains(id))
                    users.insert(id, node.get());
        }
    }
    for (const auto& definition : m_aStyleBun) {
        const CM0501_StyleBun* user = users.value(definition->GetId());
        // Without a user an empty comment is still written, so one comment stands before each
        // definition.
        element.AppendComment(user ? UserComment(*user, definition->GetId()) : QString());
        if (definition->Save(element.AppendElement(kStyleBun)) != 0)
            return 1;
    }
    return 0;
}

QString CM06_StyleDefinitions::GetUserComment(const CM0602_StyleBun& definition) const
{
    if (!m_pParent || !m_pParent->m_pProcedureFlow)
        return QString();
    const int id = definition.GetId();
    for (const auto& node : m_pParent->m_pProcedureFlow->GetStyleBunRegistry())
        if (node->m_nContents == id || node->m_nLinkTo == id)
            return UserComment(*node, id);
    return QString();
}

// With ids 1, 5, 3 the last id gives 4, which is free. With 1, 4, 3 that 4 is taken, so the result
// is the highest id + 1 = 5.
int CM06_StyleDefinitions::GetNewId() const
{
    if (m_aStyleBun.empty())
        return 1;
    // The sum is formed in long long because adding 1 to the largest int would overflow.
    constexpr long long kMax = std::numeric_limits<int>::max();
    const long long next = (long long)m_aStyleBun.back()->GetId() + 1;
    if (next >= 1 && next <= kMax && !FindStyleBun(int(next)))
        return int(next);
    long long highest = 0;
    for (const auto& definition : m_aStyleBun)
        highest = std::max<long long>(highest, definition->GetId());
    if (highest < kMax)
        return int(highest + 1);
    // Reached only when the largest int is itself an id. The search ends after at most one step
    // more than there are definitions.
    int id = 1;
    while (FindStyleBun(id))
        ++id;
    return id;
}

CM0602_StyleBun* CM06_StyleDefinitions::CreateStyleBun(const CM0602_StyleBun* source)
{
    const int id = GetNewId();
    m_aStyleBun.push_back(source ? std::make_unique<CM0602_StyleBun>(this, *source, id)
                                 : std::make_unique<CM0602_StyleBun>(this, id));
    return m_aStyleBun.back().get();
}

// The definition must not be null, as it is dereferenced at once.
CM0602_StyleBun* CM06_StyleDefinitions::AddStyleBun(std::unique_ptr<CM0602_StyleBun> definition)
{
    definition->m_pParent = this;
    // Checked before the append; once in the list, the definition would find its own id as taken.
    if (definition->m_nContents < 1 || FindStyleBun(definition->m_nContents))
        definition->m_nContents = GetNewId();
    m_aStyleBun.push_back(std::move(definition));
    return m_aStyleBun.back().get();
}

void CM06_StyleDefinitions::DeleteUnusedStyleBun(const CM05_ProcedureFlow& flow)
{
    // Use is decided by pointer, not by id, so of two definitions with the same id only those
    // really linked are kept.
    QSet<const CM0602_StyleBun*> used;
    for (const auto& node : flow.GetStyleBunRegistry())
        if (node->m_pLink)
            used.insert(node->m_pLink);
    std::erase_if(m_aStyleBun, [&](const std::unique_ptr<CM0602_StyleBun>& d) { return !used.contains(d.get()); });
    // If ids 2, 5, 9 lose the unused 5, the remaining 2 and 9 become 1 and 2. Until the flow
    // copies them, its nodes still hold the old numbers.
    for (size_t i = 0; i < m_aStyleBun.size(); ++i)
        m_aStyleBun[i]->m_nContents = int(i + 1);
}

bool CM06_StyleDefinitions::IsFieldUsed(const QString& column) const
{
    return std::any_of(m_aStyleBun.begin(), m_aStyleBun.end(), [&](const auto& d) { return d->HasField(column); });
}

void CM06_StyleDefinitions::UpdateFieldName(const CM0200_FieldRenamer& renamer)
{
    for (auto& definition : m_aStyleBun)
        definition->UpdateFieldName(renamer);
}

QString CM06_StyleDefinitions::GetTagStart() const
{
    const QString tagTemplate = m_pParent && m_pParent->m_pInitial ? m_pParent->m_pInitial->m_XMLField.GetComment()
                                                                   : UnescapeTagText(Settings().GetXmlFieldComment());
    // The part before the first token. With the token NAME and the template [NAME] this is the
    // opening bracket; a template without the token is returned whole.
    return tagTemplate.section(Settings().GetSysRepWordFieldName(), 0, 0);
}

QString CM06_StyleDefinitions::GetTagEnd() const
{
    const QString tagTemplate = m_pParent && m_pParent->m_pInitial ? m_pParent->m_pInitial->m_XMLField.GetComment()
                                                                   : UnescapeTagText(Settings().GetXmlFieldComment());
    const QString token = Settings().GetSysRepWordFieldName();
    const qsizetype at = tagTemplate.indexOf(token);
    // The empty-token test is needed because indexOf finds an empty string at 0, which would
    // return the whole template as the end text.
    return at < 0 || token.isEmpty() ? QString() : tagTemplate.mid(at + token.size());
}

void CM06_StyleDefinitions::CreateUndoStyleBun(bool before)
{
    for (auto& definition : m_aStyleBun)
        definition->CreateUndoFromText(before);
}

void CM06_StyleDefinitions::DeleteUndoStyleBun()
{
    for (auto& definition : m_aStyleBun)
        definition->DeleteUndoStyleBun();
}

void CM06_StyleDefinitions::SwitchUndoStyleBun(bool before)
{
    for (auto& definition : m_aStyleBun)
        definition->SwitchUndoStyleBun(before);
}

CM0602_StyleBun* CM06_StyleDefinitions::FindStyleBun(int id) const
{
    for (const auto& definition : m_aStyleBun)
        if (definition->GetId() == id)
            return definition.get();
    return nullptr;
}
