// What the home screen does with servers and sessions: Quick Connect, opening sessions from
// tiles and cards, and the server actions of a tile.

#include "home_fixture.h"
#include "support/qt_printers.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/home/home_action_row.h"
#include "ui/home/home_navigation.h"
#include "ui/home/host_tile.h"
#include "ui/home/hosts_page.h"
#include "ui/home/session_card_list.h"
#include "ui/home/sessions_page.h"
#include "ui/host_form/form_field.h"
#include "ui/host_form/host_form.h"
#include "ui/host_form/quick_connect_dialog.h"
#include "ui/session_card/session_card.h"
#include "ui/terminal_screen/terminal_screen.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::groupedServers;
using mirun::testing::HomeFixture;
using mirun::testing::savedHost;
using mirun::testing::settle;
using mirun::testing::tileFor;
using mirun::testing::tileTitles;

// Lets pending events run before looking, then searches all descendants of the navigator, not of
// Home. Returns null when no dialog is open, so callers assert on the result before using it.
QuickConnectDialog* quickConnectDialog(const HomeFixture& f)
{
    settle();
    return f.navigator->findChild<QuickConnectDialog*>();
}

// Fills in the address directly and presses Connect. The second settle runs work that was only
// queued during the first, so callers can check the resulting session and page straight away.
void connectTo(QuickConnectDialog* dialog, const QString& address)
{
    dialog->form()->addressField()->input()->setText(address);
    QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
    settle();
    settle();
}

