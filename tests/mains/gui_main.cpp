#include "core/ssh/connection_threads.h"
#include "support/events/posted_work_listener.h"

#include <QApplication>

#include <gtest/gtest.h>

#ifdef MIRUN_TEST_APP_THEME
#include "ui/ui_test_window.h"
#endif

int main(int argc, char* argv[])
{
    // Widget tests never need a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
#ifdef MIRUN_TEST_APP_THEME
    // Every test measures and paints in the application's own fonts and style, whichever test
    // runs first in the process (CTest starts one process per test).
    mirun::testing::applyThemeOnce();
#endif
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new mirun::testing::PostedWorkListener);
    const int status = RUN_ALL_TESTS();
    // A test may end with connections still open. Their threads are wound down as the
    // application does when it quits: on Windows a process whose threads still run while it
    // exits can hang in its exit (seen under wine).
    mirun::ConnectionThreads::joinAll(mirun::ConnectionThreads::quitDeadline());
    return status;
}
