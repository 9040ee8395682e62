// The terminal page's chrome with real shells: a real OpenSSH on 127.0.0.1 and the password
// account, for what only an online tab shows (the shell note, the enabled files and snippets
// actions, the banner after the shell ends), plus pictures of the page for a person to look at.

#include "core/sessions/shell_commands.h"
#include "core/ssh/ssh_connection.h"
#include "support/qt_printers.h"
#include "support/sessions/session_waits.h"
#include "support/sessions/test_dialers.h"
#include "support/sshd/sshd_server.h"
#include "ui/common/app_bar_page.h"
#include "ui/files_page/files_page.h"
#include "ui/terminal_screen/chrome_button.h"
#include "ui/terminal_screen/connection_banner.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/connection_info.h"
#include "ui/terminal_screen/session_menu.h"
#include "ui/terminal_screen/session_screen_fixture.h"
#include "ui/terminal_screen/tab_strip.h"
#include "ui/terminal_screen/terminal_pane.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::test::PasswordDialer;
using mirun::test::SshdServer;
using mirun::test::UnreachableDialer;
using mirun::testing::makeHost;
using mirun::testing::ScreenFixture;
using mirun::testing::settle;
using mirun::testing::waitUntil;

// Describes the test server's password account as a host. Each call takes a new id, so two hosts
// built from one server stay separate hosts. The environment is fixed to Staging, and tmux stays
// off unless asked for.
Host serverHost(const SshdServer& server, const QString& label, bool tmux = false)
{
    Host host{.id = newId(),
              .endpoint = Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port()),
              .label = label};
    host.environment = QStringLiteral("Staging");
    host.tmux = tmux;
    return host;
}

// Gives back the result of the wait instead of checking it here, so that callers can wrap it in
// ASSERT_TRUE and stop their own test when the tab does not come online.
bool online(const SessionTab* tab)
{
    return waitUntil([tab] { return tab->status() == SessionStatus::online; });
}

// One tab on the test server, with the terminal page open on it.
struct OnlineScreen {
    // The tab is added before the page opens, so the page finds a session from the start.
    explicit OnlineScreen(const QString& label, bool tmux = false)
        : tab(fixture.book.add(serverHost(server, label, tmux)))
        , screen(fixture.open())
    {}

    // The order of these members matters. Each is built from those above it, and destruction runs
    // in reverse: the fixture goes before the dialer it was given, and the dialer before its
    // server. The structured bindings in the tests name the members in this same order.
    SshdServer server;
    PasswordDialer dialer{server};
    ScreenFixture fixture{dialer};
    SessionTab* tab;
    TerminalScreen* screen;
};