// Runs the same check for each of the three ways into Quick Connect. Every pass builds its own
// fixture, so exactly one tab is expected each time and no dialog is left over from the pass
// before.
TEST(Home, QuickConnectOpensAnUnsavedSessionInTheTerminalScreen)
{
    enum class Start { hostsButton, sessionsButton, shortcut };
    for (const Start start : {Start::hostsButton, Start::sessionsButton, Start::shortcut}) {
        HomeFixture f;
        switch (start) {
        case Start::hostsButton:
            QTest::mouseClick(f.home->hostsPage()->actionRow()->quickConnectButton(),
                              Qt::LeftButton);
            break;
        case Start::sessionsButton:
            QTest::mouseClick(f.home->rail()->item(Home::sessionsTab), Qt::LeftButton);
            QTest::mouseClick(f.home->sessionsPage()->quickConnectButton(), Qt::LeftButton);
            break;
        case Start::shortcut:
            // The key goes to the search field, which shows that the shortcut also works from
            // inside a text input.
            QTest::keyClick(f.home->hostsPage()->searchField(), Qt::Key_N, Qt::ControlModifier);
            break;
        }
        QuickConnectDialog* dialog = quickConnectDialog(f);
        // The number printed on failure is the position in Start: 0 for the hosts button, 1 for
        // the sessions button, 2 for the shortcut.
        ASSERT_NE(dialog, nullptr) << int(start);

        connectTo(dialog, QStringLiteral("root@10.0.0.9"));

        ASSERT_EQ(f.book.tabs().size(), 1);
        EXPECT_EQ(f.book.tabs().front()->host().endpoint.display(),
                  QStringLiteral("root@10.0.0.9"));
        EXPECT_EQ(f.book.active(), f.book.tabs().front());
        // The session exists only in the book; connecting this way must not add the server to the
        // saved ones.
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

// The dialog hangs under the navigator and can outlive the Home that opened it. Its answer then
// arrives with no Home to receive it, and must neither touch the deleted object nor open a
// session.
TEST(Home, AHostReturnedAfterTheHomeScreenWentAwayIsDropped)
{
    HomeFixture f;
    QTest::mouseClick(f.home->hostsPage()->actionRow()->quickConnectButton(), Qt::LeftButton);
    QuickConnectDialog* dialog = quickConnectDialog(f);
    ASSERT_NE(dialog, nullptr);
    // QPointer turns null when the object is destroyed, which gives a valid way to ask about Home
    // after its deletion.
    QPointer<Home> home(f.home);
    f.navigator->setRoot(new QWidget);
    // Deferred deletions are delivered here explicitly, so Home is really gone before the dialog
    // is answered. Otherwise the test could pass with Home still alive.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(home.isNull());

    connectTo(dialog, QStringLiteral("root@10.0.0.9"));

    EXPECT_TRUE(f.book.tabs().isEmpty());
    EXPECT_EQ(qobject_cast<TerminalScreen*>(f.navigator->currentPage()), nullptr);
}

// Presses Ctrl+N twice, once with a confirmation open and once after it is dismissed, and expects
// one start in total. The second press proves that the shortcut works at all; a count of 2 would
// mean that the first was accepted or held back until later.
TEST(Home, CtrlNWaitsWhileADialogIsOpen)
{
    HomeFixture f;
    f.save(groupedServers());
    QSignalSpy started(f.home, &Home::quickConnectStarted);
    tileFor(f.home->hostsPage(), QStringLiteral("db"))->deleteAction()->trigger();
    settle();
    auto* dialog = f.navigator->findChild<ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);

    // Sent to a button inside the dialog, so the key event starts where the focus would be while
    // the dialog is open.
    QTest::keyClick(dialog->cancelButton(), Qt::Key_N, Qt::ControlModifier);
    dialog->dismiss();
    settle();
    QTest::keyClick(f.home->hostsPage()->searchField(), Qt::Key_N, Qt::ControlModifier);

    EXPECT_EQ(started.count(), 1);
}

// Tapping a tile never reuses an open session: two taps on the same server give two tabs with the
// same host id, and the newer one is active.
TEST(Home, TappingATileOpensANewSessionInTheTerminalScreenEveryTime)
{
    HomeFixture f;
    f.save(groupedServers());

    QTest::mouseClick(tileFor(f.home->hostsPage(), QStringLiteral("db"))->child(), Qt::LeftButton);
    settle();
    // Recorded as a plain bool before the pop, because the page it describes is about to leave the
    // navigator.
    const bool terminalShown = qobject_cast<TerminalScreen*>(f.navigator->currentPage()) != nullptr;
    f.navigator->pop();
    settle();
    // The tile is looked up again instead of being kept from the first tap, so the test does not
    // depend on tiles surviving the trip to the terminal.
    QTest::mouseClick(tileFor(f.home->hostsPage(), QStringLiteral("db"))->child(), Qt::LeftButton);
    settle();

    EXPECT_TRUE(terminalShown);
    EXPECT_NE(qobject_cast<TerminalScreen*>(f.navigator->currentPage()), nullptr);
    ASSERT_EQ(f.book.tabs().size(), 2);
    EXPECT_EQ(f.book.tabs().at(0)->host().id, QStringLiteral("db"));
    EXPECT_EQ(f.book.tabs().at(1)->host().id, QStringLiteral("db"));
    EXPECT_EQ(f.book.active(), f.book.tabs().at(1));
}

// Both pages show cards for the same book, compact ones on the hosts page and full ones on the
// sessions page. The card clicked belongs to the earlier of the two tabs, so merely leaving the
// latest tab active would not pass.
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

// Compares card pointers, not contents. With cards for tabs 1 and 2, closing tab 1 and adding a
// third must leave the very same widget for tab 2, now at index 0, followed by a new card. The old
// card at index 0 may be gone by then, so it must not be dereferenced.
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

// Goes through the same dialog with both answers. Cancel must leave four servers and the tile;
// Remove must leave three servers and no tile.
TEST(Home, DeleteAsksFirstAndCancellingKeepsTheServer)
{
    enum class Answer { cancel, remove };
    for (const Answer answer : {Answer::cancel, Answer::remove}) {
        HomeFixture f;
        f.save(groupedServers());
        // A session on the server in question is opened before the deletion, so that the last
        // check can tell whether removing a server disturbs its tabs.
        SessionTab* open = f.book.add(groupedServers().at(2));
        settle();

        tileFor(f.home->hostsPage(), QStringLiteral("db"))->deleteAction()->trigger();
        settle();
        auto* dialog = f.navigator->findChild<ConfirmDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), QStringLiteral("Remove server?"));
        EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Remove"));
        QTest::mouseClick(answer == Answer::remove ? dialog->actionButton()
                                                   : dialog->cancelButton(),
                          Qt::LeftButton);
        settle();
        settle();

        const bool kept = f.workspace->isSaved(groupedServers().at(2));
        EXPECT_EQ(kept, answer == Answer::cancel);
        EXPECT_EQ(f.workspace->hosts().size(), answer == Answer::cancel ? 4 : 3);
        EXPECT_EQ(tileFor(f.home->hostsPage(), QStringLiteral("db")) != nullptr,
                  answer == Answer::cancel);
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
    // Collects the text of every label in the dialog, so the test does not depend on which one
    // carries the name. The list is also printed if the check fails.
    QStringList texts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        texts.append(label->text());
    dialog->dismiss();
    settle();

    EXPECT_TRUE(texts.contains(QStringLiteral("bastion.example.org")))
        << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.workspace->hosts().size(), 4);
}

