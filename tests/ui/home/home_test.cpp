/*
 * Drives the Home screen in a test window by resizing, clicking, typing and sending keys, then
 * checks the layout, tabs, headings, tiles and signals that result. The tests work through a
 * HomeFixture, which gives them the screen together with the workspace, session book and navigator
 * around it. Saved servers reach the hosts page through f.save() and sessions through f.book, so
 * the page is observed reacting to its data and not filled by hand. Widgets are changed in place,
 * so values from before an action are copied into locals first and compared at the end.
 */
#include "home_fixture.h"
#include "support/qt_printers.h"
#include "ui/appearance/text_scale.h"
#include "ui/brand_art/brand_art.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/modal_route.h"
#include "ui/home/home.h"
#include "ui/home/home_action_row.h"
#include "ui/home/home_navigation.h"
#include "ui/home/host_tile.h"
#include "ui/home/hosts_page.h"
#include "ui/home/message_panel.h"
#include "ui/home/session_card_list.h"
#include "ui/home/sessions_page.h"
#include "ui/session_card/session_card.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::groupedServers;
using mirun::testing::HomeFixture;
using mirun::testing::savedHost;
using mirun::testing::settle;
using mirun::testing::tileFor;
using mirun::testing::tileTitles;
using mirun::testing::typeSearch;

// The widths come in pairs on either side of each threshold: 739/740 swaps the bar for the rail,
// 949/950 extends the rail and 1119/1120 splits the hosts page into two columns. One fixture is
// resized through all rows, so a live screen has to change layout, not merely start in the right
// one.
TEST(Home, NavigationFollowsTheWidthThresholds)
{
    HomeFixture f(QSize(739, 800));
    const struct {
        int width;
        bool rail, extended, twoColumns;
    } cases[] = {
        {739, false, false, false}, {740, true, false, false}, {949, true, false, false},
        {950, true, true, false},   {1119, true, true, false}, {1120, true, true, true},
    };

    for (const auto& c : cases) {
        f.resize(QSize(c.width, 800));

        SCOPED_TRACE(c.width);
        // Confirms that the screen really took the width; otherwise the checks below would
        // describe another size than the row names.
        EXPECT_EQ(f.home->width(), c.width);
        EXPECT_EQ(f.home->rail()->isVisible(), c.rail);
        EXPECT_EQ(f.home->bar()->isVisible(), !c.rail);
        EXPECT_EQ(f.home->rail()->extended(), c.extended);
        EXPECT_EQ(f.home->hostsPage()->twoColumns(), c.twoColumns);
        const QWidget* sessions = f.home->hostsPage()->sessionsColumn();
        const QWidget* servers = f.home->hostsPage()->serversColumn();
        if (c.twoColumns) {
            EXPECT_EQ(sessions->y(), servers->y());
            EXPECT_EQ(sessions->width(), servers->width());
            // x + width is the first pixel past the sessions column, so the difference is the bare
            // gap with no correction of one.
            EXPECT_EQ(servers->x() - (sessions->x() + sessions->width()), HomeLayout::columnGap);
        } else {
            // In a single column the sessions stand above the servers.
            EXPECT_LT(sessions->y(), servers->y());
        }
    }
}

// 800 lies in the collapsed range (740 to 949) and 1000 in the extended one. Both sizes are copied
// before the resize because the same rail object is measured again afterwards.
TEST(Home, RailHeadShowsTheLockupOnlyWhenExtended)
{
    HomeFixture f(QSize(800, 700));
    const int collapsedWidth = f.home->rail()->brand()->width();
    const QSize collapsedRail = f.home->rail()->size();

    f.resize(QSize(1000, 700));

    EXPECT_EQ(collapsedWidth, NavigationRail::symbolWidth);
    EXPECT_EQ(f.home->rail()->brand()->width(), NavigationRail::lockupWidth);
    // The rail constants are minimums, so the rail may be wider than they say; the brand widths
    // above are exact.
    EXPECT_GE(collapsedRail.width(), HomeLayout::railMinWidth);
    EXPECT_GE(f.home->rail()->width(), HomeLayout::extendedRailMinWidth);
}

