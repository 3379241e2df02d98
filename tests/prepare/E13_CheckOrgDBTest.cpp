#include "core/StringTable.h"
#include "core/UiServices.h"
#include "model/M010101_Order.h"
#include "prepare/E13_CheckOrgDB.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {
// An input file as read: a title record (null for none) and data records.
std::unique_ptr<CM010101_Order> MakeOrder(const std::optional<QStringList>& title, const QList<QStringList>& rows,
                                          const QString& sheet = QString())
{
    auto order = std::make_unique<CM010101_Order>(nullptr, "/d/f.csv", sheet, 0, CM010101_Order::kComma, QString(), 1,
                                                  2, false);
    if (title) {
        order->m_pTitleRecord = std::make_unique<CM010101_OrgDBRecord>(order.get());
        for (const QString& v : *title)
            order->m_pTitleRecord->AddField(v);
    }
    for (const QStringList& row : rows) {
        CM010101_OrgDBRecord& record = order->AddRecord();
        for (const QString& v : row)
            record.AddField(v);
    }
    return order;
}

CM0102_FldFormat MakeFields(const QList<QPair<QString, int>>& fields)
{
    CM0102_FldFormat fld;
    for (const auto& [name, ksx] : fields)
        fld.m_aOrder.push_back(std::make_unique<CM010201_Order>(&fld, name, ksx));
    return fld;
}
} // namespace

class CheckOrgDBTest : public ::testing::Test {
protected:
    CModelTestApp m_app;
};

TEST_F(CheckOrgDBTest, AcceptedNewOrderKeepsUsedSettingsAndMakesTheRestAnew)
{
    CM0102_FldFormat fld = MakeFields({{"a", 1}, {"b", 0}, {"c", 2}});
    fld.m_aOrder[0]->m_aLayout = {2};
    fld.m_aOrder[1]->m_aLayout = {9};
    fld.m_aOrder[2]->m_aLayout = {1, 3};
    auto order = MakeOrder(QStringList{"c", "b", "a", "d"}, {{"1", "2", "3", "4"}});

    m_app.Boxes().ScriptAnswers({MessageAnswer::kNo});
    CE13_CheckOrgDB declined(order.get(), 1, nullptr, &fld);
    EXPECT_EQ(declined.CheckFieldOrder(), 1);
    EXPECT_EQ(declined.GetOrders().size(), 3u);

    m_app.Boxes().ScriptAnswers({MessageAnswer::kYes});
    CE13_CheckOrgDB check(order.get(), 1, nullptr, &fld);
    ASSERT_EQ(check.CheckFieldOrder(), 0);
    EXPECT_EQ(m_app.Boxes().ShownTexts(), QStringList({CStringTable::Load(134), CStringTable::Load(134)}));
    const auto& o = check.GetOrders();
    ASSERT_EQ(o.size(), 4u);
    struct Want {
        QString name;
        int ksx;
        QList<int> layout;
    };
    const QList<Want> want = {{"c", 2, {1, 3}}, {"b", 0, {}}, {"a", 1, {2}}, {"d", 0, {}}};
    for (std::size_t i = 0; i < o.size(); ++i) {
        EXPECT_EQ(o[i]->m_strName, want[qsizetype(i)].name);
        EXPECT_EQ(o[i]->m_nKSX, want[qsizetype(i)].ksx);
        EXPECT_EQ(o[i]->m_aLayout, want[qsizetype(i)].layout);
        EXPECT_EQ(o[i]->m_nNum, int(i + 1));
    }
    // The document's definitions are untouched: the caller takes the copies over.
    EXPECT_EQ(fld.m_aOrder[0]->m_strName, "a");
    EXPECT_EQ(fld.m_aOrder.size(), 3u);
}

