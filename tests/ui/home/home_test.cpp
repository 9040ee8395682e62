#include "ui/home/home.h"

#include "home_fixture.h"
#include "support/qt_printers.h"
#include "ui/brand_art/brand_art.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/confirm_dialog.h"
#include "ui/home/home_action_row.h"
#include "ui/home/home_navigation.h"
#include "ui/home/host_tile.h"
#include "ui/home/hosts_page.h"
#include "ui/home/message_panel.h"
#include "ui/home/session_card_list.h"
#include "ui/home/sessions_page.h"
#include "ui/host_form/form_field.h"
#include "ui/host_form/host_form.h"
#include "ui/host_form/quick_connect_dialog.h"
#include "ui/session_card/session_card.h"
#include "ui/terminal_screen/terminal_screen.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::HomeFixture;
using mirun::testing::savedHost;
using mirun::testing::settle;

QList<Host> groupedServers()
{
    return {
        savedHost(QStringLiteral("a1"), QStringLiteral("api-1"), QStringLiteral("deploy@10.0.0.5"), QStringLiteral("infra")),
        savedHost(QStringLiteral("a2"), QStringLiteral("api-2"), QStringLiteral("deploy@10.0.0.6"), QStringLiteral("infra")),
        savedHost(QStringLiteral("db"), QStringLiteral("db"), QStringLiteral("root@db.example.org"), QStringLiteral("Infra"),
                  false, QStringLiteral("Production")),
        savedHost(QStringLiteral("nl"), QString(), QStringLiteral("me@bastion.example.org")),
    };
}

QStringList tileTitles(const HostsPage* page)
{
    QStringList titles;
    for (const HostTile* tile : page->tiles())
        titles.append(tile->title());
    return titles;
}

HostTile* tileFor(const HostsPage* page, const QString& id)
{
    for (HostTile* tile : page->tiles()) {
        if (tile->host().id == id)
            return tile;
    }
    return nullptr;
}

void typeSearch(HostsPage* page, const QString& text)
{
    page->searchField()->clear();
    QTest::keyClicks(page->searchField(), text);
    settle();
}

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
            EXPECT_EQ(servers->x() - (sessions->x() + sessions->width()), HomeLayout::columnGap);
        } else {
            EXPECT_LT(sessions->y(), servers->y());
        }
    }
}

TEST(Home, RailHeadShowsTheLockupOnlyWhenExtended)
{
    HomeFixture f(QSize(800, 700));
    const int collapsedWidth = f.home->rail()->brand()->width();
    const QSize collapsedRail = f.home->rail()->size();

    f.resize(QSize(1000, 700));

    EXPECT_EQ(collapsedWidth, NavigationRail::symbolWidth);
    EXPECT_EQ(f.home->rail()->brand()->width(), NavigationRail::lockupWidth);
    EXPECT_GE(collapsedRail.width(), HomeLayout::railMinWidth);
    EXPECT_GE(f.home->rail()->width(), HomeLayout::extendedRailMinWidth);
}

TEST(Home, CtrlNRunsQuickConnectOnlyInTheWideLayout)
{
    const struct {
        int width;
        Qt::KeyboardModifier modifier;
        int runs;
    } cases[] = {
        {740, Qt::ControlModifier, 1}, {1280, Qt::MetaModifier, 1}, {739, Qt::ControlModifier, 0},
        {600, Qt::MetaModifier, 0},
    };

    for (const auto& c : cases) {
        HomeFixture f(QSize(c.width, 700));
        QSignalSpy started(f.home, &Home::quickConnectStarted);

        QTest::keyClick(f.home->hostsPage()->searchField(), Qt::Key_N, c.modifier);
        settle();

        EXPECT_EQ(started.count(), c.runs) << c.width;
    }
}

QuickConnectDialog* quickConnectDialog(const HomeFixture& f)
{
    settle();
    return f.navigator->findChild<QuickConnectDialog*>();
}

void connectTo(QuickConnectDialog* dialog, const QString& address)
{
    dialog->form()->addressField()->input()->setText(address);
    QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
    settle();
    settle();
}

