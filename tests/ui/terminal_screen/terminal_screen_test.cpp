// The terminal page around its panes, on a real workspace and a real session book whose tabs go
// offline at once (or stay connecting): composition, the close flow, the session menu and the
// banner.

#include "support/qt_printers.h"
#include "support/sessions/test_dialers.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/confirm_dialog.h"
#include "ui/host_form/form_field.h"
#include "ui/host_form/host_form.h"
#include "ui/host_form/host_form_page.h"
#include "ui/host_form/quick_connect_dialog.h"
#include "ui/terminal_screen/chrome_button.h"
#include "ui/terminal_screen/connection_banner.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/connection_info.h"
#include "ui/terminal_screen/session_menu.h"
#include "ui/terminal_screen/session_screen_fixture.h"
#include "ui/terminal_screen/tab_strip.h"
#include "ui/terminal_screen/terminal_pane.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::test::UnreachableDialer;
using mirun::testing::FailingDialer;
using mirun::testing::makeHost;
using mirun::testing::ScreenFixture;
using mirun::testing::settle;

// Expected by two rows of the banner table below: the refused socket and the timeout.
const QString unreachableText =
    QStringLiteral("Server unreachable. Check the address, port and network.");

// Lists the entries in menu order. They are read after open(), so each call sees the menu as it is
// offered at that moment, and the popup is hidden again before returning.
QStringList menuTexts(SessionMenu* menu)
{
    menu->open();
    QStringList texts;
    for (QAction* action : menu->menu()->actions())
        texts.append(action->text());
    menu->menu()->hide();
    return texts;
}

// Finds an entry by its exact text. Unlike menuTexts it leaves the menu open, so that the action
// can be triggered or examined while the popup is up; the caller hides it afterwards. It gives
// null when no entry matches, and the callers use the result without a check, so the text must be
// one the menu offers in that state.
QAction* menuAction(SessionMenu* menu, const QString& text)
{
    menu->open();
    for (QAction* action : menu->menu()->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

TEST(TerminalScreen, WithoutTabsSaysThereAreNoOpenSessions)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);

    TerminalScreen* screen = fixture.open();

    EXPECT_FALSE(screen->showsSessions());
    EXPECT_EQ(screen->emptyBar()->title(), QStringLiteral("Sessions"));
    // Looked up by object name, so renaming the label in the page breaks this test even if the
    // text stays the same.
    auto* text = screen->findChild<QLabel*>(QStringLiteral("noSessionsText"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("No open sessions"));
    EXPECT_TRUE(text->isVisible());
    EXPECT_FALSE(screen->header()->isVisible());
}

// Three tabs give three panes, and the last one added is active. The test then selects the first,
// closes the middle one, and compares pane pointers to show that the surviving panes were kept and
// not built again.
TEST(TerminalScreen, KeepsOnePanePerTabByIdAndShowsOnlyTheActiveOne)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    SessionTab* first =
        fixture.book.add(makeHost(QStringLiteral("one"), QStringLiteral("one.example")));
    SessionTab* second =
        fixture.book.add(makeHost(QStringLiteral("two"), QStringLiteral("two.example")));
    SessionTab* third =
        fixture.book.add(makeHost(QStringLiteral("three"), QStringLiteral("three.example")));
    TerminalScreen* screen = fixture.open();
    TerminalPane* firstPane = screen->paneFor(first);
    TerminalPane* thirdPane = screen->paneFor(third);

    ASSERT_TRUE(screen->showsSessions());
    EXPECT_EQ(screen->panes().size(), 3);
    EXPECT_TRUE(thirdPane->isVisible());
    EXPECT_TRUE(thirdPane->isActive());
    EXPECT_FALSE(firstPane->isVisible());
    EXPECT_FALSE(firstPane->isActive());

    // Selecting before closing means that the closed tab is not the active one, so the change of
    // active pane comes from select() alone.
    fixture.book.select(first);
    fixture.book.close(second);
    settle();

    EXPECT_EQ(screen->panes().size(), 2);
    // The third tab moves from index 2 to index 1 when the second closes, yet it must keep its
    // pane. Matching panes to tabs by position would fail here, and rebuilding a pane would put a
    // different object on the page.
    EXPECT_EQ(screen->paneFor(first), firstPane);
    EXPECT_EQ(screen->paneFor(third), thirdPane);
    EXPECT_TRUE(firstPane->isVisible());
    EXPECT_TRUE(firstPane->isActive());
    EXPECT_FALSE(thirdPane->isVisible());
    EXPECT_FALSE(thirdPane->isActive());
}

