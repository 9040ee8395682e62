#include "core/ssh/connection_failures.h"
#include "core/ssh/keepalive.h"
#include "core/ssh/ssh_channel.h"
#include "core/ssh/ssh_connection.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/sshd/sshd_server.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::SshdServer;
using mirun::testing::await;

namespace {

std::unique_ptr<SshConnection> loggedIn(const SshdServer& server, int keepaliveSeconds)
{
    auto connection = std::make_unique<SshConnection>(
        SshTarget{SshdServer::host(), server.port(), SshdServer::passwordUser(), keepaliveSeconds});
    await(connection->openSocket());
    await(connection->negotiate());
    const AuthOutcome outcome = await(
        connection->authenticateWithPassword(SshdServer::password(SshdServer::passwordUser())));
    if (outcome.kind != AuthOutcome::Kind::success)
        throw AuthenticationFailed(QStringLiteral("password refused"));
    return connection;
}

// Runs the event loop until the condition holds or a generous limit passes.
bool waitFor(const std::function<bool()>& condition, int limitMs = 60000)
{
    QDeadlineTimer deadline(limitMs);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

template <typename T> bool failsWith(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const T&) {
        return true;
    } catch (...) {
        return false;
    }
}

// A shell that has answered once; everything it prints is appended to `seen`. Null when it
// never answered.
std::unique_ptr<SshChannel> answeringShell(SshConnection& connection, QByteArray& seen)
{
    std::unique_ptr<SshChannel> shell = await(connection.openTerminal(PtySize{80, 24}));
    QObject::connect(shell.get(), &SshChannel::output,
                     [&seen](const QByteArray& bytes) { seen += bytes; });
    shell->write("echo ready-$((40+2))\n");
    if (!waitFor([&] { return seen.contains("ready-42"); }))
        return nullptr;
    return shell;
}

} // namespace

// A frozen server keeps its socket open and sends nothing: the connection must still end, as a
// time-out, once a few keepalive intervals pass without a word.
TEST(SshConnection, FrozenServerEndsTheConnectionAsATimeOut)
{
    SshdServer server;
    auto connection = loggedIn(server, 1);
    QByteArray seen;
    std::unique_ptr<SshChannel> shell = answeringShell(*connection, seen);
    ASSERT_TRUE(shell);

    server.freeze();
    const bool ended = waitFor([&] { return shell->isDone() && connection->isClosed(); });
    server.thaw();

    ASSERT_TRUE(ended);
    ASSERT_TRUE(shell->failure());
    EXPECT_TRUE(failsWith<ConnectionTimedOut>(shell->failure()));
}

// An idle session hears nothing but the keepalive replies, and those are often read inside the
// library's own calls, where no read notification fires: they must still count, for many more
// intervals than the silence tolerated.
TEST(SshConnection, IdleSessionOutlivesManyKeepaliveIntervals)
{
    SshdServer server;
    auto connection = loggedIn(server, 1);
    QByteArray seen;
    std::unique_ptr<SshChannel> shell = answeringShell(*connection, seen);
    ASSERT_TRUE(shell);

    // Twice the intervals after which a silent server counts as lost.
    QDeadlineTimer idle(2 * (Keepalive::kMaxSilentIntervals + 1) * 1000);
    waitFor([&] { return shell->isDone() || idle.hasExpired(); });

    EXPECT_FALSE(shell->isDone());
    EXPECT_FALSE(connection->isClosed());
    shell->write("echo still-$((40+2))\n");
    EXPECT_TRUE(waitFor([&] { return seen.contains("still-42"); }));
}

// A shell that exits is no failure, and a connection that stays busy is not silent.
TEST(SshConnection, BusyOrEndingShellIsNotTakenForAHungLink)
{
    SshdServer server;
    auto connection = loggedIn(server, 1);
    std::unique_ptr<SshChannel> shell = await(connection->openTerminal(
        PtySize{80, 24}, "for i in 1 2 3 4 5 6; do sleep 1; echo tick$i; done"));
    QByteArray seen;
    QObject::connect(shell.get(), &SshChannel::output,
                     [&seen](const QByteArray& bytes) { seen += bytes; });

    ASSERT_TRUE(waitFor([&] { return shell->isDone(); }));

    EXPECT_TRUE(seen.contains("tick6"));
    EXPECT_FALSE(shell->failure());
    EXPECT_EQ(shell->exitStatus(), 0);
    EXPECT_FALSE(connection->isClosed());
}

// Reading pauses after every batch while the listener is slow; every pause must be followed by a
// wake-up, even with no keepalive to rescue a lost one.
TEST(SshConnection, TinyOutputQueueWithASlowListenerLosesNoWakeUp)
{
    SshdServer server;
    auto connection = loggedIn(server, 0);
    connection->setOutputQueueLimit(1);
    std::unique_ptr<SshChannel> channel =
        await(connection->openTerminal(PtySize{80, 24}, "stty raw -echo; seq 1 400000"));
    qint64 received = 0;
    QByteArray tail;
    QObject::connect(channel.get(), &SshChannel::output, [&](const QByteArray& bytes) {
        // Slow on purpose: the I/O thread runs ahead and meets a full queue again and again.
        QByteArray digest = bytes;
        for (int i = 0; i < 20; ++i)
            digest = QCryptographicHash::hash(digest + bytes, QCryptographicHash::Sha256);
        received += bytes.size();
        tail = (tail + bytes).right(16);
    });

    ASSERT_TRUE(waitFor([&] { return channel->isDone(); }, 120000)) << received;

    qint64 expected = 0;
    for (int i = 1; i <= 400000; ++i)
        expected += QByteArray::number(i).size() + 1;
    EXPECT_EQ(received, expected);
    EXPECT_TRUE(tail.endsWith("\n400000\n"));
}

// After a flood the server's close can be taken in by the write flush with nothing left on the
// socket to wake the loop; every flood must still end, with its exit status, and without a
// keepalive to rescue it.
TEST(SshConnection, EveryFloodOfOutputEnds)
{
    SshdServer server;
    auto connection = loggedIn(server, 0);

    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        std::unique_ptr<SshChannel> channel = await(connection->openTerminal(
            PtySize{80, 24}, "stty raw -echo; head -c 16000000 /dev/zero | tr '\\0' x; exit 5"));
        qint64 received = 0;
        QObject::connect(channel.get(), &SshChannel::output,
                         [&received](const QByteArray& bytes) { received += bytes.size(); });

        ASSERT_TRUE(waitFor([&] { return channel->isDone(); })) << received;
        EXPECT_EQ(received, 16000000);
        EXPECT_EQ(channel->exitStatus(), 5);
        EXPECT_FALSE(channel->failure());
    }
}

// A command whose connection goes away has no known end: it fails rather than reporting a
// result without a status.
TEST(SshConnection, CommandOnALostConnectionFails)
{
    SshdServer server;
    auto connection = loggedIn(server, 0);
    QCoro::Task<ExecResult> running = connection->run("sleep 30");
    ASSERT_TRUE(waitFor(
        [&] { return server.log().contains(QStringLiteral("Starting session: command")); }));

    server.dropConnections();

    EXPECT_THROW(await(std::move(running)), Failure);
}
