// The operating system's text size reaches every screen: the theme's fonts grow by it, the one
// factor screens ask for follows it, and layouts switch to their compact forms earlier.
// Pictures of the home screen with its cards and of the terminal chrome at 1.5 and 2.0 are
// saved under the build folder ("screenshots/") for a person to look at.

#include "../home/home_fixture.h"
#include "support/qt_printers.h"
#include "ui/appearance/app_theme.h"
#include "ui/appearance/text_scale.h"
#include "ui/home/home_action_row.h"
#include "ui/home/home_actions.h"
#include "ui/home/hosts_page.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/terminal_screen.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::groupedServers;
using mirun::testing::HomeFixture;
using mirun::testing::settle;

QApplication& application()
{
    return *qobject_cast<QApplication*>(QCoreApplication::instance());
}

void saveScreenshot(QWidget& window, const QString& name)
{
    // The build folder as compiled in: CTest passes the test environment only in part.
    const QString dir = QStringLiteral(MIRUN_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    settle();
    EXPECT_TRUE(
        window.grab().toImage().save(dir + QLatin1Char('/') + name + QStringLiteral(".png")));
}

// Puts the application back at the normal size whatever the test did.
struct NormalTextAfterwards {
    ~NormalTextAfterwards() { applyTextScale(application(), 1.0); }
};

TEST(SystemTextScale, SizesTheTextAndTheLayoutOfEveryScreen)
{
    NormalTextAfterwards restore;
    for (const qreal factor : {1.5, 2.0}) {
        HomeFixture f(QSize(1200, 720));
        applyTextScale(application(), factor);
        f.save(groupedServers());
        f.book.add(groupedServers().at(2));
        f.resize(QSize(1200, 721));
        const QString percent = QString::number(qRound(factor * 100));

        EXPECT_EQ(QApplication::font().pixelSize(), qRound(14 * factor));
        EXPECT_EQ(AppTheme::uiFont(16).pixelSize(), qRound(16 * factor));
        EXPECT_DOUBLE_EQ(applicationTextScale(), factor);
        EXPECT_DOUBLE_EQ(f.home->textScale(), factor);
        // At the normal size this width keeps the action buttons side by side.
        EXPECT_TRUE(f.home->hostsPage()->actionRow()->arrangement().stacked) << factor;
        saveScreenshot(*f.window, QStringLiteral("home-text-scale-") + percent);

        openTab(f.home, f.book.tabs().first());
        settle();
        auto* screen = f.navigator->findChild<TerminalScreen*>();
        ASSERT_NE(screen, nullptr);
        f.resize(QSize(1000, 720));
        // The header's breakpoint of 720 is scaled with the text.
        EXPECT_TRUE(screen->header()->isCompact()) << factor;
        saveScreenshot(*f.window, QStringLiteral("terminal-text-scale-") + percent);
    }
}

TEST(SystemTextScale, NormalSizeKeepsTheThemesOwnSizes)
{
    applyTextScale(application(), 1.0);
    HomeFixture f(QSize(1280, 720));

    EXPECT_EQ(QApplication::font().pixelSize(), 14);
    EXPECT_DOUBLE_EQ(applicationTextScale(), 1.0);
    EXPECT_FALSE(f.home->hostsPage()->actionRow()->arrangement().stacked);
}

} // namespace
} // namespace mirun::ui