// Ctrl+N and Meta+N both count, and the limit is the one that brings in the rail: 740 runs Quick
// Connect, 739 does not. Each row has its own fixture and spy, so the counts start from zero.
TEST(Home, CtrlNRunsQuickConnectOnlyInTheWideLayout)
{
    const struct {
        int width;
        Qt::KeyboardModifier modifier;
        int runs;
    } cases[] = {
        {740, Qt::ControlModifier, 1},
        {1280, Qt::MetaModifier, 1},
        {739, Qt::ControlModifier, 0},
        {600, Qt::MetaModifier, 0},
    };

    for (const auto& c : cases) {
        HomeFixture f(QSize(c.width, 700));
        QSignalSpy started(f.home, &Home::quickConnectStarted);

        // The key goes to the search field, so the shortcut has to work even while a text field
        // receives the typing.
        QTest::keyClick(f.home->hostsPage()->searchField(), Qt::Key_N, c.modifier);
        settle();

        EXPECT_EQ(started.count(), c.runs) << c.width;
    }
}

TEST(Home, ComingBackFromTheTerminalScreenTheShortcutStillWorks)
{
    HomeFixture f;
    QSignalSpy started(f.home, &Home::quickConnectStarted);
    f.navigator->push(new QWidget);
    settle();

    // Pressed while the pushed page covers the home screen, where it must do nothing.
    QTest::keyClick(f.window.get(), Qt::Key_N, Qt::ControlModifier);
    f.navigator->pop();
    settle();
    QTest::keyClick(f.home->hostsPage()->searchField(), Qt::Key_N, Qt::ControlModifier);

    // One count judges both presses: 2 would mean the shortcut fired beneath the other page, 0
    // that it was lost after the pop.
    EXPECT_EQ(started.count(), 1);
}

// The window keeps its size and only the text scale changes, so the stacking here is caused by the
// text and not by a narrow row.
TEST(Home, ActionButtonsStackWithLargeTextEvenWhenWide)
{
    HomeFixture f;
    const HomeActionRow* row = f.home->hostsPage()->actionRow();
    const QRect quickBefore = row->quickConnectButton()->geometry();
    const QRect addBefore = row->addServerButton()->geometry();

    f.home->setTextScale(1.3);
    settle();
    const QRect quick = row->quickConnectButton()->geometry();
    const QRect add = row->addServerButton()->geometry();

    EXPECT_EQ(quickBefore.y(), addBefore.y());
    EXPECT_EQ(quickBefore.width(), ActionRowLayout::wideQuickWidth);
    EXPECT_EQ(addBefore.width(), ActionRowLayout::wideAddWidth);
    // QRect::right() is x + width - 1, hence the extra 1. A button at x 0 with width 100 has
    // right() 99; a neighbour at x 110 then gives 110 - 99 - 1 = 10, the true gap.
    EXPECT_EQ(addBefore.x() - quickBefore.right() - 1, ActionRowLayout::wideGap);
    // bottom() is likewise the last row inside the button, so 1 is added to reach the first row
    // below it.
    EXPECT_EQ(add.y(), quick.bottom() + 1 + ActionRowLayout::stackedGap);
    EXPECT_EQ(quick.width(), row->width());
    EXPECT_EQ(add.width(), row->width());
    // The row has to grow with the stack, or the second button would be cut off. It is a lower
    // bound, so buttons may be taller than buttonHeight.
    EXPECT_GE(row->height(), 2 * HomeActionRow::buttonHeight + ActionRowLayout::stackedGap);
}

