/*
 * Tests the checks an input file passes before a style sheet uses it, and the carrying over of
 * column names when a used column has gone. The first fixture calls the single checks of
 * CE13_CheckOrgDB on records built in memory, where 0 means passed. The second writes a real data
 * file and style sheet, opens them through the application and pairs old with new columns by a
 * script. It then reads the names back from the definitions, selection, sort keys, text
 * processing, styles and conditions, and one test goes on to write the output table.
 */
#include "core/FieldRemapping.h"
#include "core/StringTable.h"
#include "core/UiServices.h"
#include "engine/E60_Execution.h"
#include "model/KSX.h"
#include "model/M010101_Order.h"
#include "platform/Utf16TextFile.h"
#include "prepare/E13_CheckOrgDB.h"
#include "tests/model/ModelTestApp.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <optional>

namespace {
// An input file as read: a title record (null for none) and data records.
std::unique_ptr<CM010101_Order> MakeOrder(const std::optional<QStringList>& title, const QList<QStringList>& rows,
                                          const QString& sheet = QString())
{
    // The records are added by hand below, so the path serves only as the name that messages show.
    auto order = std::make_unique<CM010101_Order>(nullptr, "/d/f.csv", sheet, 0, CM010101_Order::kComma, QString(), 1,
                                                  2, false);
    // An absent title differs from an empty one: nullopt leaves the title record unset, while an
    // empty list sets a title with no names.
    if (title)
        order->SetTitleRecord(*title);
    for (const QStringList& row : rows)
        order->AddRecord(row);
    return order;
}

// Makes column definitions from pairs of a name and its m_nKSX value. A value of 0 marks a column
// the style sheet does not use, and several checks treat such columns differently.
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
    // Columns a and c are used and b is not, yet b gets a layout entry of 9. That entry must be
    // gone after the new order is accepted, because only used columns keep their settings.
    CM0102_FldFormat fld = MakeFields({{"a", 1}, {"b", 0}, {"c", 2}});
    fld.m_aOrder[0]->m_aLayout = {2};
    fld.m_aOrder[1]->m_aLayout = {9};
    fld.m_aOrder[2]->m_aLayout = {1, 3};
    auto order = MakeOrder(QStringList{"c", "b", "a", "d"}, {{"1", "2", "3", "4"}});

    m_app.Boxes().ScriptAnswers({MessageAnswer::kNo});
    CE13_CheckOrgDB declined(order.get(), 1, nullptr, &fld);
    // Declining returns 1 and leaves the three definitions in place.
    EXPECT_EQ(declined.CheckFieldOrder(), 1);
    EXPECT_EQ(declined.GetOrders().size(), 3u);

    m_app.Boxes().ScriptAnswers({MessageAnswer::kYes});
    // A new object is needed for the second answer, and the same question has to appear again,
    // which the two equal texts below confirm.
    CE13_CheckOrgDB check(order.get(), 1, nullptr, &fld);
    ASSERT_EQ(check.CheckFieldOrder(), 0);
    const QString asked = CStringTable::Load(134).replace("XXXX", "/d/f.csv");
    EXPECT_EQ(m_app.Boxes().ShownTexts(), QStringList({asked, asked}));
    const auto& o = check.GetOrders();
    ASSERT_EQ(o.size(), 4u);
    struct Want {
        QString name;
        int ksx;
        QList<int> layout;
    };
    // The order follows the file's title: c and a bring their numbers and layouts along, b is made
    // anew without the 9, and d is new. m_nNum counts the new positions from 1.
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
    // The four numbers are the results of the name checks, each 1 on refusal. The first wants at
    // least one non-empty name, the second no repeated name, the third every used column, the
    // fourth the same names in the same order. So {"b", "a"} passes the first three and differs
    // only in order, and a missing b alone is no fault because b is unused.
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
    // The 0 says that the file has no title record. The checks on names then pass without looking,
    // and none of them asks or shows anything.
    CE13_CheckOrgDB check(order.get(), 0, nullptr, &fld);
    EXPECT_EQ(check.CheckRecordExisting(), 0);
    // Only the first data record decides. It has a single field, which suggests a wrong delimiter,
    // even though the second record has two.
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
    // Now a title is expected but absent. CheckDelimiter passes so that the user gets one message
    // for this state, from CheckTitleRecord.
    CE13_CheckOrgDB titled(untitled.get(), 1, nullptr, &fld);
    EXPECT_EQ(titled.CheckDelimiter(), 0);
    EXPECT_EQ(titled.CheckTitleRecord(), 1);