// Turns a bare name into a file under the build directory: "terminal-header-dot" becomes
// screenshots/terminal-header-dot.png there. The result of mkpath is not looked at here; a missing
// folder shows up when the image fails to save.
QString screenshotPath(const QString& name)
{
    const QString dir = QString::fromUtf8(MIRUN_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

void saveScreenshot(QWidget& widget, const QString& name)
{
    // No hover look from a pointer resting in a corner.
    QCursor::setPos(widget.mapToGlobal(QPoint(widget.width() - 2, widget.height() - 2)));
    // The pointer move and whatever the caller has just changed must be handled before the grab,
    // or the picture may show an earlier state.
    settle();
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(image.save(screenshotPath(name)));
    EXPECT_FALSE(image.isNull());
}

TEST(TerminalScreenOnline, ShellNoteAppearsAfterAReconnectWhenThereIsRoom)
{
    OnlineScreen session(QStringLiteral("test server"));
    auto& [server, dialer, fixture, tab, screen] = session;
    ConnectionInfo* info = screen->header()->info();
    ASSERT_TRUE(online(tab));
    settle();

    // A first plain shell says nothing more than "Connected".
    EXPECT_EQ(info->statusText(), QStringLiteral("Connected"));
    // The tooltip carries the full text even while the visible status leaves the note out.
    EXPECT_EQ(info->statusToolTip(), QStringLiteral("Connected · New shell"));
    EXPECT_EQ(info->statusColour(), QColor::fromRgba(0xFF71DF85));
    EXPECT_FALSE(screen->banner()->isVisible());
    EXPECT_TRUE(screen->header()->filesButton()->isEnabled());
    SessionMenu* menu = screen->header()->sessionMenu();
    menu->open();
    // With a connection no entry may be disabled. The offline and connecting counterpart is
    // SnippetsAndFilesNeedAConnection in terminal_screen_test.cpp.
    for (QAction* action : menu->menu()->actions())
        EXPECT_TRUE(action->isEnabled()) << action->text().toStdString();
    menu->menu()->hide();

    // Connects the same tab a second time. From here on the note belongs in the visible text as
    // well, as long as the window is wide enough.
    mirun::testing::await(fixture.book.connect(tab));
    ASSERT_TRUE(online(tab));
    settle();

    struct Case {
        int width;
        QString text;
    };
    // 700 and 699 pin the edge: at 700 the note is still shown, one pixel less drops it. The
    // tooltip must not change with the width.
    for (const Case& test : {Case{1280, QStringLiteral("Connected · New shell")},
                             Case{700, QStringLiteral("Connected · New shell")},
                             Case{699, QStringLiteral("Connected")}}) {
        fixture.resizeWindow(test.width);
        EXPECT_EQ(info->statusText(), test.text) << test.width;
        EXPECT_EQ(info->statusToolTip(), QStringLiteral("Connected · New shell")) << test.width;
    }

    // Ends the shell from the remote side. The tab goes offline without a failed dial, so the
    // banner says that the shell disconnected and shows none of the connection failure sentences.
    tab->terminal().textInput(QStringLiteral("exit"));
    tab->terminal().keyInput(TerminalKey::enter, false, false, false);
    ASSERT_TRUE(waitUntil([tab] { return tab->status() == SessionStatus::offline; }));
    settle();

    EXPECT_TRUE(screen->banner()->isVisible());
    EXPECT_EQ(screen->banner()->text(), QStringLiteral("Shell disconnected"));
    EXPECT_TRUE(screen->banner()->reconnectButton()->isVisible());
    EXPECT_EQ(info->statusText(), QStringLiteral("Offline"));
    EXPECT_FALSE(screen->header()->filesButton()->isEnabled());
}

TEST(TerminalScreenOnline, TmuxTabShowsItsNoteOnTheFirstConnection)
{
    OnlineScreen session(QStringLiteral("jobs"), true);
    auto& [server, dialer, fixture, tab, screen] = session;
    ASSERT_TRUE(online(tab));
    settle();

    // Generation 1 proves that this is still the first connection, where a plain shell would show
    // only "Connected".
    EXPECT_EQ(tab->generation(), 1);
    EXPECT_EQ(screen->header()->info()->statusText(),
              QStringLiteral("Connected · New tmux session"));

    // The tmux session would outlive the test on the server.
    auto attempt = std::make_shared<ConnectAttempt>();
    // Dials a connection of its own for the cleanup. The note is checked with EXPECT, which does
    // not return, so a wrong text still gets here. The "=" makes tmux match the whole session name
    // and not a prefix of it.
    auto client = mirun::testing::await(dialer.dial(tab->host(), attempt));
    mirun::testing::await(client->run(
        QStringLiteral("tmux kill-session -t =%1").arg(tmuxSessionName(tab->id())).toUtf8()));
}

TEST(TerminalScreenOnline, FilesActionOpensTheTabsFilesPage)
{
    OnlineScreen session(QStringLiteral("test server"));
    auto& [server, dialer, fixture, tab, screen] = session;
    ASSERT_TRUE(online(tab));
    settle();

    screen->header()->filesButton()->click();
    settle();

    auto* files = qobject_cast<FilesPage*>(fixture.navigator->currentPage());
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->appBar()->title(), QStringLiteral("Files"));
    // Goes back to the terminal page first, so that the page looked at next is the one the
    // Snippets action opened.
    fixture.navigator->pop();
    settle();

    SessionMenu* menu = screen->header()->sessionMenu();
    menu->open();
    for (QAction* action : menu->menu()->actions()) {
        if (action->text() == QStringLiteral("Snippets"))
            action->trigger();
    }
    menu->menu()->hide();
    settle();

    // The title is all that is read, so the cast goes to the shared base and not to a particular
    // page type.
    auto* snippets = qobject_cast<AppBarPage*>(fixture.navigator->currentPage());
    ASSERT_NE(snippets, nullptr);
    EXPECT_EQ(snippets->appBar()->title(), QStringLiteral("Insert snippet"));
}

// Takes the pictures in four blocks, each with its own fixture, so no window or tab carries over
// to the next. The server is needed by the first block alone; the others reach their state through
// dialers that wait or fail, or with no tab.
TEST(TerminalScreenScreenshots, ThreeTabsAndTheBannersAndANarrowHeader)
{
    SshdServer server;
    PasswordDialer dialer(server);
    {
        ScreenFixture fixture(dialer);
        Host offline = makeHost(QStringLiteral("billing-db"), QStringLiteral("10.0.4.12"),
                                QStringLiteral("Production"));
        // Keeps the label and environment but moves the address to port 1 on the loopback, where
        // no shell is expected. The wait for the offline status below relies on this dial failing.
        offline.endpoint = Endpoint(QStringLiteral("deploy"), QStringLiteral("127.0.0.1"), 1);
        fixture.book.add(offline);
        fixture.book.add(serverHost(server, QStringLiteral("build runner")));
        SessionTab* active =
            fixture.book.add(serverHost(server, QStringLiteral("web-frontend-01")));
        TerminalScreen* screen = fixture.open();
        ASSERT_TRUE(online(active));
        ASSERT_TRUE(
            waitUntil([&] { return fixture.book.tabs()[1]->status() == SessionStatus::online; }));
        // The second connection brings the shell note into the header for the picture.
        mirun::testing::await(fixture.book.connect(active));
        ASSERT_TRUE(online(active));
        // Waits for the prompt before typing, so the command lands behind it in the picture.
        EXPECT_TRUE(waitUntil([active] {
            return mirun::testing::sessionText(*active).contains(QStringLiteral("$"));
        }));
        active->terminal().textInput(QStringLiteral("ls -la /etc | head -n 16"));
        active->terminal().keyInput(TerminalKey::enter, false, false, false);
        // "total" opens the output of ls -l and is not part of the typed command, so the echo
        // alone cannot end this wait.
        EXPECT_TRUE(waitUntil([active] {
            return mirun::testing::sessionText(*active).contains(QStringLiteral("total"));
        }));
        fixture.screen->paneFor(active)->update();
        saveScreenshot(*fixture.window, QStringLiteral("terminal-screen-three-tabs"));

        // Tab 0 is the one on port 1. Selecting it puts its offline banner on the page.
        fixture.book.select(fixture.book.tabs()[0]);
        ASSERT_TRUE(
            waitUntil([&] { return fixture.book.tabs()[0]->status() == SessionStatus::offline; }));
        saveScreenshot(*fixture.window, QStringLiteral("terminal-screen-offline"));

        fixture.resizeWindow(640);
        saveScreenshot(*fixture.window, QStringLiteral("terminal-header-compact"));
        fixture.resizeWindow(360);
        saveScreenshot(*fixture.window, QStringLiteral("terminal-header-stacked"));
        // Narrower than a window may be made here: the header alone, at the width where only the
        // dot remains.
        ConnectionHeader narrow(fixture.window.get());
        // Tab 2 is the connected one, so the dot stands for an online session.
        narrow.setTab(*fixture.book.tabs()[2], false);
        narrow.setGeometry(0, 0, 330, ConnectionHeader::barHeight);
        narrow.show();
        settle();
        EXPECT_EQ(narrow.info()->layoutMode(), ConnectionInfo::Layout::dotOnly);
        saveScreenshot(narrow, QStringLiteral("terminal-header-dot"));
        Q_UNUSED(screen);
    }
    {
        // This dial stays pending, which holds the page on its connecting banner while the picture
        // is taken.
        mirun::testing::WaitingDialer waiting;
        ScreenFixture fixture(waiting);
        fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example"),
                                  QStringLiteral("Staging")));
        fixture.open();
        saveScreenshot(*fixture.window, QStringLiteral("terminal-banner-connecting"));
    }
    {
        mirun::testing::FailingDialer changed = mirun::testing::changedKeyDialer();
        ScreenFixture fixture(changed);
        fixture.book.add(makeHost(QStringLiteral("web"), QStringLiteral("web.example"),
                                  QStringLiteral("Production")));
        fixture.book.add(makeHost(QString(), QStringLiteral("db.example")));
        // The tab added last is the active one, so the first has to be selected again. The second
        // is there to show an unlabelled host in the strip.
        fixture.book.select(fixture.book.tabs()[0]);
        TerminalScreen* screen = fixture.open();
        EXPECT_TRUE(screen->banner()->showsHostKeyPanel());
        saveScreenshot(*fixture.window, QStringLiteral("terminal-banner-host-key-changed"));
    }
    {
        // No tab is added; the dialer is here because the fixture needs one.
        UnreachableDialer unreachable;
        ScreenFixture fixture(unreachable);
        fixture.open();
        saveScreenshot(*fixture.window, QStringLiteral("terminal-screen-empty"));
    }
}

} // namespace
} // namespace mirun::ui