TEST(Home, QuickConnectOpensAnUnsavedSessionInTheTerminalScreen)
{
    enum class Start { hostsButton, sessionsButton, shortcut };
    for (const Start start : {Start::hostsButton, Start::sessionsButton, Start::shortcut}) {
        HomeFixture f;
        switch (start) {
        case Start::hostsButton:
            QTest::mouseClick(f.home->hostsPage()->actionRow()->quickConnectButton(), Qt::LeftButton);
            break;
        case Start::sessionsButton:
            QTest::mouseClick(f.home->rail()->item(Home::sessionsTab), Qt::LeftButton);
            QTest::mouseClick(f.home->sessionsPage()->quickConnectButton(), Qt::LeftButton);
            break;
        case Start::shortcut:
            QTest::keyClick(f.home->hostsPage()->searchField(), Qt::Key_N, Qt::ControlModifier);
            break;
        }
        QuickConnectDialog* dialog = quickConnectDialog(f);
        ASSERT_NE(dialog, nullptr) << int(start);

        connectTo(dialog, QStringLiteral("root@10.0.0.9"));

        ASSERT_EQ(f.book.tabs().size(), 1);
        EXPECT_EQ(f.book.tabs().front()->host().endpoint.display(), QStringLiteral("root@10.0.0.9"));
        EXPECT_EQ(f.book.active(), f.book.tabs().front());
        EXPECT_TRUE(f.workspace->hosts().isEmpty());
        EXPECT_NE(qobject_cast<TerminalScreen*>(f.navigator->currentPage()), nullptr);
    }
}

TEST(Home, DismissedQuickConnectDoesNothing)
{
    HomeFixture f;
    QTest::mouseClick(f.home->hostsPage()->actionRow()->quickConnectButton(), Qt::LeftButton);
    QuickConnectDialog* dialog = quickConnectDialog(f);
    ASSERT_NE(dialog, nullptr);

    dialog->dismiss();
    settle();

    EXPECT_TRUE(f.book.tabs().isEmpty());
    EXPECT_EQ(f.navigator->currentPage(), f.home);
}

TEST(Home, AHostReturnedAfterTheHomeScreenWentAwayIsDropped)
{
    HomeFixture f;
    QTest::mouseClick(f.home->hostsPage()->actionRow()->quickConnectButton(), Qt::LeftButton);
    QuickConnectDialog* dialog = quickConnectDialog(f);
    ASSERT_NE(dialog, nullptr);
    QPointer<Home> home(f.home);
    f.navigator->setRoot(new QWidget);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(home.isNull());

    connectTo(dialog, QStringLiteral("root@10.0.0.9"));

    EXPECT_TRUE(f.book.tabs().isEmpty());
    EXPECT_EQ(qobject_cast<TerminalScreen*>(f.navigator->currentPage()), nullptr);
}

TEST(Home, CtrlNWaitsWhileADialogIsOpen)
{
    HomeFixture f;
    f.save(groupedServers());
    QSignalSpy started(f.home, &Home::quickConnectStarted);
    tileFor(f.home->hostsPage(), QStringLiteral("db"))->deleteAction()->trigger();
    settle();
    auto* dialog = f.navigator->findChild<ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);

    QTest::keyClick(dialog->cancelButton(), Qt::Key_N, Qt::ControlModifier);
    dialog->dismiss();
    settle();
    QTest::keyClick(f.home->hostsPage()->searchField(), Qt::Key_N, Qt::ControlModifier);

    EXPECT_EQ(started.count(), 1);
}

TEST(Home, ComingBackFromTheTerminalScreenTheShortcutStillWorks)
{
    HomeFixture f;
    QSignalSpy started(f.home, &Home::quickConnectStarted);
    f.navigator->push(new QWidget);
    settle();

    QTest::keyClick(f.window.get(), Qt::Key_N, Qt::ControlModifier);
    f.navigator->pop();
    settle();
    QTest::keyClick(f.home->hostsPage()->searchField(), Qt::Key_N, Qt::ControlModifier);

    EXPECT_EQ(started.count(), 1);
}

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
    EXPECT_EQ(addBefore.x() - quickBefore.right() - 1, ActionRowLayout::wideGap);
    EXPECT_EQ(add.y(), quick.bottom() + 1 + ActionRowLayout::stackedGap);
    EXPECT_EQ(quick.width(), row->width());
    EXPECT_EQ(add.width(), row->width());
    EXPECT_GE(row->height(), 2 * HomeActionRow::buttonHeight + ActionRowLayout::stackedGap);
}

