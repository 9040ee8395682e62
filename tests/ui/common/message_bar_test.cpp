/*
 * Checks where short messages appear, how one replaces another and that they go away. The tests
 * call message() with a widget, then look for bars below the window or the navigator and read
 * their text, geometry or visibility.
 */
#include "support/qt_printers.h"
#include "ui/common/message_bar.h"
#include "ui/common/navigator.h"
#include "ui/ui_test_window.h"

#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::settle;
using mirun::testing::shownWindow;

// Collects bars at any depth but keeps only the visible ones, because a hidden bar may still be a
// child of the window and must not count.
QList<MessageBar*> visibleBars(QWidget* root)
{
    QList<MessageBar*> bars;
    for (MessageBar* bar : root->findChildren<MessageBar*>()) {
        if (bar->isVisible())
            bars.append(bar);
    }
    return bars;
}

// Both calls come before events are processed, so the second message must push out the first
// without waiting for its time to run out.
TEST(Message, ASecondMessageReplacesTheFirstAtOnce)
{
    auto window = shownWindow();

    message(window.get(), QStringLiteral("Copied"));
    message(window.get(), QStringLiteral("Saved"));
    settle();

    const QList<MessageBar*> bars = visibleBars(window.get());
    ASSERT_EQ(bars.size(), 1);
    EXPECT_EQ(bars.front()->text(), QStringLiteral("Saved"));
}

TEST(Message, WithoutAMarginTheBarIsAttachedToTheBottomEdge)
{
    auto window = shownWindow(QSize(800, 600));

    message(window.get(), QStringLiteral("Copied"));
    settle();

    // value(0) gives null for an empty list, so a missing bar fails the assertion below instead of
    // reading out of range.
    MessageBar* bar = visibleBars(window.get()).value(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry().left(), 0);
    EXPECT_EQ(bar->geometry().width(), 800);
    // QRect::bottom() is top + height - 1, so the last row of a 600 pixel window is 599.
    EXPECT_EQ(bar->geometry().bottom(), 599);
}

TEST(Message, WithAMarginTheBarFloatsAboveTheBottomEdge)
{
    auto window = shownWindow(QSize(800, 600));

    message(window.get(), QStringLiteral("Copied"), 24);
    settle();

    MessageBar* bar = visibleBars(window.get()).value(0);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->margin(), 24);
    EXPECT_EQ(bar->geometry().left(), 24);
    // The inclusive edges again: the right one is 800 - 24 - 1 = 775 and the bottom one 600 - 24 -
    // 1 = 575.
    EXPECT_EQ(bar->geometry().right(), 800 - 24 - 1);
    EXPECT_EQ(bar->geometry().bottom(), 600 - 24 - 1);
}

// The message is given the page, yet the bar is looked for below the navigator, so a bar placed
// elsewhere in the window would fail.
TEST(Message, GoesToTheNavigatorOfTheScreenPosition)
{
    auto window = shownWindow();
    auto* layout = new QVBoxLayout(window.get());
    auto* navigator = new Navigator;
    layout->addWidget(navigator);
    auto* page = new QWidget;
    navigator->setRoot(page);
    settle();

    message(page, QStringLiteral("Folder created"));

    EXPECT_NE(navigator->findChild<MessageBar*>(), nullptr);
}

TEST(Message, ForAPositionNoLongerInUseDoesNothing)
{
    auto window = shownWindow();
    // QPointer turns null when the page is deleted, so message() receives a null position and not
    // a dangling one.
    QPointer<QWidget> page = new QWidget(window.get());
    delete page.data();

    message(page, QStringLiteral("Late"));

    EXPECT_TRUE(visibleBars(window.get()).isEmpty());
}

TEST(Message, DisappearsByItself)
{
    auto window = shownWindow();

    message(window.get(), QStringLiteral("Copied"));
    MessageBar* bar = visibleBars(window.get()).value(0);
    ASSERT_NE(bar, nullptr);

    // Runs the event loop until the bar hides and returns as soon as it does. The extra 2000 ms
    // are slack for a slow machine.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !bar->isVisible(); }, MessageBar::displayMs + 2000));
}

} // namespace
} // namespace mirun::ui
