/*
 * Drives a SessionBook against a real SSH server and checks what each tab ends up with: its
 * status, shell kind, error and screen, and the diagnostics reported on the way. Adding a host
 * starts a connection through a PasswordDialer, and the tests then break, end, close or repeat it.
 * Most share a Fixture; those needing another server setup or keepalive build the same parts
 * themselves. Input goes through typeAndWait, which needs a tab that is online or about to be.
 * Freezing the server holds an attempt in flight until it is thawed.
 */
#include "core/sessions/session_book.h"
#include "core/sessions/shell_commands.h"
#include "core/ssh/connection_failures.h"
#include "core/ssh/ssh_channel.h"
#include "core/ssh/ssh_connection.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/sessions/session_waits.h"
#include "support/sessions/test_dialers.h"
#include "support/sshd/sshd_server.h"

#include <QCoreApplication>

#include <functional>
#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::PasswordDialer;
using mirun::test::SshdServer;
using mirun::testing::sessionText;
using mirun::testing::waitUntil;

namespace {

// The dialer is built from the server and the book from the dialer, and the book's callback
// appends to log. All three are declared above the book, so they outlive it.
struct Fixture {
    SshdServer server;
    PasswordDialer dialer{server};
    QStringList log;
    SessionBook book{dialer, [this](Diagnostic kind) { log.append(diagnosticName(kind)); },
                     [] { return 20; }};

    Host host(bool tmux = false) const
    {
        Host host{QStringLiteral("00000000000000aa"),
                  Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
        host.label = QStringLiteral("test server");
        host.tmux = tmux;
        return host;
    }
};

// The condition never holds, so this lasts the full time while pending connection work goes on. It
// is for proving that nothing happens; where an event is expected, wait for that event.
void spin(int ms)
{
    waitUntil([] { return false; }, ms);
}

// Types a command into the tab's terminal at a prompt and waits until the marker it prints is on
// screen.
bool typeAndWait(SessionTab& tab, const QString& command, const QString& marker)
{
    // Typed before bash's line editor reads (it switches bracketed paste on then), a line can be
    // lost while bash sets up its terminal.
    if (!waitUntil([&] {
            return sessionText(tab).contains(QLatin1Char('$')) &&
                   tab.terminal().terminal().bracketedPaste();
        }))
        return false;
    tab.terminal().textInput(command);
    tab.terminal().keyInput(TerminalKey::enter, false, false, false);
    // The screen also shows the typed line, so a command must not contain its own marker. Typed as
    // echo old-""shell, the line does not match old-shell, but its output does, because the shell
    // drops the empty quotes.
    return waitUntil([&] { return sessionText(tab).contains(marker); });
}

// Counts over the server's whole log, so compare it with a count taken earlier instead of with a
// fixed number.
int channelOpenings(const SshdServer& server)
{
    return int(server.log().count(QStringLiteral("server_input_channel_open")));
}

void killTmux(const SshdServer& server, const Host& host, const QString& session)
{
    // Uses a connection of its own, so the session is ended from outside and the tab's client has
    // no part in it.
    PasswordDialer dialer(server);
    auto attempt = std::make_shared<ConnectAttempt>();
    auto client = mirun::testing::await(dialer.dial(host, attempt));
    // The equals sign makes tmux match the exact session name; without it a prefix could match
    // another session.
    mirun::testing::await(
        client->run(QStringLiteral("tmux kill-session -t =%1").arg(session).toUtf8()));
}

} // namespace

TEST(SessionBook, ShellOutputReachesTheTabsTerminalAndTypingReachesTheShell)
{
    Fixture f;

    // The tab comes back at once, still connecting, so the status has to be awaited.
    SessionTab* tab = f.book.add(f.host());
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::online; }));
    // The check mark takes several bytes in UTF-8, so it also shows that text survives the way to
    // the shell and back.
    const bool answered =
        typeAndWait(*tab, QStringLiteral("echo \"sum=$((40+2)) ✓\""), QStringLiteral("sum=42 ✓"));

    EXPECT_TRUE(answered) << sessionText(*tab).toStdString();
    EXPECT_EQ(f.book.active(), tab);
    EXPECT_EQ(tab->shell(), ShellKind::fresh);
    EXPECT_EQ(f.log,
              (QStringList{QStringLiteral("connectionStarted"), QStringLiteral("connected")}));
}