TEST(Home, TextScaleFollowsTheApplicationsTextSize)
{
    HomeFixture f;
    const QFont original = QApplication::font();
    const qreal before = f.home->textScale();

    QApplication::setFont(AppTheme::uiFont(21));
    f.resize(QSize(1200, 720));
    const qreal larger = f.home->textScale();
    const bool stacked = f.home->hostsPage()->actionRow()->arrangement().stacked;
    QApplication::setFont(original);
    f.resize(QSize(1280, 720));

    EXPECT_DOUBLE_EQ(before, 1.0);
    EXPECT_DOUBLE_EQ(larger, 1.5);
    EXPECT_TRUE(stacked);
    EXPECT_DOUBLE_EQ(f.home->textScale(), 1.0);
    EXPECT_DOUBLE_EQ(HomeLayout::textScaleFor(14), 1.0);
    EXPECT_DOUBLE_EQ(HomeLayout::textScaleFor(0), 1.0);
}

TEST(Home, NarrowActionRowSharesItsWidth)
{
    HomeFixture f(QSize(600, 800));
    const HomeActionRow* row = f.home->hostsPage()->actionRow();

    const QRect quick = row->quickConnectButton()->geometry();
    const QRect add = row->addServerButton()->geometry();

    EXPECT_EQ(quick.y(), add.y());
    EXPECT_EQ(quick.width() + add.width() + ActionRowLayout::sharedGap, row->width());
    EXPECT_NEAR(double(quick.width()) / (quick.width() + add.width()), 0.61, 0.01);
}

TEST(Home, HeaderTitleAndBrandRowFollowTheLayout)
{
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
        EXPECT_EQ(title->font().pixelSize(), c.titleSize) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(f.home->hostsPage()->brandRow()->isVisible(), c.brandRow);
        EXPECT_EQ(f.home->hostsPage()->brandRow()->accessibleName(), QStringLiteral("Mirun"));
    }
}

TEST(Home, TabsKeepTheirPagesAndTheSearchText)
{
    HomeFixture f(QSize(600, 800));
    f.save(groupedServers());
    HostsPage* hosts = f.home->hostsPage();
    typeSearch(hosts, QStringLiteral("API"));

    QTest::mouseClick(f.home->bar()->item(Home::sessionsTab), Qt::LeftButton);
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

TEST(Home, TabTitlesAndTheNewSnippetButton)
{
    HomeFixture f;

    QTest::mouseClick(f.home->rail()->item(Home::snippetsTab), Qt::LeftButton);
    const QString snippetsTitle = f.home->snippetsPage()->titleLabel()->text();
    QTest::mouseClick(f.home->newSnippetButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(f.home->sessionsPage()->titleLabel()->text(), QStringLiteral("Sessions"));
    EXPECT_EQ(f.home->settingsPage()->titleLabel()->text(), QStringLiteral("Settings"));
    EXPECT_EQ(snippetsTitle, QStringLiteral("Snippets"));
    EXPECT_EQ(f.home->newSnippetButton()->toolTip(), QStringLiteral("New snippet"));
    auto* page = qobject_cast<AppBarPage*>(f.navigator->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("New snippet"));
}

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
    EXPECT_EQ(active->subtitle(), QStringLiteral("Quick Connect opens a shell without saving a server."));
    EXPECT_EQ(open->title(), QStringLiteral("No open sessions"));
    EXPECT_EQ(open->subtitle(), QStringLiteral("Connect to a host to open a terminal."));
}

TEST(Home, SavedServersAreGroupedWithTheirHeadings)
{
    HomeFixture f;
    QList<Host> servers = groupedServers();
    servers.append(savedHost(QStringLiteral("f"), QStringLiteral("laptop"), QStringLiteral("me@laptop"),
                             QStringLiteral("infra"), true));

    f.save(servers);
    const HostsPage* hosts = f.home->hostsPage();

    EXPECT_EQ(hosts->headings(), (QStringList{QStringLiteral("Favorites"), QStringLiteral("Ungrouped"),
                                              QStringLiteral("Infra"), QStringLiteral("infra")}));
    EXPECT_EQ(tileTitles(hosts), (QStringList{QStringLiteral("laptop"), QStringLiteral("bastion.example.org"),
                                              QStringLiteral("db"), QStringLiteral("api-1"), QStringLiteral("api-2")}));
    EXPECT_EQ(tileFor(hosts, QStringLiteral("a1"))->subtitle(), QStringLiteral("deploy@10.0.0.5"));
    EXPECT_EQ(tileFor(hosts, QStringLiteral("a1"))->menuButton()->toolTip(), QStringLiteral("Server actions"));
}

TEST(Home, SearchFiltersTheListAndLeavesActiveSessionsAlone)
{
    HomeFixture f;
    f.save(groupedServers());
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
    typeSearch(hosts, QStringLiteral("no such server"));
    EXPECT_TRUE(hosts->showsNoMatches());
    EXPECT_TRUE(hosts->headings().isEmpty());
    EXPECT_TRUE(hosts->tiles().isEmpty());
    EXPECT_EQ(hosts->sessions()->cards().size(), 1);
    EXPECT_TRUE(hosts->sessions()->cards().first()->isVisible());
}

TEST(Home, TappingATileOpensANewSessionInTheTerminalScreenEveryTime)
{
    HomeFixture f;
    f.save(groupedServers());

    QTest::mouseClick(tileFor(f.home->hostsPage(), QStringLiteral("db"))->child(), Qt::LeftButton);
    settle();
    const bool terminalShown = qobject_cast<TerminalScreen*>(f.navigator->currentPage()) != nullptr;
    f.navigator->pop();
    settle();
    QTest::mouseClick(tileFor(f.home->hostsPage(), QStringLiteral("db"))->child(), Qt::LeftButton);
    settle();

    EXPECT_TRUE(terminalShown);
    EXPECT_NE(qobject_cast<TerminalScreen*>(f.navigator->currentPage()), nullptr);
    ASSERT_EQ(f.book.tabs().size(), 2);
    EXPECT_EQ(f.book.tabs().at(0)->host().id, QStringLiteral("db"));
    EXPECT_EQ(f.book.tabs().at(1)->host().id, QStringLiteral("db"));
    EXPECT_EQ(f.book.active(), f.book.tabs().at(1));
}

TEST(Home, TappingASessionCardSelectsItsTabAndOpensTheTerminalScreen)
{
    HomeFixture f;
    SessionTab* first = f.book.add(groupedServers().at(0));
    SessionTab* second = f.book.add(groupedServers().at(1));
    settle();
    const QList<SessionCard*> compact = f.home->hostsPage()->sessions()->cards();
    const QList<SessionCard*> full = f.home->sessionsPage()->sessions()->cards();
    ASSERT_EQ(compact.size(), 2);
    ASSERT_EQ(full.size(), 2);

    QTest::mouseClick(compact.at(0), Qt::LeftButton);
    settle();

    EXPECT_EQ(compact.at(0)->tab(), first);
    EXPECT_EQ(compact.at(1)->tab(), second);
    EXPECT_TRUE(compact.at(0)->compact());
    EXPECT_FALSE(full.at(0)->compact());
    EXPECT_EQ(f.book.active(), first);
    EXPECT_NE(qobject_cast<TerminalScreen*>(f.navigator->currentPage()), nullptr);
}

TEST(Home, CardsKeepTheirIdentityWhileTheirTabsStayOpen)
{
    HomeFixture f;
    SessionTab* first = f.book.add(groupedServers().at(0));
    f.book.add(groupedServers().at(1));
    settle();
    const QList<SessionCard*> before = f.home->hostsPage()->sessions()->cards();

    f.book.close(first);
    f.book.add(groupedServers().at(2));
    settle();
    const QList<SessionCard*> after = f.home->hostsPage()->sessions()->cards();

    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after.at(0), before.at(1));
    EXPECT_EQ(after.at(1)->title(), QStringLiteral("db"));
}