// The copy gets a new id and the suffix "copy", keeps the endpoint, and drops the favourite mark.
TEST(Home, DuplicateSavesACopyAtTheEndOfItsSection)
{
    HomeFixture f;
    QList<Host> servers = groupedServers();
    // Making the original a favourite puts it and its copy in different sections: api-1 is listed
    // first under the favourites, while the copy comes last, after api-2 in the infra group.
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
    EXPECT_EQ(
        tileTitles(f.home->hostsPage()),
        (QStringList{QStringLiteral("api-1"), QStringLiteral("bastion.example.org"),
                     QStringLiteral("db"), QStringLiteral("api-2"), QStringLiteral("api-1 copy")}));
}

// Toggles the mark on and off again and checks that the server does not return to its old place.
// The stored order a1, a2, db, nl ends as a2, db, nl, a1, so api-1 is now listed after api-2
// within infra.
TEST(Home, TogglingTheFavouriteMovesTheServerBetweenSections)
{
    HomeFixture f;
    f.save(groupedServers());
    HostTile* tile = tileFor(f.home->hostsPage(), QStringLiteral("a1"));
    EXPECT_EQ(tile->favoriteAction()->text(), QStringLiteral("Add to favorites"));

    tile->favoriteAction()->trigger();
    settle();
    const QStringList favouredHeadings = f.home->hostsPage()->headings();
    // Looked up afresh because the first toggle moved the server to another section, and the
    // earlier tile pointer may no longer be valid.
    HostTile* favoured = tileFor(f.home->hostsPage(), QStringLiteral("a1"));
    const QString removeText = favoured->favoriteAction()->text();
    favoured->favoriteAction()->trigger();
    settle();

    EXPECT_EQ(favouredHeadings.first(), QStringLiteral("Favorites"));
    EXPECT_EQ(removeText, QStringLiteral("Remove from favorites"));
    // Infra and infra stay separate headings, as group names are compared with their case.
    EXPECT_EQ(f.home->hostsPage()->headings(),
              (QStringList{QStringLiteral("Ungrouped"), QStringLiteral("Infra"),
                           QStringLiteral("infra")}));
    EXPECT_EQ(tileTitles(f.home->hostsPage()),
              (QStringList{QStringLiteral("bastion.example.org"), QStringLiteral("db"),
                           QStringLiteral("api-2"), QStringLiteral("api-1")}));
    EXPECT_EQ(f.workspace->hosts().last().id, QStringLiteral("a1"));
    EXPECT_FALSE(f.workspace->hosts().last().favorite);
}

// Each action that writes must be undone as a whole when the store refuses: the list in memory,
// the tiles on screen and the message are all checked, separately for each action.
TEST(Home, ARefusedWriteShowsWhyAndLeavesTheServersAsStored)
{
    enum class Action { duplicate, favorite, remove };
    for (const Action action : {Action::duplicate, Action::favorite, Action::remove}) {
        HomeFixture f;
        f.save(groupedServers());
        const QList<Host> stored = f.workspace->hosts();
        const QStringList titles = tileTitles(f.home->hostsPage());
        // Refusal starts only after the servers are saved and the expected state is copied;
        // earlier, the fixture's own save would be refused as well.
        f.preferences->refuseWrites(true);

        HostTile* tile = tileFor(f.home->hostsPage(), QStringLiteral("a1"));
        if (action == Action::duplicate)
            tile->duplicateAction()->trigger();
        else if (action == Action::favorite)
            tile->favoriteAction()->trigger();
        else
            tile->deleteAction()->trigger();
        // Only removal asks first, so its write begins with the click in the dialog; the other two
        // start writing when triggered.
        if (action == Action::remove) {
            settle();
            auto* dialog = f.navigator->findChild<ConfirmDialog*>();
            ASSERT_NE(dialog, nullptr);
            QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
        }
        // Waits for the message instead of settling a fixed number of times, since the outcome of
        // the write arrives asynchronously.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !MessageBar::of(f.navigator)->text().isEmpty(); }));
        settle();

        EXPECT_EQ(MessageBar::of(f.navigator)->text(), QStringLiteral("Preferences failed to save"))
            << int(action);
        EXPECT_EQ(f.workspace->hosts(), stored) << int(action);
        EXPECT_EQ(tileTitles(f.home->hostsPage()), titles) << int(action);
    }
}

// Home alone is depth 1, so 2 means one page was opened above it. Popping between the two actions
// makes Edit start from the same depth as Add; without it the final depth would be 3.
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
        // Separators are actions too, with nothing to compare, so they are skipped.
        if (!action->isSeparator())
            items.append(action->text());
    }

    EXPECT_EQ(items, (QStringList{QStringLiteral("Edit"), QStringLiteral("Duplicate"),
                                  QStringLiteral("Add to favorites"), QStringLiteral("Delete")}));
}

} // namespace
} // namespace mirun::ui
