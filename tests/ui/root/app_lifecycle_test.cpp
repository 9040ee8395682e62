/*
 * Checks how a window's minimised and visible flags combine with Qt's application state into one
 * lifecycle state. The first tests call the static stateFor directly. The others attach an
 * AppLifecycle to a content widget inside a shown window, change that window, and read the result
 * from state() or the stateChanged signal.
 */
#include "support/qt_printers.h"
#include "ui/root/app_lifecycle.h"
#include "ui/ui_test_window.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using State = AppLifecycleState;

TEST(AppLifecycle, MinimisedOrHiddenWindowsAreHiddenWhateverTheApplicationState)
{
    for (Qt::ApplicationState app :
         {Qt::ApplicationActive, Qt::ApplicationInactive, Qt::ApplicationSuspended}) {
        // One cause at a time: minimised but visible, then not minimised but invisible. Either
        // must be enough alone.
        EXPECT_EQ(AppLifecycle::stateFor(true, true, app), State::hidden);
        EXPECT_EQ(AppLifecycle::stateFor(false, false, app), State::hidden);
    }
}

TEST(AppLifecycle, AShownWindowFollowsTheApplicationState)
{
    EXPECT_EQ(AppLifecycle::stateFor(false, true, Qt::ApplicationActive), State::resumed);
    EXPECT_EQ(AppLifecycle::stateFor(false, true, Qt::ApplicationInactive), State::inactive);
    EXPECT_EQ(AppLifecycle::stateFor(false, true, Qt::ApplicationSuspended), State::paused);
    EXPECT_EQ(AppLifecycle::stateFor(false, true, Qt::ApplicationHidden), State::hidden);
}

TEST(AppLifecycle, MinimisingAndHidingTheWindowReportTheHiddenState)
{
    auto window = mirun::testing::shownWindow();
    auto* content = new QWidget(window.get());
    AppLifecycle lifecycle(content);
    QSignalSpy changes(&lifecycle, &AppLifecycle::stateChanged);

    window->showMinimized();
    QCoreApplication::processEvents();
    // Must stop the test when nothing was reported, because last() needs a non-empty list.
    ASSERT_FALSE(changes.isEmpty());
    EXPECT_EQ(changes.last().at(0).value<State>(), State::hidden);

    window->showNormal();
    QCoreApplication::processEvents();
    EXPECT_NE(lifecycle.state(), State::hidden);

    window->hide();
    EXPECT_EQ(lifecycle.state(), State::hidden);
}

TEST(AppLifecycle, FollowsTheWidgetIntoANewWindow)
{
    auto first = mirun::testing::shownWindow();
    auto second = mirun::testing::shownWindow();
    auto* content = new QWidget(first.get());
    AppLifecycle lifecycle(content);

    // The content widget is never shown itself, so the state has to come from the window above it.
    // After the move, hiding the first window must no longer count.
    content->setParent(second.get());
    first->hide();
    EXPECT_NE(lifecycle.state(), State::hidden);
    second->hide();

    EXPECT_EQ(lifecycle.state(), State::hidden);
}

} // namespace
} // namespace mirun::ui
