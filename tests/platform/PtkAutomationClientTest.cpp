#include "platform/PtkAutomationClient.h"
#include "tests/core/PtkTestHome.h"

#include <gtest/gtest.h>

namespace {
using Kind = CPtkAutomationClient::Kind;
constexpr int kApp = CPtkAutomationClient::kApplication;
} // namespace

TEST(PtkAutomationClient, ServesTheAutomationCallsOverTheSocket)
{
    CPtkTestHome home;
    const QString held = home.MakeDocument("held.ptk", {"A"});
    const QString other = home.MakeDocument("他の 文書.ptk", {"一", "二", "三"});
    ASSERT_TRUE(home.StartHolder({held}));

    CPtkAutomationClient c;
    ASSERT_TRUE(c.Connect(2000));
    QVariant v;
    EXPECT_TRUE(c.Invoke(kApp, 1, Kind::Put, {false}, v));
    EXPECT_TRUE(c.Invoke(kApp, 2, Kind::Put, {false}, v));
    const int docs = c.GetObject(kApp, 6);
    ASSERT_NE(docs, 0);
    int count = 0;
    ASSERT_TRUE(c.GetInt(docs, 3, count));
    EXPECT_EQ(count, 1);

    const int doc = c.GetObject(docs, 4, {other}, Kind::Call);
    ASSERT_NE(doc, 0);
    ASSERT_TRUE(c.GetInt(docs, 3, count));
    EXPECT_EQ(count, 2);
    const int sections = c.GetObject(doc, 4);
    ASSERT_TRUE(c.GetInt(sections, 4, count));
    EXPECT_EQ(count, 3);
    QStringList names;
    ASSERT_TRUE(c.Invoke(sections, 8, Kind::Call, {}, v));
    while (!v.toString().isEmpty()) {
        names.append(v.toString());
        ASSERT_TRUE(c.Invoke(sections, 9, Kind::Call, {v.toString()}, v));
    }
    EXPECT_EQ(names, QStringList({"一", "二", "三"}));

    // A document that cannot be opened gives no object; unknown members and objects are errors.
    EXPECT_EQ(c.GetObject(docs, 4, {home.FilePath("missing.ptk")}, Kind::Call), 0);
    EXPECT_FALSE(c.Invoke(kApp, 99, Kind::Call, {}, v));
    EXPECT_FALSE(c.Invoke(12345, 3, Kind::Get, {}, v));
    EXPECT_FALSE(c.Invoke(docs, 3, Kind::Call, {}, v));

    // Quit answers, then the instance ends.
    EXPECT_TRUE(c.Invoke(kApp, 12, Kind::Call, {}, v));
    EXPECT_TRUE(CPtkTestHome::WaitGone());
    EXPECT_FALSE(c.Invoke(kApp, 0, Kind::Get, {}, v));
}

TEST(PtkAutomationClient, NoInstanceMeansNoConnection)
{
    CPtkTestHome home;
    CPtkAutomationClient c;
    EXPECT_FALSE(c.Connect(200));
    QVariant v;
    EXPECT_FALSE(c.Invoke(kApp, 0, Kind::Get, {}, v));
}
