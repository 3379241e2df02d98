/*
 * Checks how comparisons of a condition group pass through the clipboard. Copy writes the chosen
 * ones, Paste reads them into an object of its own, and AppendCopies then hands copies to a target
 * group. Both sides run on an in-memory clipboard that the fixture installs for each test and
 * takes out afterwards.
 */
#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"
#include "model/M02_CopyRecordSelection.h"
#include "model/M070101_CopyGroup.h"
#include "tests/model/ModelTestApp.h"

#include <gtest/gtest.h>

namespace {
class CopyGroupTest : public ::testing::Test {
protected:
    void SetUp() override { CClipboardService::Install(std::make_unique<CMemoryClipboard>()); }
    void TearDown() override { CClipboardService::Install(nullptr); }
    CModelTestApp m_app;
};
} // namespace

TEST_F(CopyGroupTest, ComparisonsTravelUnderTheirOwnFormatWithoutOwner)
{
    CM070101_Group group;
    group.AddField("書名", "のデータが", CM0200_FieldItem::kLabelLastRecord.toString(), QString(), "である");
    group.AddField("著者", "のデータが", CM0200_FieldItem::kLabelExists.toString(), QString(), "する");
    CM070101_Group::ViewValues view;
    for (int i = 0; i < group.GetFieldCount(); ++i)
        view.m_aFields.push_back(std::make_unique<CM07010101_Field>(&group, *group.GetField(i), true));
    // Selected rows count from 1, so {2} means the second comparison, GetField(1).
    ASSERT_EQ(CM070101_CopyGroup().Copy(view.m_aFields, {2}), 0);

    EXPECT_EQ(CM02_CopyRecordSelection().Paste(), 1); // the row-extraction view reads only its own format
    CM070101_CopyGroup paste;
    ASSERT_EQ(paste.Paste(), 0);
    ASSERT_EQ(paste.GetCount(), 1);
    EXPECT_EQ(paste.GetField(0)->GetTexts(), group.GetField(1)->GetTexts());
    EXPECT_EQ(paste.GetField(0)->m_pParent, nullptr);

    CM070101_Group target;
    CM070101_Group::FieldList list;
    // The copies get target as their parent. The pasted column is in the list of names, and no
    // message box appears.
    paste.AppendCopies(list, &target, {QStringLiteral("著者")});
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->m_pParent, &target);
    EXPECT_EQ(list[0]->GetName(), "著者");
    EXPECT_TRUE(m_app.Boxes().ShownTexts().isEmpty());

    // Text that breaks off inside a tag makes Paste return 1 and leaves the object empty.
    SetClipboardText(QStringLiteral("<copy_group><field"), CClipboardService::kConditionGroups);
    CM070101_CopyGroup broken;
    EXPECT_EQ(broken.Paste(), 1);
    EXPECT_EQ(broken.GetCount(), 0);
}