    auto empty = MakeOrder(QStringList{}, {});
    CE13_CheckOrgDB none(empty.get(), 1, nullptr, &fld);
    EXPECT_EQ(none.CheckRecordExisting(), 1);
    const CM0102_FldFormat noFields;
    // A title without names matches an empty list of definitions.
    EXPECT_EQ(none.CheckSameFormat(noFields.m_aOrder), 0);
}

namespace {
// Pairs the used columns by a script of old name → new column name (an empty or unknown name
// leaves the row unpaired), as the remapping dialog would on OK; or cancels.
class CScriptedRemap : public CFieldRemapService {
public:
    // Fills in the pairing through the real CFieldRemapping, so the answer has the form the
    // program expects. With ok set to false it returns a default answer, which counts as a cancel.
    SFieldRemapAnswer AskFieldRemap(const SFieldRemapRequest& request) override
    {
        ++asked;
        titles = request.titleNames;
        if (!ok)
            return {};
        CFieldRemapping pairing(request);
        for (int row = 0; row < pairing.GetRowCount(); ++row)
            if (pairs.contains(pairing.GetRow(row).m_strName))
                pairing.SetAssignment(row, pairing.FindColumn(pairs.value(pairing.GetRow(row).m_strName)));
        return pairing.BuildAnswer();
    }
    QHash<QString, QString> pairs;
    bool ok = true;
    int asked = 0;
    QStringList titles;
};

class CPaletteServices : public CHeadlessServices {
public:
    // Counts the refreshes, which are expected only when a changed set of columns was really taken
    // over.
    void RefreshColumnPalette() override { ++refreshed; }
    int refreshed = 0;
};

QString Esc(QString text)
{
    // The ampersand must be replaced first. Otherwise the one in a fresh &quot; would be escaped
    // again and give &amp;quot;.
    return text.replace(u'&', QStringLiteral("&amp;")).replace(u'"', QStringLiteral("&quot;")).replace(u'<', QStringLiteral("&lt;"));
}
} // namespace