TEST(TerminalScreen, FollowsTheBookTheScopeHolds)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("one"), QStringLiteral("one.example")));
    TerminalScreen* screen = fixture.open();
    // A second book, independent of the fixture's. It shares the dialer, so its tab goes offline
    // in the same way.
    SessionBook other(
        dialer, [](Diagnostic) {}, [] { return 20; });
    SessionTab* elsewhere =
        other.add(makeHost(QStringLiteral("two"), QStringLiteral("two.example")));
    Scope& scope = Scope::of(screen);

    // Puts the other book into the scope under a page that is already open. The page has to drop
    // the pane of the old book's tab, build one for the new tab, and take over its title.
    scope.hold(fixture.workspace.get(), &other);
    settle();

    EXPECT_EQ(screen->panes().size(), 1);
    EXPECT_NE(screen->paneFor(elsewhere), nullptr);
    EXPECT_EQ(screen->header()->info()->title(), QStringLiteral("two.example"));

    // Without a book the page must fall back to its empty state. It also lets go of the local book
    // before that is destroyed at the end of the test.
    scope.hold(fixture.workspace.get(), nullptr);
    settle();

    EXPECT_FALSE(screen->showsSessions());
    EXPECT_TRUE(screen->panes().isEmpty());
}

// One run of the close dialog. The tab indexes count from 0 in the order the tabs were added,
// which is also their order in the strip.
struct CloseCase {
    const char* name;
    int tabs;
    int activeBefore; // -1: the last one
    int closed;
    // True presses the dialog's Close button, false its cancel button.
    bool confirm;
    int remaining;
    int activeAfter; // index into the original tabs; -1: none
    // False means that the navigator must be back on the home page.
    bool stillOnPage;
};

// GoogleTest finds this overload through the namespace of its argument, so it has to stay beside
// CloseCase. Failures then print the name of the case and not the bytes of the struct.
void PrintTo(const CloseCase& test, std::ostream* out)
{
    *out << test.name;
}

class CloseFlow : public ::testing::TestWithParam<CloseCase> {};

// Closes one tab through its button in the strip, answers the dialog, and compares the book and
// the navigator with the row. The dialog is expected in every row, also for an inactive tab.
TEST_P(CloseFlow, AsksThenClosesAndLeavesWhenNoTabRemains)
{
    const CloseCase& test = GetParam();
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    // Keeps the tab pointers in their original order. After the close one of them may belong to a
    // tab that is gone, so from then on they are compared and not dereferenced.
    const QList<SessionTab*> tabs = fixture.addTabs(test.tabs);
    // With -1 nothing is selected, and the tab added last stays active.
    if (test.activeBefore >= 0)
        fixture.book.select(tabs[test.activeBefore]);
    TerminalScreen* screen = fixture.open();

    screen->tabStrip()->items()[test.closed]->closeButton()->click();
    settle();
    auto* dialog = fixture.dialog<ConfirmDialog>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Close this session?"));
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Close"));
    (test.confirm ? dialog->actionButton() : dialog->cancelButton())->click();
    settle();

    EXPECT_EQ(fixture.book.tabs().size(), test.remaining);
    // Uses the original index, which does not shift when a tab closes. With three tabs and tab 0
    // closed, activeAfter 2 still means the tab that was added third, although the book now has it
    // at index 1.
    EXPECT_EQ(fixture.book.active(), test.activeAfter >= 0 ? tabs[test.activeAfter] : nullptr);
    EXPECT_EQ(fixture.navigator->currentPage() == screen, test.stillOnPage);
    if (!test.stillOnPage) {
        EXPECT_EQ(fixture.navigator->currentPage(), fixture.home);
    }
}

