#include "model/KSX.h"
#include "platform/Utf16TextFile.h"
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
using Item = CM0500_StyleItem;

QString FixtureText() { return QString::fromUtf8(ReadAllBytes(TestDataPath("ksx/full.ksx.txt"))).replace("\n", "\r\n"); }

QList<int> Types(const Item& node)
{
    QList<int> types;
    for (const Item* child : node.GetChildren())
        types << child->GetType();
    return types;
}

template <class T>
T* Child(const Item& node, int index)
{
    return static_cast<T*>(node.GetChildren().at(size_t(index)));
}

// Reads a procedure flow and style definitions given as XML into a fresh document and binds them.
struct FlowDoc {
    CKSX doc;
    CM05_ProcedureFlow& flow = *doc.m_pProcedureFlow;
    CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;
    CM07_IfDefinitions& ifs = *doc.m_pIfDefinitions;

    int Read(const QString& flowXml, const QString& styleXml = QString(), const QString& ifXml = QString())
    {
        int result = 0;
        const auto read = [&](const QString& xml, auto& section) {
            if (xml.isEmpty())
                return;
            std::unique_ptr<CXmlElement> root = CXmlReader::Parse(xml);
            result |= root ? section.OpenKSX(*root) : 1;
        };
        read(flowXml, flow);
        read(styleXml, styles);
        read(ifXml, ifs);
        doc.ResolveLinks();
        return result;
    }
    QString SaveFlow() const
    {
        CXmlElement element(QStringLiteral("procedure_flow"));
        EXPECT_EQ(flow.Save(element), 0);
        QString out;
        Write(element, out);
        return out;
    }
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

TEST(ProcedureFlow, FixtureFlowBindsOwnNodesAndShortcuts)
{
    CModelTestApp app;
    const QString path = app.Folder() + "in.ksx";
    ASSERT_TRUE(WriteAllBytes(path, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(FixtureText())));
    CKSX doc(path);
    ASSERT_EQ(doc.Open(), CKSX::kOpened);
    const CM05_ProcedureFlow& flow = *doc.m_pProcedureFlow;
    const CM06_StyleDefinitions& styles = *doc.m_pStyleDefinitions;

    EXPECT_EQ(Types(flow), (QList<int> {Item::kStyleBun, Item::kBranch, Item::kIf, Item::kStyleBun}));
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
    EXPECT_EQ(cheapShortcut->GetLink(), cheap->GetLink());
    EXPECT_TRUE(cheapShortcut->IsShortcut());
    EXPECT_EQ(cheapShortcut->m_nLinkTo, 1);
    // Nested condition and its shortcut under a branch inside a condition.
    const auto* last = Child<CM0503_If>(*cheap, 1);
    const auto* innerBranch = Child<CM0502_Branch>(*Child<CM0503_If>(*branch, 1), 0);
    EXPECT_EQ(Child<CM0503_If>(*innerBranch, 0)->GetLink(), last->GetLink());
    const auto* tail = Child<CM0501_StyleBun>(*last, 0);
    EXPECT_EQ(tail->GetLink(), styles.FindStyleBun(3));
    EXPECT_EQ(tail->GetLink()->GetText(), QStringLiteral("<C xF=\"ＩＳＢＮ\"/> ／ <C xF=\"見出し\"/>"));
    EXPECT_EQ(styles.FindStyleBun(2)->GetText(), QStringLiteral("<C xF=\"価格\"/>円\r\r（税込）"));
    EXPECT_EQ(Child<CM0501_StyleBun>(*last, 1)->GetLink(), styles.FindStyleBun(1));
    EXPECT_EQ(styles.GetUserComment(*styles.FindStyleBun(4)), "style_bun name=\"番号\" contents=\"4\"");
    for (const auto& node : flow.GetStyleBunRegistry()) {
        ASSERT_NE(node->GetLink(), nullptr);
        EXPECT_EQ(node->IsShortcut() ? node->m_nLinkTo : node->m_nContents, node->GetLink()->GetId());
    }
}