// A style sheet whose input file lost the column 品名 that it uses everywhere, opened the way the
// program opens it.
class CheckOrgDBRemapTest : public ::testing::Test {
protected:
    // Both services are handed over, so the pointers kept here only borrow them. They have to be
    // installed before Open, since opening the job already shows a message and asks for the
    // pairing.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(m_app.Folder()).mkpath("usr/work"));
        auto services = std::make_unique<CPaletteServices>();
        services->SetQuiet(true);
        m_pServices = services.get();
        m_app.SetServices(std::move(services));
        auto remap = std::make_unique<CScriptedRemap>();
        m_pRemap = remap.get();
        CFieldRemapService::Install(std::move(remap));
    }
    void TearDown() override { CFieldRemapService::Install(nullptr); }

    // Writes the data file with the given title and one record 1,2,3, then the style sheet, and
    // opens it. The definitions always start as 品名, 価格 and 備考, with 価格 numbered 3 so that a gap
    // shows. Both files are rewritten on each call, so renames from an earlier opening do not
    // carry over.
    int Open(const QString& title)
    {
        const QString folder = m_app.Folder();
        EXPECT_TRUE(WriteAllBytes(folder + "db.csv", (title + "\r\n1,2,3\r\n").toUtf8()));
        const QString xml =
            "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<kelvaran_style_sheet ver=\"1.0\">\r\n"
            "<file_process><org_db format=\"csv\" title_rec=\"1\" first_rec=\"2\">"
            "<order num=\"1\" fname=\"" + Esc(folder + "db.csv") + "\" sheet=\"\" encoding=\"自動選択\"/></org_db>"
            "<fld_format><order num=\"1\" ksx=\"1\" layout=\"1,3\" name=\"品名\"/>"
            "<order num=\"2\" ksx=\"3\" layout=\"2\" name=\"価格\"/>"
            "<order num=\"3\" ksx=\"0\" layout=\"\" name=\"備考\"/></fld_format></file_process>"
            "<record_selection logical_operator=\"and\">"
            "<field name=\"価格\" object1=\"の数字が\" object2=\"ＤＢ列名：品名\" relational_operator=\"と異なる\"/>"
            "</record_selection>"
            "<sort_keys><field num=\"1\" name=\"品名\" order=\"ascending\"/></sort_keys>"
            "<text_process><new_field name=\"表示\" num=\"1\" delimiter2join=\"\" w_delimiter=\"no\">"
            "<in_field num=\"1\" name=\"品名\"/></new_field></text_process>"
            "<procedure_flow><if name=\"c\" contents=\"1\"><style_bun name=\"s\" contents=\"1\"/></if></procedure_flow>"
            "<style_definitions><style_bun contents=\"1\">"
            "＜C xF=”品名”/＞＜C xD=”品名”/＞＜C xT=”メモ”/＞＜C xF=”価格”/＞＜C xF=”品名”/＞</style_bun></style_definitions>"
            "<if_definitions><if contents=\"1\"><group logical_operator=\"and\">"
            "<field name=\"品名\" object1=\"のデータが\" object2=\"ＤＢ列名：品名\" relational_operator=\"と等しい\"/>"
            "<field name=\"表示\" object1=\"のデータが\" object2=\"加工列名：品名\" relational_operator=\"と等しい\"/>"
            "</group></if></if_definitions>"
            "<execution><sample_db input=\"no\"/>"
            "<output_table output=\"yes\" fname=\"" + Esc(folder + "table.tsv") +
            "\" encoding=\"Unicode\" format=\"tsv\" field_mod=\"yes\" open=\"no\">"
            "<field name=\"品名\" output=\"yes\" mod_name=\"商品\"/><field name=\"価格\" output=\"no\" mod_name=\"価格\"/>"
            "</output_table></execution>"
            "</kelvaran_style_sheet>\r\n";
        const QString path = folder + "job.ksx";
        EXPECT_TRUE(WriteAllBytes(path, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(QStringLiteral("<2.0>") + xml)));
        return m_app.OpenKSX(path);
    }
    CKSX& Doc() { return *m_app.GetDocument(); }
    QStringList FieldNames()
    {
        QStringList names;
        // Gives each definition as name, number and layout positions, for example 品名:1:1,3. An
        // unused column ends in an empty list, as in 備考:0:.
        for (const auto& o : Doc().m_pFileProcess->m_pFldFormat->m_aOrder)
            names << QStringLiteral("%1:%2:%3").arg(o->m_strName).arg(o->m_nKSX).arg(
                         [&] { QStringList l; for (int p : o->m_aLayout) l << QString::number(p); return l.join(','); }());
        return names;
    }
    // Every place a column name was carried to.
    QStringList Places()
    {
        const CM0200_FieldItem* selection = Doc().m_pRecordSelection->GetField(0);
        const CM070101_Group* group = Doc().m_pIfDefinitions->FindIf(1)->GetGroup();
        return {selection->GetName() + " " + selection->GetObject2Label(),
                Doc().m_pSortKeys->GetField(0)->GetName(),
                Doc().m_pTextProcess->GetNewField(0)->m_aInField[0]->m_strName,
                Doc().m_pStyleDefinitions->FindStyleBun(1)->GetText(),
                group->GetField(0)->GetName() + " " + group->GetField(0)->GetObject2Label(),
                group->GetField(1)->GetName() + " " + group->GetField(1)->GetObject2Label()};
    }

    CModelTestApp m_app;
    CPaletteServices* m_pServices = nullptr;
    CScriptedRemap* m_pRemap = nullptr;
};

TEST_F(CheckOrgDBRemapTest, ConfirmedPairingRenamesTheColumnThroughTheStyleSheet)
{
    // Only 品名 needs a partner, because 価格 is still in the title and keeps its name.
    m_pRemap->pairs = {{"品名", "名称"}};
    m_pServices->ScriptAnswers({MessageAnswer::kOk});
    ASSERT_EQ(Open("価格,名称,備考"), 0);

    EXPECT_EQ(m_pServices->ShownTexts(),
              QStringList{CStringTable::Load(136).replace("XXXX", m_app.Folder() + "db.csv").replace("YYYY", "品名")});
    EXPECT_EQ(m_pRemap->titles, QStringList({"価格", "名称", "備考"}));
    // The new definitions follow the file and carry the uses over, their orders without gaps.
    EXPECT_EQ(FieldNames(), QStringList({"価格:2:2", "名称:1:1,3", "備考:0:"}));
    EXPECT_EQ(Places(), QStringList({
                            "価格 「ＤＢ列名：名称」のデータ",
                            "名称",
                            "名称",
                            // every column tag, also after the comment tags' end texts; the comments keep their text
                            R"(<C xF="名称"/><C xD="品名"/><C xT="メモ"/><C xF="価格"/><C xF="名称"/>)",
                            "名称 「ＤＢ列名：名称」のデータ",
                            "表示 「加工列名：品名」のデータ", // a processed column's name is no database column
                        }));
    EXPECT_EQ(Doc().m_pFileProcess->m_pOrgDB->m_aOrder.size(), 1u);
    EXPECT_TRUE(Doc().m_pFileProcess->m_pOrgDB->m_aOldNames.isEmpty());
    EXPECT_TRUE(Doc().m_bModified);
    EXPECT_EQ(m_pServices->refreshed, 1);
}