// Closing the active tab moves to the last one, not to a neighbour: with tabs 0, 1 and 2 and tab 0
// active, closing 0 makes 2 active and passes over 1. Closing 2 while 1 is active leaves 1 alone.
// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    TerminalScreen, CloseFlow,
    ::testing::Values(CloseCase{"onlyTabLeavesThePage", 1, -1, 0, true, 0, -1, false},
                      CloseCase{"activeOfSeveralMakesTheLastActive", 3, 0, 0, true, 2, 2, true},
                      CloseCase{"middleActiveMakesTheLastActive", 3, 1, 1, true, 2, 2, true},
                      CloseCase{"inactiveKeepsTheActive", 3, 1, 2, true, 2, 1, true},
                      CloseCase{"cancelKeepsEverything", 2, 0, 0, false, 2, 0, true},
                      CloseCase{"cancelOnTheOnlyTabStaysOnThePage", 1, -1, 0, false, 1, 0, true}),
    [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

// Opens the dialog from the session menu, where CloseFlow uses the strip, and checks the wording.
// A plain shell ends with its tab, while a tmux session may live on, so the last sentence depends
// on the host's tmux setting.
TEST(TerminalScreen, CloseDialogNamesTheTabAndWhatHappensToTheRemoteShell)
{
    struct Case {
        Host host;
        QString body;
    };
    // Without a label the address stands in for the name, so it appears twice in the expected
    // body: once as the name, once with its port.
    Host unlabelled = makeHost(QString(), QStringLiteral("db.example"));
    const QList<Case> cases{
        {makeHost(QStringLiteral("web"), QStringLiteral("web.example")),
         QStringLiteral("web · web.example:22\nThe remote shell will close.")},
        {makeHost(QStringLiteral("jobs"), QStringLiteral("jobs.example"), QStringLiteral("Staging"),
                  true),
         QStringLiteral(
             "jobs · jobs.example:22\nThe remote tmux session can continue on the server.")},
        {unlabelled, QStringLiteral("db.example · db.example:22\nThe remote shell will close.")},
    };
    for (const Case& test : cases) {
        // Each case gets a fresh book and window, so the dialog found below can only be the one
        // opened in this round.
        UnreachableDialer dialer;
        ScreenFixture fixture(dialer);
        SessionTab* tab = fixture.book.add(test.host);
        TerminalScreen* screen = fixture.open();

        menuAction(screen->header()->sessionMenu(), QStringLiteral("Close session"))->trigger();
        screen->header()->sessionMenu()->menu()->hide();
        settle();

        auto* dialog = fixture.dialog<ConfirmDialog>();
        ASSERT_NE(dialog, nullptr);
        QStringList texts;
        // The card holds its text in several labels. All are collected, so the test does not
        // depend on which of them has the body, and a failure prints everything the dialog said.
        for (QLabel* label : dialog->card()->findChildren<QLabel*>())
            texts.append(label->text());
        EXPECT_TRUE(texts.contains(test.body)) << texts.join(QStringLiteral(" | ")).toStdString();
        // Dismissing counts as a refusal: the tab must still be in the book.
        dialog->dismiss();
        settle();
        EXPECT_EQ(fixture.book.tabs(), QList<SessionTab*>{tab});
    }
}

TEST(TerminalScreen, UnlabelledHostIsNamedByItsAddressInTheStrip)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    fixture.book.add(makeHost(QString(), QStringLiteral("db.example")));
    TerminalScreen* screen = fixture.open();

    const QList<TabStripItem*> items = screen->tabStrip()->items();

    ASSERT_EQ(items.size(), 2);
    // The strip numbers its tabs from 1, while items() counts from 0.
    EXPECT_EQ(items[0]->text(), QStringLiteral("1 · web"));
    EXPECT_EQ(items[1]->text(), QStringLiteral("2 · db.example"));
    // The tooltip adds the address and port to the name, as the close dialog does.
    EXPECT_EQ(items[1]->toolTip(), QStringLiteral("db.example · db.example:22"));
    EXPECT_EQ(items[1]->closeButton()->toolTip(), QStringLiteral("Close db.example"));
    EXPECT_FALSE(items[0]->isActive());
    EXPECT_TRUE(items[1]->isActive());
    EXPECT_TRUE(items[1]->isChecked());
}

