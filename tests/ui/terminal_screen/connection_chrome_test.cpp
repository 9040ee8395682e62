// The header's and the tab strip's behaviour as the window narrows and as tabs are selected.

#include "support/qt_printers.h"
#include "support/sessions/test_dialers.h"
#include "ui/appearance/app_theme.h"
#include "ui/appearance/text_scale.h"
#include "ui/terminal_screen/chrome_button.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/connection_info.h"
#include "ui/terminal_screen/session_presentation.h"
#include "ui/terminal_screen/session_screen_fixture.h"
#include "ui/terminal_screen/shell_glyph.h"
#include "ui/terminal_screen/tab_strip.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::test::UnreachableDialer;
using mirun::testing::makeHost;
using mirun::testing::ScreenFixture;
using mirun::testing::settle;

// Resizes one live header through the widths in turn, so each case also checks the change from the
// layout before it, not just a fresh header at that width.
TEST(ConnectionHeader, TurnsCompactBelow720)
{
    // Declared before the fixture, and so destroyed after it, because the fixture's session book
    // is built on this dialer.
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    ConnectionHeader* header = fixture.open()->header();
    // The breakpoint grows with the application's text scale, so the widths below hold only at
    // scale 1.
    ASSERT_DOUBLE_EQ(applicationTextScale(), 1.0);

    struct Case {
        int width;
        bool compact;
    };
    // 720 is the narrowest full-size width and 719 the widest compact one. 900 comes after 480 to
    // check that the header leaves compact mode again.
    for (const Case test : {Case{1280, false}, Case{720, false}, Case{719, true}, Case{480, true},
                            Case{900, false}}) {
        fixture.resizeWindow(test.width);

        EXPECT_EQ(header->width(), test.width);
        EXPECT_EQ(header->isCompact(), test.compact) << test.width;
        EXPECT_EQ(header->height(), ConnectionHeader::barHeight);
        EXPECT_EQ(header->filesButton()->compact(), test.compact) << test.width;
        EXPECT_EQ(header->newShellButton()->compact(), test.compact) << test.width;
        EXPECT_EQ(header->backButton()->width(), test.compact ? 40 : 48) << test.width;
        EXPECT_EQ(header->findChild<ChromeDivider*>()->isVisible(), !test.compact) << test.width;
    }
    // The loop ended at 900, so these are read from the full-size buttons. The files button's
    // tooltip differs from its label, while the other button repeats its own.
    EXPECT_EQ(header->filesButton()->label(), QStringLiteral("SFTP"));
    EXPECT_EQ(header->filesButton()->toolTip(), QStringLiteral("Files"));
    EXPECT_EQ(header->newShellButton()->label(), QStringLiteral("New shell"));
    EXPECT_EQ(header->newShellButton()->toolTip(), QStringLiteral("New shell"));
}

TEST(ConnectionHeader, LargerTextTurnsCompactAtAWiderWindow)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    ConnectionHeader* header = fixture.open()->header();
    const QFont original = QApplication::font();

    // The font belongs to the whole application, so it is put back before the test ends. Both
    // compact states are stored while the large font is still set, since reading the header later
    // would show the state for the original font.
    QApplication::setFont(AppTheme::uiFont(21));
    fixture.resizeWindow(1000);
    const bool compactWithLargeText = header->isCompact();
    fixture.resizeWindow(1100);
    const bool compactAboveScaledBreakpoint = header->isCompact();
    QApplication::setFont(original);
    // Coming down from 1100 makes this a real size change, so the header is laid out again with
    // the original font. 1000 was compact with large text but is above the plain 720.
    fixture.resizeWindow(1000);

    // 720 × 1.5 = 1080.
    EXPECT_TRUE(compactWithLargeText);
    EXPECT_FALSE(compactAboveScaledBreakpoint);
    EXPECT_FALSE(header->isCompact());
}

TEST(ConnectionInfo, GoesFromOneRowToStackedToTheDotAlone)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    SessionTab* tab = fixture.book.add(makeHost(
        QStringLiteral("web"), QStringLiteral("web.example"), QStringLiteral("Production")));
    // A child of the window on the stack: declared after the fixture, it is destroyed first and
    // leaves the window's children before the window deletes them. It is not in the window's
    // layout, so the sizes set below stay as given.
    ConnectionInfo info(fixture.window.get());
    info.setTab(*tab);
    info.show();

    struct Case {
        int width;
        ConnectionInfo::Layout layout;
        bool text;
    };
    // The cases sit on both sides of each limit: 390 is the last width for one row and 389 the
    // first stacked, 191 is the last with status text and 190 the first with the dot alone.
    for (const Case test : {Case{600, ConnectionInfo::Layout::row, true},
                            Case{390, ConnectionInfo::Layout::row, true},
                            Case{389, ConnectionInfo::Layout::stacked, true},
                            Case{191, ConnectionInfo::Layout::stacked, true},
                            Case{190, ConnectionInfo::Layout::dotOnly, false},
                            Case{80, ConnectionInfo::Layout::dotOnly, false}}) {
        info.resize(test.width, ConnectionHeader::barHeight);
        settle();

        EXPECT_EQ(info.layoutMode(), test.layout) << test.width;
        EXPECT_EQ(info.statusTextVisible(), test.text) << test.width;
        auto* dot = info.findChild<QWidget*>(QStringLiteral("connectionStatusDot"));
        // The dot carries the status as its accessible name only once the text is hidden. The
        // tooltip gives it in every layout.
        EXPECT_EQ(dot->accessibleName(), test.text ? QString() : QStringLiteral("Offline"))
            << test.width;
        EXPECT_TRUE(dot->isVisible());
        EXPECT_EQ(info.statusToolTip(), QStringLiteral("Offline"));
    }
    // The title shows the host's address, not its label "web". The port, 22 from makeHost, appears
    // only in the tooltip.
    EXPECT_EQ(info.title(), QStringLiteral("web.example"));
    EXPECT_EQ(info.titleToolTip(), QStringLiteral("web.example:22"));
    EXPECT_EQ(info.environment(), QStringLiteral("Production"));
    EXPECT_EQ(info.statusColour(), QColor::fromRgba(0xFFA8A8AA));
}

