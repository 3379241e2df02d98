/*
 * Runs the clipboard functions against an in-memory clipboard instead of the desktop's. Each test
 * gets a fresh CMemoryClipboard from SetUp and drives it through m_clip, which makes opens fail
 * and counts the attempts. Content and attempt count carry on from step to step within a test, so
 * the order of the calls matters.
 */
#include "core/ClipboardService.h"
#include "core/ClipboardUtility.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {
class ClipboardUtilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto clip = std::make_unique<CMemoryClipboard>();
        // Taken before std::move empties `clip`; m_clip only observes, the service gets the
        // ownership.
        m_clip = clip.get();
        CClipboardService::Install(std::move(clip));
    }
    void TearDown() override { CClipboardService::Install(nullptr); }
    CMemoryClipboard* m_clip = nullptr;
};
} // namespace

TEST_F(ClipboardUtilityTest, PrivateFormatsKeepTheirTextApart)
{
    EXPECT_TRUE(SetClipboardText("<sort_keys/>", CClipboardService::kSortKeys));
    EXPECT_TRUE(IsClipboardDataAvailable(CClipboardService::kSortKeys));
    EXPECT_FALSE(IsClipboardDataAvailable(CClipboardService::kProcedureFlow));
    EXPECT_EQ(GetClipboardText(CClipboardService::kSortKeys), "<sort_keys/>");
    // A new copy replaces the clipboard's content.
    EXPECT_TRUE(SetClipboardText("flow", CClipboardService::kProcedureFlow));
    EXPECT_EQ(GetClipboardText(CClipboardService::kSortKeys), "");
    EXPECT_EQ(GetClipboardText(CClipboardService::kProcedureFlow), "flow");

    EXPECT_EQ(CClipboardService::MimeType(13), "text/plain");
    EXPECT_EQ(CClipboardService::MimeType(515), "application/x-zwt-clipboard-515");
    EXPECT_NE(CClipboardService::MimeType(513), CClipboardService::MimeType(514));
}

TEST_F(ClipboardUtilityTest, RetriesABusyClipboardThreeTimes)
{
    // Two failed opens and the third that succeeds make the 3 attempts counted below.
    m_clip->FailNextOpens(2);
    EXPECT_TRUE(SetClipboardText("x", 13));
    EXPECT_EQ(m_clip->OpenAttempts(), 3);

    m_clip->FailNextOpens(3);
    // Three failures use up all the tries, so "y" is never stored and the last read still finds
    // "x".
    EXPECT_FALSE(SetClipboardText("y", 13));
    m_clip->FailNextOpens(3);
    EXPECT_EQ(GetClipboardText(13), "");
    m_clip->FailNextOpens(3);
    EXPECT_FALSE(IsClipboardDataAvailable(13));
    EXPECT_EQ(GetClipboardText(13), "x");

    // A format the clipboard does not hold: one attempt, then an empty text.
    const int before = m_clip->OpenAttempts();
    EXPECT_EQ(GetClipboardText(518), "");
    EXPECT_EQ(m_clip->OpenAttempts(), before + 1);
}
