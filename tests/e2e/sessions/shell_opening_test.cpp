/*
 * Calls openShell directly on a logged-in connection, without a session book, and checks the shell
 * that results: its terminal type and size, its start folder, and whether tmux made or joined a
 * session. connectTo supplies the connection, open fixes the terminal size, and runInShell sends a
 * command and returns what the shell printed. Closing a channel does not end a tmux session, so
 * the tests that create one also kill it over the same connection. Bad arguments must be refused
 * before the server sees a channel request.
 */
#include "core/sessions/shell_commands.h"
#include "core/sessions/shell_opening.h"
#include "core/ssh/connection_failures.h"
#include "core/ssh/ssh_channel.h"
#include "core/ssh/ssh_connection.h"
#include "support/await.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "support/sshd/sshd_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::SshdServer;

namespace {

// An authenticated connection to the fixture as its password account.
std::unique_ptr<SshConnection> connectTo(const SshdServer& server)
{
    auto connection = std::make_unique<SshConnection>(
        SshTarget{SshdServer::host(), server.port(), SshdServer::passwordUser(), 0});
    // The order matters: the socket carries the negotiation, and the password may be sent only
    // once that has set up encryption.
    mirun::testing::await(connection->openSocket());
    mirun::testing::await(connection->negotiate());
    const AuthOutcome outcome = mirun::testing::await(
        connection->authenticateWithPassword(SshdServer::password(SshdServer::passwordUser())));
    // A refused password comes back as an outcome, not an exception. Throwing here stops the test
    // at once, before it tries to open shells without a login.
    if (outcome.kind != AuthOutcome::Kind::success)
        throw std::runtime_error("the fixture refused the password");
    return connection;
}

// Types a command into the shell and collects its output until the marker it prints. The marker
// is new for every command: a reattached tmux redraws the screen, old markers included.
QString runInShell(SshChannel& shell, const QString& command)
{
    static int commands = 0;
    const QString marker = QStringLiteral("END-OF-COMMAND-%1").arg(++commands);
    QByteArray seen;
    // Connected before the command is written, so no early output is missed.
    auto subscription = QObject::connect(&shell, &SshChannel::output,
                                         [&seen](const QByteArray& bytes) { seen += bytes; });
    // The quotes keep the typed line itself from showing the marker.
    shell.write(
        (command + QStringLiteral("; echo END-OF-\"\"COMMAND-%1\n").arg(commands)).toUtf8());
    (void)QTest::qWaitFor([&] { return seen.contains(marker.toUtf8()) || shell.isDone(); }, 60000);
    // The lambda holds a reference to the local buffer, and the channel lives on after this
    // function, so the connection has to be cut before returning.
    QObject::disconnect(subscription);
    // Decoded in one go, so a character split between two chunks stays whole. The text includes
    // the prompt and the echoed command, and after a timeout or an ended shell it is whatever had
    // arrived.
    return QString::fromUtf8(seen);
}

// Fixes the size at 100 columns and 30 rows for every test here.
RemoteShell open(SshConnection& client, std::optional<QString> directory, const QString& tmuxName,
                 bool tmux)
{
    return mirun::testing::await(openShell(client, 100, std::move(directory), 30, tmuxName, tmux));
}

// A folder every account of the fixture may enter, with a name that needs quoting.
struct SharedFolder {
    // Removes the folder when the object is destroyed, so it must stay alive as long as a shell is
    // using it.
    QTemporaryDir parent;
    QString path;

    SharedFolder()
    {
        // Each piece would break a missing layer of quoting: the apostrophe and double quotes end
        // strings, $HOME and the backticks expand in the shell, and #(y) is tmux's syntax for
        // running a command.
        path = parent.filePath(QStringLiteral("it's a \"dir\" $HOME `x` #(y)"));
        QDir().mkpath(path);
        const auto open = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                          QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup | QFile::ExeGroup;
        // A temporary directory is private to its owner. The parent needs opening too, because
        // entering a folder takes execute permission on the folders above it.
        QFile::setPermissions(parent.path(), open);
        QFile::setPermissions(path, open);
    }
};

int channelOpenings(const SshdServer& server)
{
    return int(server.log().count(QStringLiteral("server_input_channel_open")));
}

// tmux sessions outlive connections: each test ends the ones it made.
void killTmux(SshConnection& client, const QString& session)
{
    mirun::testing::await(
        client.run(QStringLiteral("tmux kill-session -t =%1").arg(session).toUtf8()));
}

} // namespace

