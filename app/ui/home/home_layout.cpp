/*
 * Compares sizes with fixed thresholds and returns each decision as a plain value, which callers
 * can compare with == to see whether anything changed.
 */
#include "ui/home/home_layout.h"

#include <cmath>

namespace mirun::ui {

HomeLayout HomeLayout::classify(int width, int height, bool keyboardShown)
{
    HomeLayout layout;
    layout.wide = width >= wideWidth;
    layout.extendedRail = layout.wide && width >= extendedRailWidth;
    layout.twoColumns = layout.wide && width >= twoColumnWidth;
    layout.compactHeader = height < compactHeaderHeight || keyboardShown;
    layout.brandRow = !layout.wide && !layout.compactHeader;
    return layout;
}

ActionRowLayout ActionRowLayout::arrange(int availableWidth, qreal textScale, bool wide)
{
    ActionRowLayout row;
    // Stacking is tested first, so it wins over the wide flag: at width 300 both buttons are 300
    // wide even in a wide window.
    if (availableWidth < minimumRowWidth || textScale > maximumRowTextScale) {
        row.stacked = true;
        row.quickWidth = availableWidth;
        row.addWidth = availableWidth;
        row.gap = stackedGap;
        return row;
    }
    if (wide) {
        row.quickWidth = wideQuickWidth;
        row.addWidth = wideAddWidth;
        row.gap = wideGap;
        return row;
    }
    row.gap = sharedGap;
    const int shared = availableWidth - sharedGap;
    // Width 400 leaves 390 after the gap: 390 * 0.61 = 237.9 rounds to 238, and the second button
    // takes the remaining 152, so the row is filled exactly.
    row.quickWidth = int(std::lround(shared * 0.61));
    row.addWidth = shared - row.quickWidth;
    return row;
}

} // namespace mirun::ui