// The scale is the font size relative to 14: 21 / 14 = 1.5, and 14 gives 1.0.
TEST(Home, TextScaleFollowsTheApplicationsTextSize)
{
    HomeFixture f;
    const QFont original = QApplication::font();
    const qreal before = f.home->textScale();

    QApplication::setFont(AppTheme::uiFont(21));
    f.resize(QSize(1200, 720));
    const qreal larger = f.home->textScale();
    const bool stacked = f.home->hostsPage()->actionRow()->arrangement().stacked;
    // The application font is shared by the whole process, so it is put back before anything is
    // checked; otherwise later tests would run at scale 1.5.
    QApplication::setFont(original);
    f.resize(QSize(1280, 720));

    EXPECT_DOUBLE_EQ(before, 1.0);
    EXPECT_DOUBLE_EQ(larger, 1.5);
    EXPECT_TRUE(stacked);
    EXPECT_DOUBLE_EQ(f.home->textScale(), 1.0);
    EXPECT_DOUBLE_EQ(textScaleFor(14), 1.0);
    // A size of 0 gives the neutral scale, not 0 / 14 = 0, which would shrink text to nothing.
    EXPECT_DOUBLE_EQ(textScaleFor(0), 1.0);
}

TEST(Home, NarrowActionRowSharesItsWidth)
{
    HomeFixture f(QSize(600, 800));
    const HomeActionRow* row = f.home->hostsPage()->actionRow();

    const QRect quick = row->quickConnectButton()->geometry();
    const QRect add = row->addServerButton()->geometry();

    EXPECT_EQ(quick.y(), add.y());
    EXPECT_EQ(quick.width() + add.width() + ActionRowLayout::sharedGap, row->width());
    // Quick Connect gets about 61 percent of the width left after the gap. Widths are whole
    // pixels, so the share is only near that: 305 and 195 of 500 give exactly 0.61, 306 and 194
    // give 0.612.
    EXPECT_NEAR(double(quick.width()) / (quick.width() + add.width()), 0.61, 0.01);
}

TEST(Home, HeaderTitleAndBrandRowFollowTheLayout)
{
    // Height alone decides the title size: 449 and 440 give 22, 720 and 800 give 30. The brand row
    // needs a window that is both narrow and tall enough, so only 600 x 800 shows it.
    const struct {
        QSize size;
        int titleSize;
        bool brandRow;
    } cases[] = {
        {{600, 800}, 30, true},
        {{600, 449}, 22, false},
        {{1280, 720}, 30, false},
        {{1280, 440}, 22, false},
    };

    for (const auto& c : cases) {
        HomeFixture f(c.size);

        const QLabel* title = f.home->hostsPage()->titleLabel();
        EXPECT_EQ(title->text(), QStringLiteral("Hosts"));
        EXPECT_EQ(title->font().pixelSize(), c.titleSize)
            << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(f.home->hostsPage()->brandRow()->isVisible(), c.brandRow);
        EXPECT_EQ(f.home->hostsPage()->brandRow()->accessibleName(), QStringLiteral("Mirun"));
    }
}

// The query is kept lower-cased as "api" while the field still shows "API" as typed. Both must
// survive the trip to the sessions tab, as must the filtered tiles.
TEST(Home, TabsKeepTheirPagesAndTheSearchText)
{
    HomeFixture f(QSize(600, 800));
    f.save(groupedServers());
    HostsPage* hosts = f.home->hostsPage();
    typeSearch(hosts, QStringLiteral("API"));

    QTest::mouseClick(f.home->bar()->item(Home::sessionsTab), Qt::LeftButton);
    // Taken between the two clicks, since the second one brings the hosts page back.
    const int sessionsShown = f.home->currentTab();
    const bool hostsHidden = !hosts->isVisible();
    QTest::mouseClick(f.home->bar()->item(Home::hostsTab), Qt::LeftButton);
    settle();

    EXPECT_EQ(sessionsShown, Home::sessionsTab);
    EXPECT_TRUE(hostsHidden);
    EXPECT_EQ(f.home->currentTab(), Home::hostsTab);
    EXPECT_EQ(f.home->query(), QStringLiteral("api"));
    EXPECT_EQ(hosts->searchField()->text(), QStringLiteral("API"));
    EXPECT_EQ(tileTitles(hosts), (QStringList{QStringLiteral("api-1"), QStringLiteral("api-2")}));
}

