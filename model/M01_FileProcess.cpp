/*
 * Builds the ten child elements of the file-process section and runs their loading and saving.
 * OpenSectionChildren and SaveSectionChildren pass a child's name and an action to WithChild,
 * which applies the action to the matching member. Loading starts from the given node, saving from
 * the rows of kSteps.
 */
#include "model/M01_FileProcess.h"

#include "core/TraceLog.h"
#include "model/M00_SectionChildren.h"
#include "platform/XmlElement.h"

#include <functional>

namespace {
// The children in the order they are written, each after its comment (null: none).
const CM00_SectionChild kSteps[] = {
    {u"★★ 入力ファイル ★★", u"org_db"},
    {u"★ ＤＢフィールド定義、KSX での使用順序/不要、組版での使用順序/不要 ★", u"fld_format"},
    {u"★ サンプルＤＢ ★", u"sample_db"},
    {u"★ サンプル文書作成 ★", u"sample_doc"},
    {u"★★ スタイル文自動生成 ★★", u"ksx_auto_doc"},
    {u"★★ サンプル作成条件 ★★", u"sample_record"},
    {nullptr, u"layout_file"},
    {nullptr, u"in_field"},
    {nullptr, u"ave"},
    {nullptr, u"excel"},
};
} // namespace

// The children receive this while the section is still being built, so their constructors may keep
// the pointer but must not look through it. Members are created in the order the header declares
// them.
CM01_FileProcess::CM01_FileProcess(CKSX* owner)
    : m_pParent(owner), m_pOrgDB(std::make_unique<CM0101_OrgDB>(this)),
      m_pFldFormat(std::make_unique<CM0102_FldFormat>(this)), m_pSampleDB(std::make_unique<CM0103_SampleDB>(this)),
      m_pSampleDoc(std::make_unique<CM0104_SampleDoc>(this, owner)),
      m_pKSXAutoDoc(std::make_unique<CM0104_KSXAutoDoc>(this, owner)),
      m_pSampleRecord(std::make_unique<CM0105_SampleRecord>(this)),
      m_pLayoutFile(std::make_unique<CM0106_LayoutFile>(this)), m_pInField(std::make_unique<CM0107_InField>(this)),
      m_pAve(std::make_unique<CM0108_Ave>(this)), m_pExcel(std::make_unique<CM0109_Excel>(this))
{
}

namespace {
// Calls `f` with the load or save of the child named `name`, in the order of kSteps.
template <typename Section, typename F>
int WithChild(Section& s, QStringView name, F&& f)
{
    // A new child needs a branch here as well as a row in kSteps. Without the branch its name
    // falls through to the 0 at the end, so it would be neither loaded nor saved while success is
    // reported.
    if (name == u"org_db") return f(*s.m_pOrgDB);
    if (name == u"fld_format") return f(*s.m_pFldFormat);
    if (name == u"sample_db") return f(*s.m_pSampleDB);
    if (name == u"sample_doc") return f(*s.m_pSampleDoc);
    if (name == u"ksx_auto_doc") return f(*s.m_pKSXAutoDoc);
    if (name == u"sample_record") return f(*s.m_pSampleRecord);
    if (name == u"layout_file") return f(*s.m_pLayoutFile);
    if (name == u"in_field") return f(*s.m_pInField);
    if (name == u"ave") return f(*s.m_pAve);
    if (name == u"excel") return f(*s.m_pExcel);
    return 0; // other elements (a later version's) are skipped
}
} // namespace

int CM01_FileProcess::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM01_FileProcess::OpenKSX");
    // A nonzero code is traced and becomes 1 here, while Save hands its code on unchanged.
    if (OpenSectionChildren(node, [this](QStringView name, auto&& f) { return WithChild(*this, name, f); }) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CM01_FileProcess::Save(CXmlElement& element) const
{
    return SaveSectionChildren(element, kSteps, [this](QStringView name, auto&& f) { return WithChild(*this, name, f); });
}
