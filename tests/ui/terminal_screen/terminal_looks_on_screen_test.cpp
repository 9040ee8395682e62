// The terminal page as the screen shows it: a terminal that takes no input draws the hollow
// cursor, and the active tab stays in view in a narrow window.

#include "core/terminal/terminal.h"
#include "support/qt_printers.h"
#include "support/sessions/test_dialers.h"
#include "ui/appearance/app_theme.h"
#include "ui/screen_picture.h"
#include "ui/terminal_colors/mirun_terminal_theme.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/session_menu.h"
#include "ui/terminal_screen/session_screen_fixture.h"
#include "ui/terminal_screen/tab_strip.h"
#include "ui/terminal_screen/terminal_pane.h"
#include "ui/terminal_screen/terminal_pane_fixture.h"

#include <QApplication>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::pixelsNear;
using mirun::testing::screenPicture;
using mirun::testing::settle;
using mirun::testing::waitUntil;

// The share of the cursor cell's inner part drawn in the cursor colour: near 1 for the block,
// near 0 for the outline.
double cursorFill(TerminalPane* pane, SessionTab* tab)
{
    TerminalView* view = pane->view();
    const Terminal& terminal = tab->terminal().terminal();
    const QRect cell =
        view->cellRect(terminal.cursorAbsoluteRow(), terminal.cursorColumn()).toAlignedRect();
    const QRect inner = cell.adjusted(3, 3, -3, -3);
    const QImage picture = screenPicture(view->viewport());
    const QRgb cursor = MirunTerminalTheme.cursor;
    return double(pixelsNear(picture, cursor, 12, inner)) / double(inner.width() * inner.height());
}

TEST(TerminalLooks, ATerminalThatTakesNoInputDrawsTheHollowCursor)
{
    mirun::test::PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    TerminalPane* pane = f.addPane(tab);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == pane->view(); }, 5000));
    ASSERT_TRUE(pane->view()->isReadOnly());

    const double offline = cursorFill(pane, tab);
    // The same view taking keys draws the block: the reading above is of the real cursor.
    pane->view()->setReadOnly(false);
    const double typing = cursorFill(pane, tab);

    EXPECT_LT(offline, 0.2);
    EXPECT_GT(typing, 0.8);
}

TEST(TerminalLooks, TheActiveTabStaysInViewAsTheWindowNarrows)
{
    mirun::test::UnreachableDialer dialer;
    mirun::testing::ScreenFixture fixture(dialer, QSize(1280, 600));
    const QList<SessionTab*> tabs = fixture.addTabs(4);
    TabStrip* strip = fixture.open()->tabStrip();
    fixture.book.select(tabs[2]);
    settle();

    for (const int width : {900, 640, 380, 300, 380, 1280}) {
        fixture.resizeWindow(width);
        settle();

        TabStripItem* item = strip->items()[2];
        const int left = item->x() - strip->offset();
        EXPECT_GE(left, 0) << width;
        EXPECT_LE(left + TabStrip::itemWidth,
                  std::max(strip->viewport()->width(), TabStrip::itemWidth))
            << width;
    }
}

TEST(TerminalLooks, TheSessionMenuButtonIsNotLeftHighlightedOnceItsMenuClosed)
{
    mirun::test::UnreachableDialer dialer;
    mirun::testing::ScreenFixture fixture(dialer, QSize(1280, 600));
    fixture.addTabs(1);
    SessionMenu* button = fixture.open()->header()->sessionMenu();
    const QRgb highlight = appTheme().scheme.surfaceContainerHigh;
    ASSERT_LT(pixelsNear(screenPicture(button), highlight, 2), 40);

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return button->menu()->isVisible(); }, 5000));
    QAction* newSession =
        button->menu()->findChild<QAction*>(QStringLiteral("sessionMenuNewSession"));
    ASSERT_NE(newSession, nullptr);
    QTest::mouseClick(button->menu(), Qt::LeftButton, {},
                      button->menu()->actionGeometry(newSession).center());
    ASSERT_TRUE(waitUntil(
        [&] { return !button->menu()->isVisible() && fixture.book.tabs().size() == 2; }, 5000));
    settle();

    // The pointer is not over the button: it shows no hover highlight.
    EXPECT_FALSE(button->underMouse());
    EXPECT_LT(pixelsNear(screenPicture(button), highlight, 2), 40);
}

} // namespace
} // namespace mirun::ui
