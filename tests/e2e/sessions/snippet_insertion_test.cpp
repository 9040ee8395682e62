// Typing a snippet into a live session (OpenSSH on 127.0.0.1, the password account): the bytes
// that leave for the shell are the rendered command as a paste, bracketed only while the shell
// asked for it and never followed by Enter; a session that disconnected or reconnected since the
// snippet was picked, or one that is not online, gets nothing.

#include "core/models/snippet.h"
#include "core/sessions/session_book.h"
#include "core/snippets/snippet_insertion.h"
#include "core/snippets/snippet_template.h"
#include "support/await.h"
#include "support/expect_failure.h"
#include "support/qt_printers.h"
#include "support/sessions/session_waits.h"
#include "support/sessions/test_dialers.h"
#include "support/sshd/sshd_server.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::PasswordDialer;
using mirun::test::SshdServer;
using mirun::testing::failsWith;
using mirun::testing::sessionText;
using mirun::testing::waitUntil;

namespace {

// The members are built before the constructor body runs, even though they are written below it,
// so the body can already use the book. GoogleTest's fatal assertions cannot be used in a
// constructor, so the result is kept in ready and each test must assert it first.
struct LiveShell {
    LiveShell()
    {
        Host host{QStringLiteral("00000000000000d1"),
                  Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
        tab = book.add(host);
        // Online alone is not enough: the first test expects bracketed bytes, so the shell must
        // already have switched that mode on.
        ready = waitUntil([this] {
            return tab->status() == SessionStatus::online &&
                   sessionText(*tab).contains(QLatin1Char('$')) &&
                   tab->terminal().terminal().bracketedPaste();
        });
    }

    // From now on the tab's input is collected here instead of reaching the shell.
    void captureInput()
    {
        tab->terminal().onOutput([this](const QByteArray& data) { sent += data; });
    }

    SshdServer server;
    PasswordDialer dialer{server};
    SessionBook book{dialer, [](Diagnostic) {}, [] { return 20; }};
    // Points to the tab that the book returned; nothing here deletes it.
    SessionTab* tab = nullptr;
    bool ready = false;
    QByteArray sent;
};

// One template with one parameter serves several tests. Filled from myDocs it becomes cd 'My
// Docs', quoted because of the space.
const Snippet changeFolder{.id = QStringLiteral("00000000000000e1"),
                           .name = QStringLiteral("Go"),
                           .command = QStringLiteral("cd {{dir}}")};
const QHash<QString, QString> myDocs{{QStringLiteral("dir"), QStringLiteral("My Docs")}};

} // namespace

TEST(SnippetInsertion, SendsTheRenderedCommandAsAPasteBracketedOnlyWhenTheShellAskedAndWithoutEnter)
{
    LiveShell shell;
    ASSERT_TRUE(shell.ready);
    const SnippetInsertion insertion(shell.tab);
    shell.captureInput();

    insertion.insert(changeFolder, myDocs);
    // Lets anything still queued arrive, so extra bytes such as an Enter would show in the
    // comparison.
    QCoreApplication::processEvents();

    // ESC[200~ and ESC[201~ are the terminal's paste brackets. An exact match also rules out a
    // trailing carriage return.
    EXPECT_EQ(shell.sent, QByteArray("\x1b[200~cd 'My Docs'\x1b[201~"));

    // The shell switches bracketed paste off.
    shell.tab->terminal().write("\x1b[?2004l");
    // Emptied so that the second comparison sees only the second insertion.
    shell.sent.clear();

    insertion.insert(
        Snippet{.id = changeFolder.id, .name = changeFolder.name, .command = QStringLiteral("ls")},
        {});
    QCoreApplication::processEvents();

    EXPECT_EQ(shell.sent, QByteArray("ls"));
}

TEST(SnippetInsertion, ASessionThatDisconnectedOrReconnectedSincePickingGetsNothing)
{
    LiveShell shell;
    ASSERT_TRUE(shell.ready);
    // Picked while online. The same object is used again after the disconnect and after the
    // reconnect, and must refuse both times.
    const SnippetInsertion beforeDisconnect(shell.tab);

    // Torn down: the generation moves on even before the status does.
    shell.tab->disconnect();
    shell.captureInput();
    EXPECT_FALSE(beforeDisconnect.current());
    EXPECT_TRUE(failsWith<ShellDisconnected>([&] { beforeDisconnect.insert(changeFolder, myDocs); },
                                             QStringLiteral("This shell has disconnected.")));

    // The tab is online again here, so its status alone would let the old pick through; the
    // changed generation is what stops it.
    mirun::testing::await(shell.book.connect(shell.tab));
    ASSERT_EQ(shell.tab->status(), SessionStatus::online);
    shell.captureInput();
    EXPECT_TRUE(failsWith<ShellDisconnected>([&] { beforeDisconnect.insert(changeFolder, myDocs); },
                                             QStringLiteral("This shell has disconnected.")));
    // The buffer was not cleared between the two refusals, so this covers both.
    EXPECT_TRUE(shell.sent.isEmpty());

    // Picked again in the new shell, it goes in.
    const SnippetInsertion afterReconnect(shell.tab);
    afterReconnect.insert(changeFolder, myDocs);
    // Looks for the command inside the bytes because the wait was only for online: the new shell
    // may or may not have asked for bracketed paste yet.
    EXPECT_TRUE(shell.sent.contains("cd 'My Docs'"));
}

TEST(SnippetInsertion, NothingIsSentWhenTheSnippetDoesNotRender)
{
    LiveShell shell;
    ASSERT_TRUE(shell.ready);
    const SnippetInsertion insertion(shell.tab);
    shell.captureInput();

    EXPECT_TRUE(failsWith<SnippetFormatError>(
        [&] {
            // The value holds a line break, which would put a second line into the shell.
            insertion.insert(changeFolder, {{QStringLiteral("dir"), QStringLiteral("a\nb")}});
        },
        QStringLiteral("Enter a single-line value for every parameter.")));
    // A parameter with no value gets the same message as one with a bad value.
    EXPECT_TRUE(failsWith<SnippetFormatError>(
        [&] { insertion.insert(changeFolder, {}); },
        QStringLiteral("Enter a single-line value for every parameter.")));
    EXPECT_TRUE(failsWith<SnippetFormatError>(
        [&] {
            // Here the fault is in the command itself, a tab character, so the message differs.
            insertion.insert(Snippet{.id = changeFolder.id,
                                     .name = changeFolder.name,
                                     .command = QStringLiteral("ls\tx")},
                             {});
        },
        QStringLiteral("A snippet must be one editable command line.")));
    // Without this, a send that was only queued would go unnoticed.
    QCoreApplication::processEvents();

    EXPECT_TRUE(shell.sent.isEmpty());
}

TEST(SnippetInsertion, OnlyAnOnlineSessionCanBePicked)
{
    mirun::test::UnreachableDialer unreachable;
    SessionBook book{unreachable, [](Diagnostic) {}, [] { return 20; }};
    SessionTab* tab = book.add(Host{QStringLiteral("00000000000000d2"),
                                    Endpoint::parse(QStringLiteral("me@127.0.0.1:1"))});

    // Tried first while the tab is still connecting, then once it is offline, then with no tab at
    // all. The braces matter: with parentheses the statement would declare a new variable called
    // tab instead of constructing from the existing one.
    EXPECT_TRUE(failsWith<NoConnectedSession>(
        [&] { SnippetInsertion{tab}; },
        QStringLiteral("Open a connected session to insert this snippet.")));
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
    EXPECT_TRUE(failsWith<NoConnectedSession>(
        [&] { SnippetInsertion{tab}; },
        QStringLiteral("Open a connected session to insert this snippet.")));
    EXPECT_TRUE(failsWith<NoConnectedSession>(
        [&] { SnippetInsertion{nullptr}; },
        QStringLiteral("Open a connected session to insert this snippet.")));
}
