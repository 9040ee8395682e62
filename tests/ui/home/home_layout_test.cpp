/*
 * Checks the pure size calculations behind the home screen, without creating any widget.
 * HomeLayout::classify turns a window size and an optional keyboard flag into layout switches, and
 * ActionRowLayout::arrange turns a width, text scale and wide flag into button widths and a gap.
 * Both are tested with tables that place values on either side of each limit.
 */
#include "ui/home/home_layout.h"

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

// A limit belongs to the larger layout: 739 is narrow and 740 wide. The brand row needs a window
// that is neither wide nor under 450 high.
TEST(HomeLayout, ThresholdsCountAsReached)
{
    const struct {
        int width;
        int height;
        bool wide, extendedRail, twoColumns, compactHeader, brandRow;
    } cases[] = {
        {600, 800, false, false, false, false, true}, {739, 800, false, false, false, false, true},
        {740, 800, true, false, false, false, false}, {949, 800, true, false, false, false, false},
        {950, 800, true, true, false, false, false},  {1119, 800, true, true, false, false, false},
        {1120, 800, true, true, true, false, false},  {1280, 720, true, true, true, false, false},
        {600, 450, false, false, false, false, true}, {600, 449, false, false, false, true, false},
        {1280, 449, true, true, true, true, false},
    };

    for (const auto& c : cases) {
        const HomeLayout layout = HomeLayout::classify(c.width, c.height);

        SCOPED_TRACE(::testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(layout.wide, c.wide);
        EXPECT_EQ(layout.extendedRail, c.extendedRail);
        EXPECT_EQ(layout.twoColumns, c.twoColumns);
        EXPECT_EQ(layout.compactHeader, c.compactHeader);
        EXPECT_EQ(layout.brandRow, c.brandRow);
    }
}

// At this height the header would otherwise be full, so the compact result comes from the keyboard
// flag alone.
TEST(HomeLayout, AnOnScreenKeyboardMakesTheHeaderCompact)
{
    const HomeLayout layout = HomeLayout::classify(600, 900, true);

    EXPECT_TRUE(layout.compactHeader);
    EXPECT_FALSE(layout.brandRow);
}

// Side by side, a narrow row is filled exactly: 183 + 10 + 117 = 310. A wide row keeps fixed
// widths however much room there is.
TEST(ActionRowLayout, SharesOneRowOnlyWhenWideEnoughAndTextNotTooLarge)
{
    const struct {
        int width;
        qreal textScale;
        bool wide;
        ActionRowLayout expected;
    } cases[] = {
        {309, 1.0, false, {true, 309, 309, 8}},    {310, 1.0, false, {false, 183, 117, 10}},
        {500, 1.25, false, {false, 299, 191, 10}}, {500, 1.3, false, {true, 500, 500, 8}},
        {1000, 1.0, true, {false, 205, 150, 12}},  {1000, 1.25, true, {false, 205, 150, 12}},
        {1000, 1.3, true, {true, 1000, 1000, 8}},
    };

    for (const auto& c : cases) {
        const ActionRowLayout row = ActionRowLayout::arrange(c.width, c.textScale, c.wide);

        SCOPED_TRACE(::testing::Message()
                     << c.width << " at " << c.textScale << (c.wide ? " wide" : ""));
        EXPECT_EQ(row.stacked, c.expected.stacked);
        EXPECT_EQ(row.quickWidth, c.expected.quickWidth);
        EXPECT_EQ(row.addWidth, c.expected.addWidth);
        EXPECT_EQ(row.gap, c.expected.gap);
    }
}

} // namespace
} // namespace mirun::ui
