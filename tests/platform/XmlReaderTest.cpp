#include "platform/XmlElement.h"
#include "platform/XmlReader.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

TEST(XmlReader, NestingIsLimitedAndADeepTreeIsDestroyedWithoutRecursion)
{
    auto nested = [](int depth) { return QString("<a>").repeated(depth) + QString("</a>").repeated(depth); };
    QString error;
    EXPECT_NE(CXmlReader::Parse(nested(1000), &error), nullptr) << error.toStdString();
    EXPECT_EQ(CXmlReader::Parse(nested(1001), &error), nullptr);
    EXPECT_TRUE(error.contains("nested deeper than 1000")) << error.toStdString();
    EXPECT_EQ(CXmlReader::Parse(nested(200000), &error), nullptr);

    // A tree built by hand has no such limit; its destruction must not recurse.
    auto root = std::make_unique<CXmlElement>("a");
    CXmlElement* leaf = root.get();
    for (int i = 0; i < 1000000; ++i)
        leaf = &leaf->AppendElement("a");
    root.reset();
}

// Reading stays linear in the size of the file: an element may hold up to 1000 attributes; one
// with more is refused before the parser's pairwise check of their names could run for minutes.
TEST(XmlReader, AttributesAreLimitedAndReadInOnePass)
{
    auto element = [](int count, const QString& extra = QString()) {
        QString text = "<r><!-- <c a=\"1\" b=\"2\"> -->\n<e" + extra;
        for (int i = 0; i < count; ++i)
            text += QStringLiteral(" a%1=\"%1 = '>'\"").arg(i);
        return text + "/></r>";
    };
    QString error;
    auto root = CXmlReader::Parse(element(1000), &error);
    ASSERT_NE(root, nullptr) << error.toStdString();
    const CXmlElement& e = *root->Elements().front();
    ASSERT_EQ(e.Attributes().size(), 1000);
    EXPECT_EQ(e.Attribute("a999"), "999 = '>'");

    EXPECT_EQ(CXmlReader::Parse(element(1001), &error), nullptr);
    EXPECT_EQ(error, "line 2: an element with more than 1000 attributes");
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(CXmlReader::Parse(element(100000), &error), nullptr);
    EXPECT_LT(clock.elapsed(), 5000);
}