// Typing exit is an orderly end: the tab keeps no error, gives up its client and reports
// connectionClosed, not connectionFailed.
TEST(SessionBook, ShellThatEndsLeavesTheTabOfflineWithoutAnError)
{
    Fixture f;
    SessionTab* tab = f.book.add(f.host());
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::online; }));

    tab->terminal().textInput(QStringLiteral("exit"));
    tab->terminal().keyInput(TerminalKey::enter, false, false, false);

    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
    EXPECT_FALSE(tab->error());
    EXPECT_EQ(connectionBannerText(tab->error()), QStringLiteral("Shell disconnected"));
    EXPECT_EQ(tab->client(), nullptr);
    EXPECT_EQ(f.log.last(), QStringLiteral("connectionClosed"));
}

// A shell that goes with its connection did not log out: the tab keeps why, and the banner says
// so instead of "Shell disconnected".
TEST(SessionBook, LostOrHungConnectionLeavesTheTabOfflineWithItsFailure)
{
    struct Case {
        const char* name;
        int keepaliveSeconds;
        std::function<void(SshdServer&)> breakLink;
    };
    const Case cases[] = {
        {"server killed", 0, [](SshdServer& server) { server.dropConnections(); }},
        // Nothing arrives and nothing is refused: only the unanswered keepalives tell.
        {"server frozen", 1, [](SshdServer& server) { server.freeze(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew for each case, because the case before has broken its server's connections or
        // frozen it.
        SshdServer server;
        PasswordDialer dialer(server, c.keepaliveSeconds);
        QStringList log;
        SessionBook book(
            dialer, [&log](Diagnostic kind) { log.append(diagnosticName(kind)); },
            [] { return 20; });
        Host host{QStringLiteral("00000000000000aa"),
                  Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
        SessionTab* tab = book.add(host);
        ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::online; }));

        c.breakLink(server);

        ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
        // Runs for both cases, though only the second froze the server. The tab is already
        // offline, so thawing cannot rescue the connection under test.
        server.thaw();
        ASSERT_TRUE(tab->error());
        EXPECT_EQ(connectionBannerText(tab->error()),
                  QStringLiteral("Server unreachable. Check the address, port and network."));
        EXPECT_EQ(log.last(), QStringLiteral("connectionFailed"));
    }
}

TEST(SessionBook, TmuxIsNewThenReattachedAfterADropThenNewAfterTheServerLostIt)
{
    Fixture f;
    SessionTab* tab = f.book.add(f.host(true));
    // The name comes from the tab's id, so reconnecting the same tab looks for the same tmux
    // session.
    const QString session = tmuxSessionName(tab->id());
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::online; }));
    const std::optional<ShellKind> first = tab->shell();
    ASSERT_TRUE(typeAndWait(*tab, QStringLiteral("export MARK=kept; echo first-\"\"done"),
                            QStringLiteral("first-done")));

    tab->client()->close(); // the network drops
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
    mirun::testing::await(f.book.connect(tab));
    // Each connection sets the tab's shell kind again, so it is copied out before the next step
    // replaces it.
    const std::optional<ShellKind> second = tab->shell();
    // Prints mark=kept- only if the variable exported before the drop is still set, which proves
    // the same shell was joined and not just a session of the same name.
    const bool kept =
        typeAndWait(*tab, QStringLiteral("echo \"mark=$MARK-\"\"\""), QStringLiteral("mark=kept-"));
    killTmux(f.server, f.host(), session); // the server rebooted
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
    mirun::testing::await(f.book.connect(tab));
    const std::optional<ShellKind> third = tab->shell();
    // Cleans up: the session would otherwise outlive the connection and the test.
    killTmux(f.server, f.host(), session);

    EXPECT_EQ(first, ShellKind::newTmux);
    EXPECT_EQ(second, ShellKind::attachedTmux);
    EXPECT_TRUE(kept) << sessionText(*tab).toStdString();
    EXPECT_EQ(third, ShellKind::newTmux);
    EXPECT_FALSE(tab->error());
}