TEST(TerminalScreen, TappingAnInactiveTabSelectsItAndTheActiveOneDoesNothing)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    SessionTab* first =
        fixture.book.add(makeHost(QStringLiteral("one"), QStringLiteral("one.example")));
    SessionTab* second =
        fixture.book.add(makeHost(QStringLiteral("two"), QStringLiteral("two.example")));
    TerminalScreen* screen = fixture.open();
    // Created after the tabs were added and the page opened, so it counts only what the clicks
    // below cause.
    QSignalSpy changes(&fixture.book, &SessionBook::changed);

    // A click on a checkable Qt button would normally toggle it. The active item must come out
    // still checked, and the book must not report a change.
    screen->tabStrip()->items()[1]->click();
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(fixture.book.active(), second);
    EXPECT_TRUE(screen->tabStrip()->items()[1]->isChecked());

    // Now the click has to go through the book: the header follows the new active tab, and both
    // the active and the checked state move from one item to the other.
    screen->tabStrip()->items()[0]->click();
    settle();
    EXPECT_EQ(fixture.book.active(), first);
    EXPECT_EQ(screen->header()->info()->title(), QStringLiteral("one.example"));
    EXPECT_TRUE(screen->tabStrip()->items()[0]->isActive());
    EXPECT_TRUE(screen->tabStrip()->items()[0]->isChecked());
    EXPECT_FALSE(screen->tabStrip()->items()[1]->isActive());
    EXPECT_FALSE(screen->tabStrip()->items()[1]->isChecked());
}

// The menu is read twice, before and after the host is saved. The other four entries must keep
// their order, with the save entry dropping out from between Quick Connect and Snippets.
TEST(TerminalScreen, SessionMenuOffersSaveServerOnlyUntilTheHostIsSaved)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    const Host host = makeHost(QStringLiteral("web"), QStringLiteral("web.example"));
    fixture.book.add(host);
    TerminalScreen* screen = fixture.open();
    SessionMenu* menu = screen->header()->sessionMenu();

    EXPECT_EQ(menu->toolTip(), QStringLiteral("Session actions"));
    EXPECT_EQ(menuTexts(menu),
              (QStringList{QStringLiteral("Quick Connect"), QStringLiteral("Save server"),
                           QStringLiteral("Snippets"), QStringLiteral("New session"),
                           QStringLiteral("Close session")}));

    // Saves through the workspace and not through the form, so this covers only how the menu
    // reacts. The form has its own test below.
    mirun::testing::await(fixture.workspace->saveHost(host));
    settle();

    EXPECT_EQ(menuTexts(menu),
              (QStringList{QStringLiteral("Quick Connect"), QStringLiteral("Snippets"),
                           QStringLiteral("New session"), QStringLiteral("Close session")}));
}

TEST(TerminalScreen, QuickConnectOpensATabForTheServerTyped)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    TerminalScreen* screen = fixture.open();

    menuAction(screen->header()->sessionMenu(), QStringLiteral("Quick Connect"))->trigger();
    screen->header()->sessionMenu()->menu()->hide();
    settle();
    auto* dialog = fixture.dialog<QuickConnectDialog>();
    ASSERT_NE(dialog, nullptr);
    // User and address go into the one field. No label is given, so the header title below falls
    // back to the bare address without the user.
    dialog->form()->addressField()->input()->setText(QStringLiteral("ops@203.0.113.10"));
    dialog->connectButton()->click();
    // The tab need not exist as soon as the click returns, so the test waits for the second one
    // before it reads the active tab.
    ASSERT_TRUE(mirun::testing::waitUntil([&] { return fixture.book.tabs().size() == 2; }));
    settle();

    EXPECT_EQ(fixture.book.active()->host().endpoint.display(), QStringLiteral("ops@203.0.113.10"));
    EXPECT_EQ(screen->header()->info()->title(), QStringLiteral("203.0.113.10"));
    EXPECT_EQ(fixture.navigator->currentPage(), screen);
}