TEST_F(CheckOrgDBRemapTest, ARenamedColumnStaysInTheOutputTableOfTheNextRun)
{
    m_pRemap->pairs = {{"品名", "名称"}};
    m_pServices->ScriptAnswers({MessageAnswer::kOk});
    ASSERT_EQ(Open("価格,名称,備考"), 0);
    // Saving and opening again proves that the new names were written to the style sheet. No
    // answer is scripted for the second opening, as it should have nothing left to ask.
    ASSERT_EQ(Doc().Save(m_app.Folder() + "job.ksx"), 0);
    ASSERT_EQ(m_app.OpenKSX(m_app.Folder() + "job.ksx"), 0);

    CE60_Execution run(0);
    ASSERT_EQ(run.ExecProc(), 0) << m_pServices->ShownTexts().join('|').toStdString();
    // The column keeps its entry, so it is written under the header chosen for it.
    const QByteArray table = ReadAllBytes(m_app.Folder() + "table.tsv");
    // 名称 is the second column of the record 1,2,3, hence the value 2 under the header 商品 chosen
    // for 品名. 価格 is switched off in the output table. The record passes the selection because its
    // 価格, 1, differs from 2.
    EXPECT_EQ(table, CUtf16TextFile::Bom() + CUtf16TextFile::Encode(u"商品\r\n2\r\n"));
}

TEST_F(CheckOrgDBRemapTest, UnpairedColumnIsMarkedAndCancelRefusesTheFile)
{
    // Left unpaired: the old name with "●" stands out wherever it is still used.
    m_pServices->ScriptAnswers({MessageAnswer::kOk});
    ASSERT_EQ(Open("価格,名称,備考"), 0);
    // 品名 drops out of the definitions, so 価格 moves up from number 3 to 1 and its layout position
    // from 2 to 1. 名称 is in the file but nothing uses it yet.
    EXPECT_EQ(FieldNames(), QStringList({"価格:1:1", "名称:0:", "備考:0:"}));
    EXPECT_EQ(Places()[1], "●品名");
    EXPECT_EQ(Places()[3], R"(<C xF="●品名"/><C xD="品名"/><C xT="メモ"/><C xF="価格"/><C xF="●品名"/>)");

    // Cancel in the pairing (or no dialog to pair in): the file is refused and nothing is renamed.
    m_pRemap->ok = false;
    // The first round cancels in the scripted pairing, the second has no service installed. Both
    // must end in the same state.
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        if (!installed) {
            // Read before the service is taken out, since m_pRemap cannot be relied on afterwards.
            // The two calls are the unpaired opening above and the cancelled one.
            EXPECT_EQ(m_pRemap->asked, 2);
            CFieldRemapService::Install(nullptr);
        }
        m_pServices->ScriptAnswers({MessageAnswer::kOk});
        // Opening still returns 0: the style sheet is loaded with its old names and only the data
        // file is refused.
        ASSERT_EQ(Open("価格,名称,備考"), 0);
        EXPECT_EQ(Doc().m_pFileProcess->m_pOrgDB->m_aOrder.size(), 1u) << "the refused file keeps its place";
        EXPECT_EQ(FieldNames(), QStringList({"品名:1:1,3", "価格:3:2", "備考:0:"}));
        EXPECT_EQ(Places()[1], "品名");
        EXPECT_FALSE(Doc().m_bModified);
    }
    // Still the one refresh from the first opening, so neither refusal touched the palette.
    EXPECT_EQ(m_pServices->refreshed, 1);
}

// A title of very many columns is checked in one pass: the first repeated name in column order
// is the one reported.
TEST_F(CheckOrgDBTest, RepeatedColumnNamesAreFoundInOnePass)
{
    QStringList names;
    for (int i = 0; i < 100000; ++i)
        names.append(QStringLiteral("c%1").arg(i));
    // c99998 is the first name to come up a second time, at index 100000, and c5 follows at
    // 100001. The message must still name c5, because its first place, index 5, comes earlier in
    // column order.
    names.append({"c99998", "c5"});
    CM0102_FldFormat fld = MakeFields({{"c0", 1}});
    auto order = MakeOrder(names, {names}, "表1");
    CE13_CheckOrgDB check(order.get(), 1, nullptr, &fld);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(check.CheckSameFieldName(), 1);
    EXPECT_EQ(check.CheckUsedField(), 0);
    // Comparing every pair of the 100002 names would take about five billion comparisons. The
    // limit is wide enough for a slow machine but not meant for such a search.
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(m_app.Boxes().ShownTexts().last(), CStringTable::Load(227).replace("YYYY", "c5").replace("XXXX", "/d/f.csv：表1"));
}