TEST(ConnectionHeader, NarrowWindowStacksTheInfo)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    ConnectionHeader* header = fixture.open()->header();

    fixture.resizeWindow(1000);
    EXPECT_EQ(header->info()->layoutMode(), ConnectionInfo::Layout::row);
    // The info shares the header with the buttons, so it gets less than the window's 400. Given
    // all 400 it would still be one row, as its own limit is 390.
    fixture.resizeWindow(400);
    EXPECT_EQ(header->info()->layoutMode(), ConnectionInfo::Layout::stacked);
    EXPECT_TRUE(header->info()->statusTextVisible());
}

TEST(TabStrip, BringsTheWholeActiveTabIntoView)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer, QSize(600, 500));
    const QList<SessionTab*> tabs = fixture.addTabs(12);
    TabStrip* strip = fixture.open()->tabStrip();
    const int visible = strip->viewport()->width();
    // The expected offsets are worked out from this width.
    ASSERT_EQ(visible, 600);
    const int itemWidth = TabStrip::itemWidth;

    // The last tab was active when the strip was first shown.
    EXPECT_EQ(strip->offset(), 12 * itemWidth - visible);

    // Each step starts from the offset the previous one left, so their order matters. Tab 8 ends
    // at 9 item widths, which gives 9 * itemWidth - 600 when it comes in from the left. After tab
    // 9 has moved the view one item on, tab 8 is still whole, so selecting it again changes
    // nothing.
    struct Step {
        int select;
        int offset;
    };
    // Left of the view: its start; right of it: its end; already in view: unchanged.
    for (const Step step : {Step{0, 0}, Step{8, 9 * itemWidth - visible},
                            Step{9, 10 * itemWidth - visible}, Step{8, 10 * itemWidth - visible},
                            Step{2, 2 * itemWidth}, Step{11, 12 * itemWidth - visible}}) {
        fixture.book.select(tabs[step.select]);
        settle();

        EXPECT_EQ(strip->offset(), step.offset) << step.select;
        // An item's x counts from the start of the strip's content, so taking off the offset gives
        // its place in the view.
        const int left = strip->items()[step.select]->x() - strip->offset();
        EXPECT_GE(left, 0) << step.select;
        EXPECT_LE(left + itemWidth, visible) << step.select;
        EXPECT_EQ(strip->items()[step.select]->width(), itemWidth);
    }
}

TEST(TabStrip, NeverScrollsWhenEveryTabFits)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer, QSize(1280, 600));
    const QList<SessionTab*> tabs = fixture.addTabs(3);
    TabStrip* strip = fixture.open()->tabStrip();

    // First, last, then middle, so the selection moves in both directions.
    for (SessionTab* tab : {tabs[0], tabs[2], tabs[1]}) {
        fixture.book.select(tab);
        settle();
        EXPECT_EQ(strip->offset(), 0);
    }
    EXPECT_EQ(strip->height(), TabStrip::stripHeight);
}

TEST(TabStrip, KeepsItsScrollPositionWhenATabCloses)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer, QSize(600, 500));
    const QList<SessionTab*> tabs = fixture.addTabs(10);
    TabStrip* strip = fixture.open()->tabStrip();
    fixture.book.select(tabs[4]);
    settle();
    const int offset = strip->offset();
    // Kept to check below that the same item widget moves from index 4 to 3 instead of being
    // replaced.
    TabStripItem* fifth = strip->items()[4];

    // Closes a tab left of the selected one, which shifts the selected tab without changing the
    // selection.
    fixture.book.close(tabs[0]);
    settle();

    EXPECT_EQ(strip->items().size(), 9);
    EXPECT_EQ(strip->items()[3], fifth);
    // The leading number is the tab's current position counted from 1, so it drops from 5 to 4.
    // "web 5" is the host's own label and stays.
    EXPECT_EQ(fifth->text(), QStringLiteral("4 · web 5"));
    EXPECT_EQ(strip->offset(), offset);
}

TEST(ShellGlyph, DrawsThePromptStrokesInItsColourOnly)
{
    QImage image(ShellGlyph::boxSize, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so without this the empty corner's alpha would mean
    // nothing.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    ShellGlyph::paint(painter, QPointF(0, 0), QColor::fromRgba(ShellGlyph::defaultColour));
    // Painting has to be finished before the pixels are read.
    painter.end();

    // On the ">" and on the underscore, nothing in the empty corner.
    EXPECT_GT(qAlpha(image.pixel(5, 6)), 100);
    EXPECT_GT(qAlpha(image.pixel(7, 8)), 100);
    EXPECT_GT(qAlpha(image.pixel(14, 16)), 100);
    EXPECT_EQ(qAlpha(image.pixel(16, 4)), 0);
    // Building a QColor from a pixel value drops its alpha, so only red, green and blue are
    // compared, with a little room for rounding.
    const QColor drawn(image.pixel(14, 16));
    const QColor expected = QColor::fromRgba(ShellGlyph::defaultColour);
    EXPECT_NEAR(drawn.red(), expected.red(), 3);
    EXPECT_NEAR(drawn.green(), expected.green(), 3);
    EXPECT_NEAR(drawn.blue(), expected.blue(), 3);
}

} // namespace
} // namespace mirun::ui