// Follows the save from the menu through the form and back. The address comes from the session and
// is read-only, so what gets saved is the server this tab is using.
TEST(TerminalScreen, SaveServerOpensTheServerFormWithTheSessionsAddress)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    const Host host = makeHost(QStringLiteral("web"), QStringLiteral("web.example"));
    fixture.book.add(host);
    TerminalScreen* screen = fixture.open();

    menuAction(screen->header()->sessionMenu(), QStringLiteral("Save server"))->trigger();
    screen->header()->sessionMenu()->menu()->hide();
    settle();
    auto* page = qobject_cast<HostFormPage*>(fixture.navigator->currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->form()->addressField()->input()->text(), QStringLiteral("web.example"));
    EXPECT_TRUE(page->form()->addressField()->input()->isReadOnly());
    page->form()->submitButton()->click();
    // Waits until the workspace knows the host, because the return to the terminal page and the
    // shorter menu are checked right after.
    ASSERT_TRUE(mirun::testing::waitUntil([&] { return fixture.workspace->isSaved(host); }));
    settle();

    EXPECT_EQ(fixture.navigator->currentPage(), screen);
    EXPECT_FALSE(
        menuTexts(screen->header()->sessionMenu()).contains(QStringLiteral("Save server")));
}

// Runs the same checks for a tab that is still connecting and for one that is offline, since
// neither has a connection to work with.
TEST(TerminalScreen, SnippetsAndFilesNeedAConnection)
{
    mirun::testing::WaitingDialer waiting;
    UnreachableDialer unreachable;
    // The casts give both elements one type; a braced list of two different pointer types cannot
    // be looped over.
    for (SessionDialer* dialer :
         {static_cast<SessionDialer*>(&waiting), static_cast<SessionDialer*>(&unreachable)}) {
        ScreenFixture fixture(*dialer);
        fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
        TerminalScreen* screen = fixture.open();

        EXPECT_FALSE(
            menuAction(screen->header()->sessionMenu(), QStringLiteral("Snippets"))->isEnabled());
        // A new session makes its own connection, so it stays available whatever the state of this
        // tab.
        EXPECT_TRUE(menuAction(screen->header()->sessionMenu(), QStringLiteral("New session"))
                        ->isEnabled());
        screen->header()->sessionMenu()->menu()->hide();
        EXPECT_FALSE(screen->header()->filesButton()->isEnabled());
        EXPECT_TRUE(screen->header()->newShellButton()->isEnabled());
        // A disabled button would swallow a click, so the page is called directly. It has to
        // refuse by itself and open nothing.
        screen->openFiles(fixture.book.active());
        EXPECT_EQ(fixture.navigator->currentPage(), screen);
    }
}

TEST(TerminalScreen, NewShellAndNewSessionOpenAnotherTabOnTheSameServer)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    const Host host = makeHost(QStringLiteral("web"), QStringLiteral("web.example"));
    SessionTab* first = fixture.book.add(host);
    TerminalScreen* screen = fixture.open();

    // Two ways to the same result: one tab to start with, one from the button and one from the
    // menu make three, all on the same host. The newest becomes active.
    screen->header()->newShellButton()->click();
    menuAction(screen->header()->sessionMenu(), QStringLiteral("New session"))->trigger();
    screen->header()->sessionMenu()->menu()->hide();
    settle();

    ASSERT_EQ(fixture.book.tabs().size(), 3);
    for (SessionTab* tab : fixture.book.tabs())
        EXPECT_EQ(tab->host(), host);
    EXPECT_NE(fixture.book.active(), first);
    EXPECT_EQ(fixture.book.active(), fixture.book.tabs().last());
    EXPECT_EQ(screen->tabStrip()->items().size(), 3);
    EXPECT_EQ(screen->panes().size(), 3);
}

TEST(TerminalScreen, BackLeavesThePageAndKeepsTheSessions)
{
    UnreachableDialer dialer;
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    TerminalScreen* screen = fixture.open();

    // Back only leaves the page. The book keeps its tab, unlike closing the last tab, which leaves
    // the page because nothing remains.
    screen->header()->backButton()->click();
    settle();

    EXPECT_EQ(fixture.navigator->currentPage(), fixture.home);
    EXPECT_EQ(fixture.book.tabs().size(), 1);
}