TEST_F(CheckOrgDBTest, TitleNameChecks)
{
    CM0102_FldFormat fld = MakeFields({{"a", 1}, {"b", 0}});
    struct Case {
        QStringList title;
        int fieldName, sameName, usedField, sameFormat;
    };
    const QList<Case> cases = {
        {{"", "a", ""}, 0, 0, 0, 1},          // one name among empty ones; empty names are no duplicates
        {{"", ""}, 1, 0, 1, 1},
        {{"a", "b", "a"}, 0, 1, 0, 1},
        {{"A", "b"}, 0, 0, 1, 1},             // names compare exactly
        {{"a", "b"}, 0, 0, 0, 0},
        {{"b", "a"}, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title.join('|').toStdString());
        auto order = MakeOrder(c.title, {{"1"}}, "表1");
        CE13_CheckOrgDB check(order.get(), 1, nullptr, &fld);
        EXPECT_EQ(check.CheckTitleRecord(), 0);
        EXPECT_EQ(check.CheckTitleFieldName(), c.fieldName);
        EXPECT_EQ(check.CheckSameFieldName(), c.sameName);
        EXPECT_EQ(check.CheckUsedField(), c.usedField);
        EXPECT_EQ(check.CheckSameFormat(fld.m_aOrder), c.sameFormat);
    }
    // The duplicate's message names it and the file with its sheet.
    EXPECT_TRUE(m_app.Boxes().ShownTexts().contains(
        CStringTable::Load(227).replace("YYYY", "a").replace("XXXX", "/d/f.csv：表1")));
}

TEST_F(CheckOrgDBTest, WithoutTitleRecordOnlyRecordDelimiterAndFormatApply)
{
    CM0102_FldFormat fld = MakeFields({{"x", 1}});
    auto order = MakeOrder(std::nullopt, {{"1"}, {"2", "3"}});
    CE13_CheckOrgDB check(order.get(), 0, nullptr, &fld);
    EXPECT_EQ(check.CheckRecordExisting(), 0);
    EXPECT_EQ(check.CheckDelimiter(), 1); // the first data record has one field
    EXPECT_EQ(check.CheckTitleRecord(), 0);
    EXPECT_EQ(check.CheckTitleFieldName(), 0);
    EXPECT_EQ(check.CheckSameFieldName(), 0);
    EXPECT_EQ(check.CheckUsedField(), 0);
    EXPECT_EQ(check.CheckFieldOrder(), 0);
    EXPECT_EQ(check.CheckSameFormat(fld.m_aOrder), 1);
    EXPECT_TRUE(m_app.Boxes().ShownTexts().isEmpty());

    // A missing title is the title check's case, not the delimiter check's.
    auto untitled = MakeOrder(std::nullopt, {{"1"}});
    CE13_CheckOrgDB titled(untitled.get(), 1, nullptr, &fld);
    EXPECT_EQ(titled.CheckDelimiter(), 0);
    EXPECT_EQ(titled.CheckTitleRecord(), 1);

    auto empty = MakeOrder(QStringList{}, {});
    CE13_CheckOrgDB none(empty.get(), 1, nullptr, &fld);
    EXPECT_EQ(none.CheckRecordExisting(), 1);
    const CM0102_FldFormat noFields;
    EXPECT_EQ(none.CheckSameFormat(noFields.m_aOrder), 0);
}

// A title of very many columns is checked in one pass: the first repeated name in column order
// is the one reported.
TEST_F(CheckOrgDBTest, RepeatedColumnNamesAreFoundInOnePass)
{
    QStringList names;
    for (int i = 0; i < 100000; ++i)
        names.append(QStringLiteral("c%1").arg(i));
    names.append({"c99998", "c5"});
    CM0102_FldFormat fld = MakeFields({{"c0", 1}});
    auto order = MakeOrder(names, {names}, "表1");
    CE13_CheckOrgDB check(order.get(), 1, nullptr, &fld);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(check.CheckSameFieldName(), 1);
    EXPECT_EQ(check.CheckUsedField(), 0);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(m_app.Boxes().ShownTexts().last(), CStringTable::Load(227).replace("YYYY", "c5").replace("XXXX", "/d/f.csv：表1"));
}