TEST(SessionBook, BadStartFolderFailsAfterLoginBeforeAnyChannelOpens)
{
    Fixture f;
    // Taken before the host is added, so any channel opened for the tab would show as a
    // difference.
    const int before = channelOpenings(f.server);

    SessionTab* tab = f.book.add(f.host(), QStringLiteral("relative/folder"));
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));

    EXPECT_EQ(connectionBannerText(tab->error()),
              QStringLiteral("Connection ended. Check the server and reconnect."));
    EXPECT_EQ(channelOpenings(f.server), before);
    // The dial went through once, so the folder is refused only after login, when the shell is
    // about to be opened.
    EXPECT_EQ(f.dialer.dials, 1);
    EXPECT_EQ(tab->client(), nullptr);
    EXPECT_EQ(f.log, (QStringList{QStringLiteral("connectionStarted"),
                                  QStringLiteral("connectionFailed")}));
}

// Closing during an attempt must be silent: one connectionStarted and then neither a failure nor a
// closure.
TEST(SessionBook, ClosingAConnectingTabLeavesNoTrace)
{
    Fixture f;
    // Frozen before the host is added, so the attempt cannot finish before the tab is closed.
    f.server.freeze();

    SessionTab* tab = f.book.add(f.host());
    spin(300);
    f.book.close(tab);
    f.server.thaw();
    // Gives an attempt that was not really dropped time to carry on with the thawed server, where
    // it would show up as a login request or a log entry.
    spin(1500);

    EXPECT_TRUE(f.book.tabs().isEmpty());
    EXPECT_EQ(f.book.active(), nullptr);
    EXPECT_EQ(f.log, QStringList{QStringLiteral("connectionStarted")});
    EXPECT_EQ(f.server.authenticationRequests(), 0);
}

TEST(SessionBook, ReconnectingWhileConnectingDropsTheStaleAttempt)
{
    Fixture f;
    f.server.freeze();
    SessionTab* tab = f.book.add(f.host());
    spin(200);
    const int staleGeneration = tab->generation();

    // A QCoro task starts running when it is called, so this attempt replaces the first while the
    // server is still frozen. The thaw has to come before the await, or nothing would answer.
    QCoro::Task<> reconnect = f.book.connect(tab);
    f.server.thaw();
    mirun::testing::await(std::move(reconnect));

    EXPECT_GT(tab->generation(), staleGeneration);
    EXPECT_EQ(tab->status(), SessionStatus::online);
    EXPECT_FALSE(tab->error());
    EXPECT_FALSE(f.log.contains(QStringLiteral("connectionFailed")));
    // Both attempts could reach the thawed server, but only the newer one may report success.
    EXPECT_EQ(f.log.count(QStringLiteral("connected")), 1);
}

TEST(SessionBook, ReconnectClearsTheLocalScreenButTheFirstConnectionDoesNot)
{
    Fixture f;
    SessionTab* tab = f.book.add(f.host());
    // Written while the tab is still connecting, to stand for text that was on screen before the
    // shell's first output.
    tab->terminal().write("local-before-connect");
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::online; }));
    // Read now because the reconnect below clears the screen.
    const bool keptFirst = sessionText(*tab).contains(QStringLiteral("local-before-connect"));
    ASSERT_TRUE(
        typeAndWait(*tab, QStringLiteral("echo old-\"\"shell"), QStringLiteral("old-shell")))
        << sessionText(*tab).toStdString()
        << "\nbracketed paste: " << tab->terminal().terminal().bracketedPaste();

    mirun::testing::await(f.book.connect(tab));

    EXPECT_TRUE(keptFirst);
    EXPECT_FALSE(sessionText(*tab).contains(QStringLiteral("old-shell")));
    EXPECT_EQ(tab->status(), SessionStatus::online);
}

TEST(SessionBook, TmuxThatCannotRunLeavesTheTabOfflineWithTheTmuxMessage)
{
    // The server finds no tmux on its search path, so tmux neither starts nor finds a session.
    SshdServer server(QStringLiteral("SetEnv PATH=/nonexistent\n"));
    PasswordDialer dialer(server);
    SessionBook book(
        dialer, [](Diagnostic) {}, [] { return 20; });
    Host host{QStringLiteral("00000000000000ab"),
              Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
    host.tmux = true;

    SessionTab* tab = book.add(host);
    ASSERT_TRUE(waitUntil([tab] { return tab->status() != SessionStatus::connecting; }));

    EXPECT_EQ(tab->status(), SessionStatus::offline);
    EXPECT_EQ(connectionBannerText(tab->error()),
              connectionBannerText(std::make_exception_ptr(TmuxUnavailable())));
    // No shell was opened, so the tab must not claim a kind.
    EXPECT_FALSE(tab->shell().has_value());
}
