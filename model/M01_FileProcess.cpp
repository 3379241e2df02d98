#include "model/M01_FileProcess.h"

#include "core/TraceLog.h"
#include "core/ZWTINI.h"
#include "platform/XmlElement.h"

namespace {
struct Step {
    const char16_t* comment; // null: none
    const char16_t* name;
};
// The children in the order they are written, each after its comment.
const Step kSteps[] = {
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
const QString kFldFormat = QStringLiteral("fld_format");
const QString kOrgDB = QStringLiteral("org_db");
} // namespace

CM01_FileProcess::CM01_FileProcess(CKSX* owner)
    : m_pParent(owner), m_pOrgDB(std::make_unique<CM0101_OrgDB>(this)),
      m_pFldFormat(std::make_unique<CM0102_FldFormat>(this))
{
    for (const Step& s : kSteps)
        if (QStringView(s.name) != kFldFormat && QStringView(s.name) != kOrgDB)
            m_aKept.push_back(std::make_unique<CM00_PassThroughElement>(QString::fromUtf16(s.name)));
}

CM00_PassThroughElement* CM01_FileProcess::Kept(const QString& name) const
{
    for (const auto& k : m_aKept)
        if (k->GetName() == name)
            return k.get();
    return nullptr;
}

int CM01_FileProcess::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM01_FileProcess::OpenKSX");
    for (const CXmlElement* child : node.Elements()) {
        int result = 0;
        if (child->Name() == kFldFormat)
            result = m_pFldFormat->OpenKSX(*child);
        else if (child->Name() == kOrgDB)
            result = m_pOrgDB->OpenKSX(*child);
        else if (CM00_PassThroughElement* kept = Kept(child->Name()))
            result = kept->OpenKSX(*child);
        if (result != 0) {
            ZWT_TRACE_ERROR();
            return 1;
        }
    }
    return 0;
}

int CM01_FileProcess::Save(CXmlElement& element) const
{
    for (const Step& s : kSteps) {
        const QString name = QString::fromUtf16(s.name);
        if (s.comment)
            element.AppendComment(QString::fromUtf16(s.comment));
        if (name == kOrgDB) {
            if (m_pOrgDB->Save(element.AppendElement(name)) != 0)
                return 1;
            continue;
        }
        if (name == kFldFormat) {
            if (m_pFldFormat->Save(element.AppendElement(name)) != 0)
                return 1;
            continue;
        }
        const CM00_PassThroughElement* kept = Kept(name);
        if (kept->IsRead() && kept->Save(element.AppendElement(name)) != 0)
            return 1;
    }
    return 0;
}

QString CM01_FileProcess::GetExcelReturn() const
{
    const CM00_PassThroughElement* excel = Kept(QStringLiteral("excel"));
    if (excel && excel->GetRead() && excel->GetRead()->HasAttribute(QStringLiteral("return")))
        return excel->GetRead()->Attribute(QStringLiteral("return"));
    return Settings().GetExcelReturn();
}