TEST(Home, DeleteAsksFirstAndCancellingKeepsTheServer)
{
    enum class Answer { cancel, remove };
    for (const Answer answer : {Answer::cancel, Answer::remove}) {
        HomeFixture f;
        f.save(groupedServers());
        SessionTab* open = f.book.add(groupedServers().at(2));
        settle();

        tileFor(f.home->hostsPage(), QStringLiteral("db"))->deleteAction()->trigger();
        settle();
        auto* dialog = f.navigator->findChild<ConfirmDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Remove server?"));
        EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Remove"));
        QTest::mouseClick(answer == Answer::remove ? dialog->actionButton() : dialog->cancelButton(), Qt::LeftButton);
        settle();
        settle();

        const bool kept = f.workspace->isSaved(groupedServers().at(2));
        EXPECT_EQ(kept, answer == Answer::cancel);
        EXPECT_EQ(f.workspace->hosts().size(), answer == Answer::cancel ? 4 : 3);
        EXPECT_EQ(tileFor(f.home->hostsPage(), QStringLiteral("db")) != nullptr, answer == Answer::cancel);
        // Open sessions of a removed server keep running with the host they were opened with.
        EXPECT_EQ(f.book.tabs(), QList<SessionTab*>{open});
    }
}

TEST(Home, DeleteAsksWithTheDisplayLabel)
{
    HomeFixture f;
    f.save(groupedServers());

    tileFor(f.home->hostsPage(), QStringLiteral("nl"))->deleteAction()->trigger();
    settle();
    auto* dialog = f.navigator->findChild<ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts.append(label->text());
    dialog->dismiss();
    settle();

    EXPECT_TRUE(texts.contains(QStringLiteral("bastion.example.org"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.workspace->hosts().size(), 4);
}

TEST(Home, DuplicateSavesACopyAtTheEndOfItsSection)
{
    HomeFixture f;
    QList<Host> servers = groupedServers();
    servers[0].favorite = true;
    f.save(servers);

    tileFor(f.home->hostsPage(), QStringLiteral("a1"))->duplicateAction()->trigger();
    settle();

    ASSERT_EQ(f.workspace->hosts().size(), 5);
    const Host copy = f.workspace->hosts().last();
    EXPECT_NE(copy.id, QStringLiteral("a1"));
    EXPECT_EQ(copy.label, QStringLiteral("api-1 copy"));
    EXPECT_FALSE(copy.favorite);
    EXPECT_EQ(copy.endpoint, servers[0].endpoint);
    EXPECT_EQ(tileTitles(f.home->hostsPage()),
              (QStringList{QStringLiteral("api-1"), QStringLiteral("bastion.example.org"), QStringLiteral("db"),
                           QStringLiteral("api-2"), QStringLiteral("api-1 copy")}));
}

TEST(Home, TogglingTheFavouriteMovesTheServerBetweenSections)
{
    HomeFixture f;
    f.save(groupedServers());
    HostTile* tile = tileFor(f.home->hostsPage(), QStringLiteral("a1"));
    EXPECT_EQ(tile->favoriteAction()->text(), QStringLiteral("Add to favorites"));

    tile->favoriteAction()->trigger();
    settle();
    const QStringList favouredHeadings = f.home->hostsPage()->headings();
    HostTile* favoured = tileFor(f.home->hostsPage(), QStringLiteral("a1"));
    const QString removeText = favoured->favoriteAction()->text();
    favoured->favoriteAction()->trigger();
    settle();

    EXPECT_EQ(favouredHeadings.first(), QStringLiteral("Favorites"));
    EXPECT_EQ(removeText, QStringLiteral("Remove from favorites"));
    EXPECT_EQ(f.home->hostsPage()->headings(),
              (QStringList{QStringLiteral("Ungrouped"), QStringLiteral("Infra"), QStringLiteral("infra")}));
    EXPECT_EQ(tileTitles(f.home->hostsPage()), (QStringList{QStringLiteral("bastion.example.org"), QStringLiteral("db"),
                                                            QStringLiteral("api-2"), QStringLiteral("api-1")}));
    EXPECT_EQ(f.workspace->hosts().last().id, QStringLiteral("a1"));
    EXPECT_FALSE(f.workspace->hosts().last().favorite);
}

TEST(Home, AddServerAndEditOpenTheServerFormAbove)
{
    HomeFixture f;
    f.save(groupedServers());

    QTest::mouseClick(f.home->hostsPage()->actionRow()->addServerButton(), Qt::LeftButton);
    settle();
    const int afterAdd = f.navigator->depth();
    f.navigator->pop();
    settle();
    tileFor(f.home->hostsPage(), QStringLiteral("db"))->editAction()->trigger();
    settle();

    EXPECT_EQ(afterAdd, 2);
    EXPECT_EQ(f.navigator->depth(), 2);
    EXPECT_NE(f.navigator->currentPage(), f.home);
    EXPECT_EQ(f.book.tabs().size(), 0);
}

TEST(Home, ServerActionsMenuListsItsItemsInOrder)
{
    HomeFixture f;
    f.save(groupedServers());

    const HostTile* tile = tileFor(f.home->hostsPage(), QStringLiteral("db"));
    QStringList items;
    for (const QAction* action : tile->menu()->actions()) {
        if (!action->isSeparator())
            items.append(action->text());
    }

    EXPECT_EQ(items, (QStringList{QStringLiteral("Edit"), QStringLiteral("Duplicate"), QStringLiteral("Add to favorites"),
                                  QStringLiteral("Delete")}));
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
    ASSERT_GT(bar->maximum(), 300);
    bar->setValue(300);

    QTest::mouseClick(f.home->rail()->item(Home::settingsTab), Qt::LeftButton);
    f.workspace->log(Diagnostic::connectionStarted);
    settle();
    QTest::mouseClick(f.home->rail()->item(Home::hostsTab), Qt::LeftButton);
    settle();

    EXPECT_EQ(bar->value(), 300);
}

} // namespace
} // namespace mirun::ui