// Pairs a connection failure with the sentence the banner must show for it. The message inside the
// exception is not what is expected on screen: a SocketFailure saying "refused" has to appear as
// unreachableText.
struct BannerCase {
    const char* name;
    std::function<std::exception_ptr()> failure;
    QString text;
};

// Found by GoogleTest in the same way as the overload for CloseCase.
void PrintTo(const BannerCase& test, std::ostream* out)
{
    *out << test.name;
}

class BannerText : public ::testing::TestWithParam<BannerCase> {};

// Checks the banner after the first failed dial, then reconnects into the same failure. The banner
// has to come back with the same sentence, and the header stays on the short "Offline" without the
// reason.
TEST_P(BannerText, ShowsTheFailureSentenceWithReconnect)
{
    FailingDialer dialer(GetParam().failure);
    ScreenFixture fixture(dialer);
    SessionTab* tab =
        fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    TerminalScreen* screen = fixture.open();
    ConnectionBanner* banner = screen->banner();

    EXPECT_TRUE(banner->isVisible());
    EXPECT_FALSE(banner->showsHostKeyPanel());
    EXPECT_EQ(banner->text(), GetParam().text);
    EXPECT_TRUE(banner->reconnectButton()->isVisible());
    EXPECT_EQ(banner->reconnectButton()->text(), QStringLiteral("Reconnect"));
    EXPECT_EQ(screen->header()->info()->statusText(), QStringLiteral("Offline"));

    // Taken before the click, because each new attempt is expected to raise it. Together with the
    // dial count of 2, one for the tab and one for the button, it shows that a second attempt
    // really ran.
    const int generation = tab->generation();
    banner->reconnectButton()->click();
    settle();
    EXPECT_EQ(dialer.dials, 2);
    EXPECT_GT(tab->generation(), generation);
    EXPECT_EQ(banner->text(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    TerminalScreen, BannerText,
    ::testing::Values(
        BannerCase{"unreachable",
                   [] { return std::make_exception_ptr(SocketFailure(QStringLiteral("refused"))); },
                   unreachableText},
        BannerCase{"timedOut",
                   [] {
                       // A timeout shares its sentence with the refused socket; the stage named
                       // here does not reach the banner.
                       return std::make_exception_ptr(
                           ConnectionTimedOut(QStringLiteral("SSH negotiation")));
                   },
                   unreachableText},
        BannerCase{
            "authentication",
            [] { return std::make_exception_ptr(AuthenticationFailed(QStringLiteral("denied"))); },
            QStringLiteral("Authentication failed. Check the account, key or password.")},
        BannerCase{"trustDeclined", [] { return std::make_exception_ptr(TrustDeclined()); },
                   QStringLiteral("Server trust declined")},
        BannerCase{"trustStoreUnreadable",
                   [] {
                       // The banner says that the trusted hosts could not be read and that the
                       // connection was blocked. The parsing detail given here is left out.
                       return std::make_exception_ptr(TrustStoreUnreadable(
                           QStringLiteral("The trusted hosts document is not valid JSON.")));
                   },
                   QStringLiteral("The trusted hosts on this device could not be read, so the "
                                  "connection was blocked before authentication.")},
        BannerCase{"tmux", [] { return std::make_exception_ptr(TmuxUnavailable()); },
                   QStringLiteral("Could not start tmux. Check that tmux is installed or turn it "
                                  "off in the server profile.")},
        BannerCase{
            "identity", [] { return std::make_exception_ptr(IdentityUnavailable()); },
            QStringLiteral("Could not unlock the selected key. Check the key and passphrase.")},
        BannerCase{"other",
                   [] {
                       // A plain Failure has no sentence of its own and gets the general one. Its
                       // message must not leak into the banner, even though it is a readable
                       // sentence.
                       return std::make_exception_ptr(Failure(QStringLiteral(
                           "Choose an absolute directory without control characters.")));
                   },
                   QStringLiteral("Connection ended. Check the server and reconnect.")}),
    [](const ::testing::TestParamInfo<BannerCase>& info) { return std::string(info.param.name); });

// While the dial is pending there is nothing to reconnect, so the banner is visible but its button
// is not.
TEST(TerminalScreen, ConnectingBannerNamesTheServerWithoutReconnect)
{
    mirun::testing::WaitingDialer dialer;
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    TerminalScreen* screen = fixture.open();

    EXPECT_TRUE(screen->banner()->isVisible());
    EXPECT_EQ(screen->banner()->text(), QStringLiteral("Connecting to web.example:22…"));
    EXPECT_FALSE(screen->banner()->reconnectButton()->isVisible());
    EXPECT_EQ(screen->header()->info()->statusText(), QStringLiteral("Connecting"));
    EXPECT_EQ(screen->header()->info()->statusColour(), QColor::fromRgba(0xFFFFBC54));
}

// A changed host key replaces the plain sentence with a panel. The test follows that panel through
// an unrelated event, a short window and a reconnect that meets the same key again.
TEST(TerminalScreen, ChangedHostKeyShowsBothFingerprintsAndFailsAgainOnReconnect)
{
    FailingDialer dialer = mirun::testing::changedKeyDialer();
    ScreenFixture fixture(dialer);
    fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example")));
    TerminalScreen* screen = fixture.open();
    ConnectionBanner* banner = screen->banner();

    ASSERT_TRUE(banner->showsHostKeyPanel());
    EXPECT_EQ(banner->text(), QStringLiteral("Host key changed"));
    // The spaces after each word are part of the expected text, and the two fingerprints must be
    // on separate lines.
    EXPECT_EQ(banner->fingerprints(),
              QStringLiteral("Remembered  ") + mirun::testing::rememberedFingerprint +
                  QStringLiteral("\nPresented     ") + mirun::testing::presentedFingerprint);
    // Both labels of the panel are found by object name, so those names have to stay stable.
    auto* sentence = banner->findChild<QLabel*>(QStringLiteral("hostKeySentence"));
    ASSERT_NE(sentence, nullptr);
    EXPECT_EQ(sentence->text(),
              QStringLiteral("Connection blocked before authentication. Verify the new fingerprint "
                             "with your administrator before updating Trusted hosts."));
    EXPECT_TRUE(sentence->isVisible());
    EXPECT_TRUE(banner->reconnectButton()->isVisible());
    // int() cuts off the fraction, and the extra pixel allows for a layout that rounds up.
    EXPECT_LE(banner->height(),
              int(fixture.window->height() * ConnectionBanner::panelHeightShare) + 1);
    // A selected fingerprint stays selected through the rebuilds of unrelated events.
    auto* fingerprints = banner->findChild<QLabel*>(QStringLiteral("hostKeyFingerprints"));
    // "Remembered" and its two spaces are 12 characters, so the selection starts at the first
    // character of the remembered fingerprint and covers 20 of them. Setting the label's text
    // again would clear it.
    fingerprints->setSelection(12, 20);
    // Any diagnostic would do here: it makes the workspace report something that has nothing to do
    // with the banner.
    fixture.workspace->log(Diagnostic::connectionStarted);
    settle();
    EXPECT_EQ(fingerprints->selectedText(), fingerprints->text().mid(12, 20));
    // A short window keeps the panel to its share; the rest scrolls.
    fixture.window->resize(fixture.window->width(), 320);
    settle();
    EXPECT_LE(banner->height(), int(320 * ConnectionBanner::panelHeightShare) + 1);
    // The limit above would also hold for a panel squeezed to nothing, so this rules that out.
    EXPECT_GT(banner->height(), 0);
    // Gives the window its room back before the reconnect button is clicked.
    fixture.window->resize(fixture.window->width(), 720);
    settle();

    banner->reconnectButton()->click();
    settle();

    // The first dial and the one from the button. Reconnecting does not accept the new key, so the
    // panel has to be there again.
    EXPECT_EQ(dialer.dials, 2);
    EXPECT_TRUE(banner->showsHostKeyPanel());
    // The second failure must replace the earlier fingerprints and not add to them, so the
    // presented one appears exactly once.
    EXPECT_EQ(banner->fingerprints().count(mirun::testing::presentedFingerprint), 1);
}

} // namespace
} // namespace mirun::ui
