/*
 * Sort keys go through an in-memory clipboard as XML and are read back, to see which parts of a
 * key survive the trip. Copy writes the chosen keys together with its name, order and table flags;
 * Paste reads them into its own list and leaves the document's keys alone. From there AppendCopies
 * adds whole keys to a view's list, while PasteInto changes only the flagged parts of keys that
 * already exist. The clipboard and the document must be in place first, which SetUp sees to for
 * each test.
 */
#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"
#include "core/StringTable.h"
#include "model/KSX.h"
#include "model/M03_CopySortKeys.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

namespace {
class CopySortKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        CClipboardService::Install(std::make_unique<CMemoryClipboard>());
        m_app.ResetDocument();
    }
    void TearDown() override { CClipboardService::Install(nullptr); }
    // Numbers the new key by its place in the list, from 1. The returned reference stays valid
    // when more keys are added, because the list holds pointers and only those move.
    CM0301_Field& Add(CM03_CopySortKeys::KeyList& keys, const QString& name, short order, const QString& table = QString())
    {
        keys.push_back(std::make_unique<CM0301_Field>(m_app.GetDocument()->m_pSortKeys.get()));
        CM0301_Field& key = *keys.back();
        key.m_nNum = int(keys.size());
        key.m_strName = name;
        key.m_nOrder = order;
        if (!table.isEmpty()) {
            key.m_aConversionTable.push_back(std::make_unique<CM030101_ConversionTable>(&key, table, 0));
            key.m_aConversionTable.back()->m_nNum = 1;
        }
        return key;
    }
    CModelTestApp m_app;
};
} // namespace

TEST_F(CopySortKeysTest, WholeKeysPasteIntoAnotherDocumentWithUnknownNamesAndTables)
{
    CM03_CopySortKeys::KeyList keys;
    Add(keys, "書名", CM0301_Field::kAscending);
    Add(keys, "価格", CM0301_Field::kDescending, m_app.Folder() + "missing.txt");
    CM03_CopySortKeys copy;
    copy.m_nName = copy.m_nOrder = copy.m_nConversionTable = 1;
    // Rows count from 1 and their order is kept: {2, 1} puts 価格 first, and it still carries number
    // 2 after the paste.
    ASSERT_EQ(copy.Copy(keys, {2, 1}, {}), 0);
    EXPECT_TRUE(GetClipboardText(CClipboardService::kSortKeys)
                    .startsWith("<copy_sort_keys name=\"1\" order=\"1\" conversion_table=\"1\"><field "));

    CKSX second;
    CM03_CopySortKeys paste;
    ASSERT_EQ(paste.Paste(&second), 0);
    ASSERT_TRUE(paste.IsWhole());
    ASSERT_EQ(paste.GetCount(), 2);
    EXPECT_EQ(paste.GetField(0)->GetName(), "価格");
    EXPECT_EQ(paste.GetField(0)->GetNum(), 2); // renumbered only when the view commits
    EXPECT_EQ(paste.GetField(0)->m_pParent, second.m_pSortKeys.get());
    EXPECT_EQ(second.m_pSortKeys->GetCount(), 0);

    // The table file does not exist: the key still arrives, its table without data.
    CM03_CopySortKeys::KeyList view;
    // The list holds the names the target knows. 価格 is not among them, so that key arrives with an
    // empty name but keeps its order and table, and message 390 is shown.
    paste.AppendCopies(view, {QStringLiteral("書名")});
    ASSERT_EQ(view.size(), 2u);
    EXPECT_TRUE(view[0]->GetName().isEmpty());
    EXPECT_EQ(view[0]->GetOrder(), CM0301_Field::kDescending);
    ASSERT_EQ(view[0]->GetTableCount(), 1);
    EXPECT_EQ(view[0]->GetTable(0)->GetTable(), nullptr);
    EXPECT_EQ(view[1]->GetName(), "書名");
    EXPECT_EQ(m_app.Boxes().ShownTexts(), QStringList {CStringTable::Load(390)});
}

TEST_F(CopySortKeysTest, OnlyTheFlaggedPartsReachTheSelectedKeys)
{
    CM03_CopySortKeys::KeyList keys;
    Add(keys, "書名", CM0301_Field::kAscending);
    Add(keys, "価格", CM0301_Field::kDescending, "/t/a.txt");
    CM03_CopySortKeys copy;
    copy.m_nOrder = 1;
    ASSERT_EQ(copy.Copy(keys, {}, {2, 1}), 0); // cells: the row of the first one
    CM03_CopySortKeys paste;
    ASSERT_EQ(paste.Paste(), 0);
    EXPECT_EQ(paste.m_nName, 0);
    EXPECT_EQ(paste.m_nOrder, 1);
    EXPECT_EQ(paste.m_nConversionTable, 0);
    ASSERT_EQ(paste.GetCount(), 1);

    CM03_CopySortKeys::KeyList targets;
    Add(targets, "著者", CM0301_Field::kAscending);
    Add(targets, "頁", CM0301_Field::kAscending);
    // One copied key is spread over both targets. Only the order flag is set, so ascending turns
    // descending while the names stay and /t/a.txt does not come along.
    paste.PasteInto({targets[0].get(), targets[1].get()}, {});
    for (const auto& key : targets) {
        EXPECT_EQ(key->GetOrder(), CM0301_Field::kDescending);
        EXPECT_EQ(key->GetTableCount(), 0);
    }
    EXPECT_EQ(targets[0]->GetName(), "著者");
}

TEST_F(CopySortKeysTest, RefusedTextsGiveNoKeys)
{
    // Refused in turn: all flags 0, no flags, another root element, and XML that breaks off.
    const char* texts[] = {
        "<copy_sort_keys name=\"0\" order=\"0\" conversion_table=\"0\"><field num=\"1\" name=\"a\"/></copy_sort_keys>",
        "<copy_sort_keys><field num=\"1\" name=\"a\"/></copy_sort_keys>", // absent flags read as 0
        "<copy_text_process name=\"1\" order=\"1\" conversion_table=\"1\"/>",
        "<copy_sort_keys name=\"1\" order=\"1\" conversion_table=\"1\"><field",
    };
    for (const char* text : texts) {
        SetClipboardText(QString::fromUtf8(text), CClipboardService::kSortKeys);
        CM03_CopySortKeys paste;
        EXPECT_EQ(paste.Paste(), 1) << text;
        EXPECT_EQ(paste.GetCount(), 0) << text;
    }
    EXPECT_EQ(m_app.GetDocument()->m_pSortKeys->GetCount(), 0);
}