TEST(Home, TheKeyboardOpensATabFromTheRailAndTheBar)
{
    for (const QSize size : {QSize(1000, 700), QSize(600, 800)}) {
        HomeFixture f(size);
        // The rail and the bar are different types, and the conditional operator needs one common
        // pointer type, so both branches are cast to the base they share.
        NavigationItems* items = size.width() >= HomeLayout::wideWidth
                                     ? static_cast<NavigationItems*>(f.home->rail())
                                     : static_cast<NavigationItems*>(f.home->bar());

        QTest::keyClick(items->item(Home::snippetsTab), Qt::Key_Return);
        const int afterEnter = f.home->currentTab();
        // Qt reports the keypad's Enter as Key_Enter and the main one as Key_Return, so each needs
        // its own check.
        QTest::keyClick(items->item(Home::settingsTab), Qt::Key_Enter, Qt::KeypadModifier);
        const int afterKeypadEnter = f.home->currentTab();
        QTest::keyClick(items->item(Home::hostsTab), Qt::Key_Space);

        EXPECT_EQ(afterEnter, Home::snippetsTab) << size.width();
        EXPECT_EQ(afterKeypadEnter, Home::settingsTab) << size.width();
        EXPECT_EQ(f.home->currentTab(), Home::hostsTab) << size.width();
    }
}