TEST(OpenShell, PlainShellRunsOnAnXterm256ColorTerminalOfTheGivenSize)
{
    SshdServer server;
    auto client = connectTo(server);

    // The tmux name plays no part when tmux is off.
    RemoteShell shell = open(*client, std::nullopt, QStringLiteral("unused"), false);
    const QString output =
        runInShell(*shell.session, QStringLiteral("echo \"T=$TERM\"; stty size"));

    EXPECT_EQ(shell.kind, ShellKind::fresh);
    EXPECT_TRUE(output.contains(QStringLiteral("T=xterm-256color"))) << output.toStdString();
    // stty prints rows before columns, so 100 columns by 30 rows reads as 30 100.
    EXPECT_TRUE(output.contains(QStringLiteral("30 100"))) << output.toStdString();
}

TEST(OpenShell, StartsInAFolderWhoseNameHoldsSpacesQuotesAndShellSyntax)
{
    MIRUN_SKIP_ON_WINDOWS("the folder is made on this machine and the test server cannot enter a "
                          "Windows folder");
    SshdServer server;
    SharedFolder folder;
    auto client = connectTo(server);
    // Using the server's port keeps the session names of two servers running at once apart.
    const QString tmuxName = QStringLiteral("e2e%1").arg(server.port());

    RemoteShell plain = open(*client, folder.path, QStringLiteral("unused"), false);
    const QString plainOutput = runInShell(*plain.session, QStringLiteral("pwd"));
    RemoteShell tmux = open(*client, folder.path, tmuxName, true);
    const QString tmuxOutput = runInShell(*tmux.session, QStringLiteral("pwd"));
    // The shell is closed before its session is killed, so the kind and output checked below were
    // collected from a running shell.
    tmux.session->close();
    killTmux(*client, tmuxSessionName(tmuxName));

    EXPECT_TRUE(plainOutput.contains(folder.path)) << plainOutput.toStdString();
    EXPECT_EQ(tmux.kind, ShellKind::newTmux);
    EXPECT_TRUE(tmuxOutput.contains(folder.path)) << tmuxOutput.toStdString();
}

TEST(OpenShell, TmuxSessionIsCreatedThenJoinedAgainThenCreatedAfterItWasLost)
{
    SshdServer server;
    auto client = connectTo(server);
    const QString tmuxName = QStringLiteral("e2e%1").arg(server.port());
    const QString session = tmuxSessionName(tmuxName);

    RemoteShell first = open(*client, std::nullopt, tmuxName, true);
    // The variable lives only in this shell process, so finding it later proves that the process
    // survived the closed channel.
    runInShell(*first.session, QStringLiteral("export MARK=kept-in-tmux"));
    first.session->close();
    RemoteShell second = open(*client, std::nullopt, tmuxName, true);
    const QString joined = runInShell(*second.session, QStringLiteral("echo \"M=$MARK\""));
    second.session->close();
    killTmux(*client, session);
    RemoteShell third = open(*client, std::nullopt, tmuxName, true);
    // The dot marks the end of the value: an unset variable prints M=., while a surviving one
    // would print M=kept-in-tmux. with the value in between.
    const QString fresh = runInShell(*third.session, QStringLiteral("echo \"M=$MARK.\""));
    third.session->close();
    killTmux(*client, session);

    EXPECT_EQ(first.kind, ShellKind::newTmux);
    EXPECT_EQ(second.kind, ShellKind::attachedTmux);
    EXPECT_TRUE(joined.contains(QStringLiteral("M=kept-in-tmux"))) << joined.toStdString();
    EXPECT_EQ(third.kind, ShellKind::newTmux);
    EXPECT_TRUE(fresh.contains(QStringLiteral("M=."))) << fresh.toStdString();
}

TEST(OpenShell, BadDirectoryOrTmuxNameFailsBeforeAnyChannelOpens)
{
    SshdServer server;
    auto client = connectTo(server);
    struct Case {
        const char* what;
        std::optional<QString> directory;
        QString tmuxName;
        bool tmux;
        QString message;
    };
    // The line break cases cover both \n and \r, with and without tmux. The last case leaves the
    // folder out, so only the session name can be at fault.
    const Case cases[] = {
        {"relative", QStringLiteral("tmp"), QStringLiteral("ok"), false, badStartDirectoryText},
        {"line break", QStringLiteral("/tmp\nrm -rf ~"), QStringLiteral("ok"), false,
         badStartDirectoryText},
        {"line break with tmux", QStringLiteral("/tmp/a\rb"), QStringLiteral("ok"), true,
         badStartDirectoryText},
        {"tmux name", std::nullopt, QStringLiteral("x;touch /tmp/y"), true, badTmuxNameText},
    };
    // Counted after login on the one connection that all cases share.
    const int before = channelOpenings(server);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            open(*client, c.directory, c.tmuxName, c.tmux);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "opened";
        } catch (const ShellFormatError& failure) {
            EXPECT_EQ(failure.message(), c.message);
        }
    }

    // One comparison covers every case, since a channel opened by any of them would raise the
    // count.
    EXPECT_EQ(channelOpenings(server), before);
}
