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
    return RUN_ALL_TESTS();
}
