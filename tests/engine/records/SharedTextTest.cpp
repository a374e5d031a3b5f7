#include "engine/records/Records.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

using corvane::records::SharedText;

TEST(SharedText, CopiesShareOneTextAndCompareByIt)
{
    const SharedText owned(std::u16string(u"[REDACTED_EMAIL]"));
    const SharedText copy = owned;
    EXPECT_EQ(copy.view().data(), owned.view().data()); // one text, not two
    static const std::u16string marker = u"[REDACTED_EMAIL]";
    EXPECT_EQ(SharedText::borrowed(marker), owned);
    EXPECT_EQ(SharedText::borrowed(marker).view().data(), marker.data());
    EXPECT_FALSE(SharedText(u"[REDACTED_PHONE]") == owned);
}

TEST(SharedText, OutlivesTheOriginalAndLeavesNothingBehindWhenMoved)
{
    SharedText kept;
    {
        SharedText original(std::u16string(u"[REDACTED_CUSTOM]"));
        kept = original;
    }
    EXPECT_EQ(kept.view(), u"[REDACTED_CUSTOM]");

    SharedText moved = std::move(kept);
    EXPECT_EQ(moved.view(), u"[REDACTED_CUSTOM]");
    EXPECT_TRUE(kept.view().empty()); // NOLINT(bugprone-use-after-move): the moved-from state is the point
}
