/*
 * Loads and saves the sixteen children of the initial section by element name. Loading follows the
 * order of the nodes in the style sheet, while saving follows the fixed steps of kSteps. Both
 * reach the children through one macro list, so a new child needs an entry there and in kSteps:
 * without the second it is read but not written, without the first the save fails.
 */
#include "model/M09_Initial.h"

#include "core/TraceLog.h"
#include "platform/XmlElement.h"

namespace {
struct Step {
    const char16_t* comment; // null: none
    QStringList names;
};
// The children in written order, each group after its comment.
const Step kSteps[] = {
    {u"★ 使用フォルダ ★", {QStringLiteral("folder_definition")}},
    {u"★ 字数分布表 ★", {QStringLiteral("frequency_table")}},
    {u"★ スタイル文自動生成 ★", {QStringLiteral("style_name"), QStringLiteral("ksx_comment")}},
    {u"★ サンプル文書作成用タグ付きテキスト ★",
     {QStringLiteral("sample_text"), QStringLiteral("sample_record"), QStringLiteral("sample_field"),
      QStringLiteral("xml_field")}},
    {u"★ レイアウトソフト別設定 ★", {QStringLiteral("layout_soft"), QStringLiteral("preview_text")}},
    {u"★ ログファイル ★", {QStringLiteral("log")}},
    {u"★ 処理結果メッセージ ★", {QStringLiteral("rtg"), QStringLiteral("back_up"), QStringLiteral("check_up")}},
    {nullptr, {QStringLiteral("max_length"), QStringLiteral("show_dialog")}},
};
} // namespace

// The children receive this object while it is still being built, in the order the header declares
// them, so a child's constructor may keep the pointer but must not reach a later sibling through
// it.
CM09_Initial::CM09_Initial(CKSX* owner)
    : m_pParent(owner),
      m_FolderDefinition(this),
      m_FrequencyTable(this),
      m_StyleName(this),
      m_KSXComment(this),
      m_SampleText(this),
      m_SampleRecord(this),
      m_SampleField(this),
      m_XMLField(this),
      m_LayoutSoft(this),
      m_PreviewText(this),
      m_Log(this),
      m_RTG(this),
      m_BackUp(this),
      m_CheckUp(this),
      m_MaxLength(this),
      m_ShowDialog(this)
{
}

// One dispatch for both directions, so the names cannot disagree.
#define ZWT_INITIAL_CHILDREN(X)                                                                     \
    X("folder_definition", m_FolderDefinition) X("frequency_table", m_FrequencyTable)               \
    X("style_name", m_StyleName) X("ksx_comment", m_KSXComment) X("sample_text", m_SampleText)     \
    X("sample_record", m_SampleRecord) X("sample_field", m_SampleField) X("xml_field", m_XMLField) \
    X("layout_soft", m_LayoutSoft) X("preview_text", m_PreviewText) X("log", m_Log)                \
    X("rtg", m_RTG) X("back_up", m_BackUp) X("check_up", m_CheckUp) X("max_length", m_MaxLength)   \
    X("show_dialog", m_ShowDialog)

int CM09_Initial::OpenChild(const CXmlElement& node)
{
    const QString& name = node.Name();
// Each list entry becomes one test that returns on a match. The empty u"" joins the plain literal
// after it, so "log" is compared as the UTF-16 text u"log".
#define ZWT_OPEN(tag, member) \
    if (name == QStringView(u"" tag)) \
        return member.OpenKSX(node);
    ZWT_INITIAL_CHILDREN(ZWT_OPEN)
#undef ZWT_OPEN
    return -1;
}

int CM09_Initial::SaveChild(const QString& name, CXmlElement& parent) const
{
// The element is appended before the child writes into it, so a child that fails leaves its
// element behind in the parent.
#define ZWT_SAVE(tag, member) \
    if (name == QStringView(u"" tag)) \
        return member.Save(parent.AppendElement(name));
    ZWT_INITIAL_CHILDREN(ZWT_SAVE)
#undef ZWT_SAVE
    return 1;
}

int CM09_Initial::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM09_Initial::OpenKSX");
    for (const CXmlElement* child : node.Elements()) {
        // An unknown name gives -1 and is passed over; 1 alone stops the loading, with the
        // children read so far keeping their new values. A child whose element is absent keeps its
        // values from the settings.
        if (OpenChild(*child) == 1) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CM09_Initial::Save(CXmlElement& element) const
{
    for (const Step& s : kSteps) {
        if (s.comment)
            element.AppendComment(QString::fromUtf16(s.comment));
        // Stricter than loading: any result but 0 ends the save, including the 1 for a name that
        // the macro list lacks. What was appended before stays in the element.
        for (const QString& name : s.names)
            if (SaveChild(name, element) != 0)
                return 1;
    }
    return 0;
}