TEST(Home, TabTitlesAndTheNewSnippetButton)
{
    HomeFixture f;

    QTest::mouseClick(f.home->rail()->item(Home::snippetsTab), Qt::LeftButton);
    const QString snippetsTitle = f.home->snippetsPage()->titleLabel()->text();
    QTest::mouseClick(f.home->newSnippetButton(), Qt::LeftButton);
    settle();

    // Only the snippets tab was opened here; the titles of the other pages can be read without
    // visiting them.
    EXPECT_EQ(f.home->sessionsPage()->titleLabel()->text(), QStringLiteral("Sessions"));
    EXPECT_EQ(f.home->settingsPage()->titleLabel()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(snippetsTitle, QStringLiteral("Snippets"));
    EXPECT_EQ(f.home->newSnippetButton()->toolTip(), QStringLiteral("New snippet"));
    // Must stop the test on failure, because first() on an empty list is undefined.
    ASSERT_EQ(f.navigator->modals().size(), 1);
    EXPECT_EQ(f.navigator->modals().first()->title(), QStringLiteral("New snippet"));
}

// The hosts page and the sessions page each have a session list, but with different wording when
// it is empty.
TEST(Home, EmptyWorkspaceAndBookShowTheirPanels)
{
    HomeFixture f;

    const MessagePanel* servers = f.home->hostsPage()->noServersPanel();
    const MessagePanel* active = f.home->hostsPage()->sessions()->emptyPanel();
    const MessagePanel* open = f.home->sessionsPage()->sessions()->emptyPanel();

    ASSERT_NE(servers, nullptr);
    EXPECT_EQ(servers->title(), QStringLiteral("No saved servers"));
    EXPECT_EQ(servers->subtitle(), QStringLiteral("Add a server now or save it after connecting."));
    EXPECT_TRUE(active->isVisible());
    EXPECT_EQ(active->title(), QStringLiteral("No active sessions"));
    EXPECT_EQ(active->subtitle(),
              QStringLiteral("Quick Connect opens a shell without saving a server."));
    EXPECT_EQ(open->title(), QStringLiteral("No open sessions"));
    EXPECT_EQ(open->subtitle(), QStringLiteral("Connect to a host to open a terminal."));
}

TEST(Home, SavedServersAreGroupedWithTheirHeadings)
{
    HomeFixture f;
    QList<Host> servers = groupedServers();
    // A favourite that also has a group. It must appear once, under "Favorites", and not again
    // under "infra".
    servers.append(savedHost(QStringLiteral("f"), QStringLiteral("laptop"),
                             QStringLiteral("me@laptop"), QStringLiteral("infra"), true));

    f.save(servers);
    const HostsPage* hosts = f.home->hostsPage();

    // "Infra" and "infra" stay two groups, because group names are compared with their case.
    EXPECT_EQ(hosts->headings(),
              (QStringList{QStringLiteral("Favorites"), QStringLiteral("Ungrouped"),
                           QStringLiteral("Infra"), QStringLiteral("infra")}));
    EXPECT_EQ(
        tileTitles(hosts),
        (QStringList{QStringLiteral("laptop"), QStringLiteral("bastion.example.org"),
                     QStringLiteral("db"), QStringLiteral("api-1"), QStringLiteral("api-2")}));
    EXPECT_EQ(tileFor(hosts, QStringLiteral("a1"))->subtitle(), QStringLiteral("deploy@10.0.0.5"));
    EXPECT_EQ(tileFor(hosts, QStringLiteral("a1"))->menuButton()->toolTip(),
              QStringLiteral("Server actions"));
}

TEST(Home, SearchFiltersTheListAndLeavesActiveSessionsAlone)
{
    HomeFixture f;
    f.save(groupedServers());
    // Opens a session on a listed server, to show further down that a search does not filter the
    // session cards.
    f.book.add(groupedServers().at(0));
    settle();
    HostsPage* hosts = f.home->hostsPage();
    const struct {
        const char* typed;
        QStringList titles;
    } cases[] = {
        {"   ", {"bastion.example.org", "db", "api-1", "api-2"}},
        {"prod", {"db"}},
        {"BASTION", {"bastion.example.org"}},
        {"10.0.0.6", {"api-2"}},
    };

    for (const auto& c : cases) {
        typeSearch(hosts, QString::fromUtf8(c.typed));

        EXPECT_EQ(tileTitles(hosts), c.titles) << c.typed;
        EXPECT_FALSE(hosts->showsNoMatches());
    }
    // With no match the headings vanish along with the tiles, while the session card stays
    // visible.
    typeSearch(hosts, QStringLiteral("no such server"));
    EXPECT_TRUE(hosts->showsNoMatches());
    EXPECT_TRUE(hosts->headings().isEmpty());
    EXPECT_TRUE(hosts->tiles().isEmpty());
    EXPECT_EQ(hosts->sessions()->cards().size(), 1);
    EXPECT_TRUE(hosts->sessions()->cards().first()->isVisible());
}

// Compares the tile pointers themselves: a rebuilt list would hold new widgets even if it looked
// the same.
TEST(Home, ChangesTheListDoesNotShowLeaveItsTilesAlone)
{
    HomeFixture f;
    f.save(groupedServers());
    const QList<HostTile*> before = f.home->hostsPage()->tiles();

    f.workspace->log(Diagnostic::connectionStarted);
    f.book.add(groupedServers().at(0));
    // Gives a pending rebuild the chance to happen; without it the comparison could pass too
    // early.
    settle();

    EXPECT_EQ(f.home->hostsPage()->tiles(), before);
    EXPECT_EQ(f.home->hostsPage()->sessions()->cards().size(), 1);
}

TEST(Home, ScrollPositionSurvivesATabSwitchAndARebuild)
{
    HomeFixture f(QSize(800, 600));
    QList<Host> many;
    for (int i = 0; i < 30; ++i)
        many.append(savedHost(QStringLiteral("h%1").arg(i), QStringLiteral("server %1").arg(i),
                              QStringLiteral("me@10.0.1.%1").arg(i)));
    f.save(many);
    QScrollBar* bar = f.home->hostsPage()->scrollArea()->verticalScrollBar();
    // setValue() clamps to the maximum, so with a shorter list the bar would never reach 300 and
    // the last check would fail for an unrelated reason.
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);

    QTest::mouseClick(f.home->rail()->item(Home::settingsTab), Qt::LeftButton);
    // Changes the workspace while the hosts page is hidden, so the position has to outlast that as
    // well as the tab switch.
    f.workspace->log(Diagnostic::connectionStarted);
    settle();
    QTest::mouseClick(f.home->rail()->item(Home::hostsTab), Qt::LeftButton);
    settle();

    EXPECT_EQ(bar->value(), 300);
}

} // namespace
} // namespace mirun::ui
