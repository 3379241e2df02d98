/*
 * Checks the XML writer against exact expected text and the reader against trees and error cases.
 * The first two tests write one small shared tree with and without indentation. The next two write
 * awkward values, look for their escaped or cleaned form, then parse the text again to compare
 * values. The last two start from literal XML and use the reader, once with a rewrite at the end.
 */
#include "platform/XmlElement.h"
#include "platform/XmlReader.h"
#include "platform/XmlWriter.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
CXmlElement SmallTree()
{
    CXmlElement root(QStringLiteral("root"));
    // "z" is set before "a" so that a writer that sorted attributes would fail the comparisons.
    root.SetAttribute(QStringLiteral("z"), QStringLiteral("1"));
    root.SetAttribute(QStringLiteral("a"), QStringLiteral("2"));
    root.AppendComment(QStringLiteral("note"));
    CXmlElement& sec = root.AppendElement(QStringLiteral("sec"));
    sec.AppendElement(QStringLiteral("empty")).SetAttribute(QStringLiteral("v"), QString());
    sec.AppendElement(QStringLiteral("txt")).AppendText(QStringLiteral("value"));
    return root;
}
} // namespace

TEST(XmlWriter, IndentsEveryChildWithCrLfAndTabsAndKeepsAttributeOrder)
{
    // A line break goes before each child, text included, but only the root's end tag gets its own
    // line: "value" is followed directly by </txt></sec>.
    const QString expected = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
        "<root z=\"1\" a=\"2\">\r\n\t<!--note-->\r\n\t<sec>\r\n\t\t<empty v=\"\"/>\r\n\t\t<txt>\r\n\t\t\tvalue</txt></sec>\r\n"
        "</root>\r\n");
    EXPECT_EQ(CXmlWriter::Write(SmallTree()), expected);
}

TEST(XmlWriter, WithoutIndentWritesNoWhiteSpace)
{
    CXmlWriter::Options plain;
    plain.declaration = false;
    plain.indent = false;
    EXPECT_EQ(CXmlWriter::Write(SmallTree(), plain),
              QStringLiteral("<root z=\"1\" a=\"2\"><!--note--><sec><empty v=\"\"/><txt>value</txt></sec></root>"));
}

TEST(XmlWriter, EscapedValuesReadBackAsWritten)
{
    CXmlElement root(QStringLiteral("r"));
    // A parser turns a literal tab or line break in an attribute into a space, so these must be
    // written as character references. The apostrophe can stay, as double quotes enclose the
    // value.
    const QString attr = QStringLiteral("a&b<c>\"d\"\te\r\nf'");
    // In text only the CR needs a reference, because a parser reads a literal CR LF as LF alone.
    const QString text = QStringLiteral("x<&>\"y\"\r\nz");
    root.SetAttribute(QStringLiteral("v"), attr);
    root.AppendElement(QStringLiteral("t")).AppendText(text);
    const QString xml = CXmlWriter::Write(root);
    EXPECT_TRUE(xml.contains(QStringLiteral("v=\"a&amp;b&lt;c&gt;&quot;d&quot;&#9;e&#13;&#10;f'\"")));
    EXPECT_TRUE(xml.contains(QStringLiteral("x&lt;&amp;&gt;\"y\"&#13;\nz</t>")));
    auto back = CXmlReader::Parse(xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Attribute(QStringLiteral("v")), attr);
    EXPECT_EQ(back->FirstElement(QStringLiteral("t"))->Text(), text);
}

TEST(XmlWriter, DropsCharactersXmlForbidsAndReportsTheElement)
{
    CXmlElement root(QStringLiteral("r"));
    // 0xD800 is followed by "b" and 0xDFFF by a high surrogate, so both are unpaired and go; the
    // valid pair at the end must survive.
    const QString bad = QStringLiteral("a") + QChar(0x01) + QChar(0xFFFE) + QChar(0xD800) + QStringLiteral("b")
        + QChar(0xDFFF) + QString::fromUcs4(U"\U0001F600");
    root.SetAttribute(QStringLiteral("v"), bad);
    root.AppendElement(QStringLiteral("t")).AppendText(bad);
    root.AppendComment(QStringLiteral("x--y-"));
    QStringList dropped;
    const QString xml = CXmlWriter::Write(root, CXmlWriter::Options(), &dropped);
    // One entry per altered value, not per character: the attribute of r, the text of t, then r
    // again for its comment, where "--" and a final "-" were split by spaces.
    EXPECT_EQ(dropped, (QStringList {"r", "t", "r"}));
    EXPECT_TRUE(xml.contains(QStringLiteral("<!--x- -y- -->")));
    QString error;
    auto back = CXmlReader::Parse(xml, &error);
    ASSERT_TRUE(back) << error.toStdString();
    const QString clean = QStringLiteral("ab") + QString::fromUcs4(U"\U0001F600");
    EXPECT_EQ(back->Attribute(QStringLiteral("v")), clean);
    EXPECT_EQ(back->FirstElement(QStringLiteral("t"))->Text(), clean);
}

TEST(XmlReader, BuildsTheTreeTrimmingIndentationOnly)
{
    // U+3000 is not white space in XML, so it stays in the text while the plain space after it is
    // trimmed.
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<!--outside-->"
        "<r b=\"1\" B=\"2\">\r\n\t<!--c-->\r\n\t<e>\r\n\t\t\u3000v w\u3000 </e>\r\n\t<f/>\r\n</r>\r\n");
    QString error;
    auto root = CXmlReader::Parse(xml, &error);
    ASSERT_TRUE(root) << error.toStdString();
    EXPECT_EQ(root->Name(), "r");
    EXPECT_EQ(root->Attribute("b"), "1");
    EXPECT_EQ(root->Attribute("B"), "2");
    EXPECT_FALSE(root->HasAttribute("c"));
    ASSERT_EQ(root->Children().size(), 3u); // comment, e, f: the indentation is gone
    EXPECT_EQ(root->Children()[0].kind, CXmlElement::NodeKind::Comment);
    EXPECT_EQ(root->FirstElement("e")->Text(), QStringLiteral("\u3000v w\u3000"));
    // Written again it gives the same text (declaration and outer comment aside).
    EXPECT_EQ(CXmlWriter::Write(*root).section(u'\n', 1),
              QStringLiteral("<r b=\"1\" B=\"2\">\r\n\t<!--c-->\r\n\t<e>\r\n\t\t\u3000v w\u3000</e>\r\n\t<f/>\r\n</r>\r\n"));
}

TEST(XmlReader, RefusesWhatIsNotWellFormed)
{
    const char* bad[] = {
        "",
        "<r>",
        "<r><a></r>",
        "<r a=\"1\" a=\"2\"/>",
        "<r>&undefined;</r>",
        "<r/><s/>",
        "just text",
        "<r>\x01</r>",
    };
    for (const char* text : bad) {
        // Declared inside the loop so that a message from an earlier case cannot satisfy the check
        // below.
        QString error;
        EXPECT_FALSE(CXmlReader::Parse(QString::fromUtf8(text), &error)) << text;
        EXPECT_FALSE(error.isEmpty()) << text;
    }
}
