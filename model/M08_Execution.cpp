/*
 * Owns the parts of the execution section and passes reading and saving on to them. WithChild maps
 * an element name to the member that handles it, so reading and the fixed saving order in kSteps
 * share one mapping. The intermediate entries stand apart: reading offers each such element to
 * them in turn, and saving writes them last. ApplyOverrides then puts the command line's files in
 * place of the stored ones, so it belongs after reading.
 */
#include "model/M08_Execution.h"

#include "core/TraceLog.h"
#include "model/M00_SectionChildren.h"
#include "core/ZWT.h"
#include "platform/XmlElement.h"

#include <QFileInfo>

namespace {
// The children in the order they are written, each after its comment (null: none).
const CM00_SectionChild kSteps[] = {
    {u"★ サンプルＤＢ ★", u"sample_db"},
    {u"★★ オリジナルＤＢ ★★", u"org_db"},
    {u"★ サンプルレコード ★", u"sample_record"},
    {u"★ 使用するテンプレート ★", u"test_template_doc"},
    {nullptr, u"template_doc"},
    {u"★ 表形式テキスト（成果物） ★", u"output_table"},
    {u"★ タグ付きテキスト（成果物） ★", u"test_output_text"},
    {nullptr, u"output_text"},
    {u"★ 文書ファイル（成果物） ★", u"test_output_doc"},
    {nullptr, u"output_doc"},
};

// Section is a template parameter so that one body serves both the const object in Save and the
// mutable one in OpenKSX. A name listed in kSteps needs a branch here, or it would count as
// success without its child being called.
template <typename Section, typename F>
int WithChild(Section& s, QStringView name, F&& f)
{
    if (name == u"sample_db") return f(*s.m_pSampleDB);
    if (name == u"org_db") return f(*s.m_pOrgDB);
    if (name == u"sample_record") return f(*s.m_pSampleRecord);
    if (name == u"test_template_doc") return f(*s.m_pTestTemplateDoc);
    if (name == u"template_doc") return f(*s.m_pTemplateDoc);
    if (name == u"output_table") return f(*s.m_pOutputTable);
    if (name == u"test_output_text") return f(*s.m_pTestOutputText);
    if (name == u"output_text") return f(*s.m_pOutputText);
    if (name == u"test_output_doc") return f(*s.m_pTestOutputDoc);
    if (name == u"output_doc") return f(*s.m_pOutputDoc);
    if (name == u"intermediate") {
        // Each entry reads only the element of its own kind.
        for (auto& entry : s.m_aIntermediate)
            if (f(*entry) != 0)
                return 1;
        return 0;
    }
    return 0; // other elements (a later version's) are skipped
}
} // namespace

CM08_Execution::CM08_Execution(CKSX* owner)
    : m_pParent(owner), m_pSampleDB(std::make_unique<CM0801_SampleDB>(this)),
      m_pOrgDB(std::make_unique<CM0802_OrgDB>(this)), m_pSampleRecord(std::make_unique<CM0803_SampleRecord>(this)),
      m_pTestTemplateDoc(std::make_unique<CM0804_TestTemplateDoc>(this, owner)),
      m_pTemplateDoc(std::make_unique<CM0804_TemplateDoc>(this, owner)),
      m_pOutputTable(std::make_unique<CM0808_OutputTable>(this)),
      m_pTestOutputText(std::make_unique<CM0805_TestOutputText>(this)),
      m_pOutputText(std::make_unique<CM0805_OutputText>(this)),
      m_pTestOutputDoc(std::make_unique<CM0806_TestOutputDoc>(this)),
      m_pOutputDoc(std::make_unique<CM0806_OutputDoc>(this))
{
    // The position in the vector equals the kind and sets the saving order. The limit of three
    // matches the words ProcessText can index.
    for (short kind = 0; kind < 3; ++kind)
        m_aIntermediate.push_back(std::make_unique<CM0807_Intermediate>(this, kind));
}

int CM08_Execution::OpenKSX(const CXmlElement& node)
{
    ZWT_TRACE("CM08_Execution::OpenKSX");
    if (OpenSectionChildren(node, [this](QStringView name, auto&& f) { return WithChild(*this, name, f); }) != 0) {
        ZWT_TRACE_ERROR();
        return 1;
    }
    return 0;
}

int CM08_Execution::Save(CXmlElement& element) const
{
    if (SaveSectionChildren(element, kSteps, [this](QStringView name, auto&& f) { return WithChild(*this, name, f); }) != 0)
        return 1;
    element.AppendComment(QStringLiteral("★ 中間ファイル ★"));
    for (const auto& entry : m_aIntermediate)
        if (entry->Save(element.AppendElement(QStringLiteral("intermediate"))) != 0)
            return 1;
    return 0;
}

int CM08_Execution::SetCommandLineParameter()
{
    ZWT_TRACE("CM08_Execution::SetCommandLineParameter");
    const CZWTApp* app = CZWTApp::Instance();
    // The braces fill ExecutionOverrides by position, so exchanging the last two would swap the
    // output file and the table file.
    if (app)
        ApplyOverrides({app->IsAutoMode(), app->m_strOutputFile, app->m_strTableFile});
    return 0;
}

// An empty name leaves the stored settings of that output as they are, and outside automatic mode
// nothing changes.
void CM08_Execution::ApplyOverrides(const ExecutionOverrides& o)
{
    if (!o.autoMode)
        return;
    if (!o.table.isEmpty()) {
        m_pOutputTable->m_strFName = o.table;
        m_pOutputTable->m_nOutput = 1;
        m_pOutputTable->m_nOpen = 0;
    }
    if (!o.output.isEmpty()) {
        // The extension from the last dot of the last path component, compared exactly.
        const QString last = o.output.mid(o.output.lastIndexOf(u'/') + 1);
        // Searching only the last component ignores dots in folder names: "/out.d/result" has an
        // empty extension, while "/out.d/a.b.ptk" has ".ptk". A name ending in ".PTK" goes to the
        // text branch.
        const qsizetype dot = last.lastIndexOf(u'.');
        const QString extension = dot < 0 ? QString() : last.mid(dot);
        if (extension == u".ptk") {
            m_pOutputDoc->m_strFName = o.output;
            // The text's output flag stays as stored here, whereas the other branch turns the
            // document off.
            m_pOutputDoc->m_nOutput = 1;
        } else {
            m_pOutputText->m_strFName = o.output;
            m_pOutputText->m_nOutput = 1;
            m_pOutputDoc->m_nOutput = 0;
        }
        // Both flags are cleared whichever branch ran, since the stored text may still be switched
        // on beside the document.
        m_pOutputText->m_nOpen = 0;
        m_pOutputDoc->m_nOpen = 0;
    }
}
