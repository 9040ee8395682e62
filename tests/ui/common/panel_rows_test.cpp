/*
 * Checks how settings-like lists are put together: dividers between rows, the painted surface of a
 * panel and the spacing of section titles. The tests build the widgets directly, without a window,
 * and read counts, margins or grabbed pixels.
 */
#include "support/qt_printers.h"
#include "ui/common/panel_rows.h"
#include "ui/common/section.h"
#include "ui/ui_test_window.h"

#include <QLabel>
#include <QLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

TEST(PanelRows, PutsADividerBetweenConsecutiveRowsOnly)
{
    mirun::testing::applyThemeOnce();
    for (int count : {0, 1, 2, 5}) {
        QList<QWidget*> rows;
        for (int i = 0; i < count; ++i)
            rows.append(new QLabel(QStringLiteral("Row %1").arg(i)));

        const PanelRows panel(rows);

        EXPECT_EQ(panel.rows().size(), count);
        // Dividers stand only between rows: 0 and 1 rows give 0, 2 give 1 and 5 give 4. The max
        // keeps an empty panel from expecting -1.
        EXPECT_EQ(panel.dividerCount(), std::max(0, count - 1)) << count << " rows";
    }
}

TEST(PanelRows, AddingARowAfterOthersAddsOneDivider)
{
    mirun::testing::applyThemeOnce();
    PanelRows panel({new QLabel(QStringLiteral("Key manager"))});

    panel.addRow(new QLabel(QStringLiteral("Trusted hosts")));

    EXPECT_EQ(panel.dividerCount(), 1);
}

TEST(Panel, PaintsThePanelSurfaceWithRoundedCorners)
{
    mirun::testing::applyThemeOnce();
    Panel panel(new QLabel(QStringLiteral("content")));
    panel.resize(200, 80);

    const QImage image = panel.grab().toImage();

    // This point is well away from the corners, so it shows the plain surface.
    EXPECT_EQ(image.pixelColor(100, 70).rgb(), QColor::fromRgba(appTheme().palette.panel).rgb());
    // The outermost corner pixel lies outside the curve and must stay fully transparent.
    EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0);
}

TEST(Section, HasSpaceAboveUnlessFirstAndEightBelow)
{
    mirun::testing::applyThemeOnce();
    const Section first(QStringLiteral("Connection"), true);
    // Leaves out the second argument, so a section counts as not being the first unless told
    // otherwise.
    const Section later(QStringLiteral("Security"));

    EXPECT_EQ(first.layout()->contentsMargins().top(), 0);
    EXPECT_EQ(later.layout()->contentsMargins().top(), 16);
    EXPECT_EQ(later.layout()->contentsMargins().bottom(), 8);
    EXPECT_EQ(later.title(), QStringLiteral("Security"));
}

} // namespace
} // namespace mirun::ui
