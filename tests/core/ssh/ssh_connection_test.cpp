#include "core/ssh/connection_failures.h"
#include "core/ssh/identity.h"
#include "core/ssh/ssh_connection.h"
#include "core/ssh/ssh_worker_link.h"
#include "support/await.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "support/sleep.h"
#include "support/sshd/sshd_server.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::SshdServer;
using mirun::testing::await;

namespace {

SshTarget targetOf(const SshdServer& server, const QString& user, int keepalive = 0)
{
    return SshTarget{SshdServer::host(), server.port(), user, keepalive};
}

QCoro::Task<> authenticatedWithPassword(SshConnection& connection)
{
    co_await connection.openSocket();
    co_await connection.negotiate();
    const AuthOutcome outcome = co_await connection.authenticateWithPassword(
        SshdServer::password(SshdServer::passwordUser()));
    if (outcome.kind != AuthOutcome::Kind::success)
        throw AuthenticationFailed(QStringLiteral("password refused"));
}

// Reads the channel's output until it contains `text`.
QCoro::Task<QByteArray> outputUntil(SshChannel& channel, QByteArray text, int timeoutMs = 10000)
{
    QByteArray seen;
    QDeadlineTimer deadline(timeoutMs);
    auto connection = QObject::connect(&channel, &SshChannel::output,
                                       [&seen](const QByteArray& bytes) { seen += bytes; });
    while (!seen.contains(text) && !deadline.hasExpired() && !channel.isDone())
        co_await mirun::testing::sleepFor(std::chrono::milliseconds(10));
    QObject::disconnect(connection);
    co_return seen;
}

void waitUntilDone(const SshChannel& channel, int timeoutMs)
{
    (void)QTest::qWaitFor([&channel] { return channel.isDone(); }, timeoutMs);
}

} // namespace

TEST(SshConnection, NegotiatesAndPresentsTheServersHostKey)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));

    await(connection.openSocket());
    const ServerHostKey hostKey = await(connection.negotiate());

    EXPECT_EQ(hostKey.type, QStringLiteral("ssh-ed25519"));
    EXPECT_EQ(hostKey.fingerprint, server.hostKeyFingerprint());
    EXPECT_EQ(server.authenticationRequests(), 0);
    // The strict key exchange extension is negotiated (prefix truncation counter-measure).
    EXPECT_TRUE(server.waitForLog(QStringLiteral("kex-strict-c-v00@openssh.com")));
}

TEST(SshConnection, ListsMethodsAndAuthenticatesWithPassword)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));
    await(connection.openSocket());
    await(connection.negotiate());

    const AuthOutcome none = await(connection.authenticateNone());
    const AuthOutcome wrong = await(connection.authenticateWithPassword(QStringLiteral("wrong")));
    const AuthOutcome right = await(
        connection.authenticateWithPassword(SshdServer::password(SshdServer::passwordUser())));

    EXPECT_EQ(none.kind, AuthOutcome::Kind::denied);
    EXPECT_EQ(none.methods, AuthMethods(AuthMethod::password));
    EXPECT_EQ(wrong.kind, AuthOutcome::Kind::denied);
    EXPECT_EQ(right.kind, AuthOutcome::Kind::success);
}

TEST(SshConnection, KeyboardInteractiveRoundsIncludeOneWithoutPrompts)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::keyboardUser()));
    await(connection.openSocket());
    await(connection.negotiate());
    QList<KeyboardInteractiveRequest> rounds;

    AuthOutcome outcome = await(connection.startKeyboardInteractive());
    while (outcome.kind == AuthOutcome::Kind::infoRequest) {
        rounds.append(outcome.request);
        QStringList answers;
        for (const KeyboardInteractivePrompt& prompt : outcome.request.prompts)
            answers.append(prompt.text.contains(QStringLiteral("STRESS"))
                               ? SshdServer::oneTimeCode()
                               : SshdServer::password(SshdServer::keyboardUser()));
        outcome = await(connection.continueKeyboardInteractive(answers));
    }

    EXPECT_EQ(outcome.kind, AuthOutcome::Kind::success);
    ASSERT_EQ(rounds.size(), 3);
    ASSERT_EQ(rounds[0].prompts.size(), 1);
    EXPECT_EQ(rounds[0].prompts[0].text, QStringLiteral("Password: "));
    EXPECT_FALSE(rounds[0].prompts[0].echo);
    EXPECT_EQ(rounds[1].prompts.value(0).text, QStringLiteral("STRESS Password: "));
    EXPECT_TRUE(rounds[2].prompts.isEmpty());
}

TEST(SshConnection, AuthenticatesWithDecodedKey)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    SshdServer server;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("id"));
    QProcess::execute(QStringLiteral("ssh-keygen"),
                      {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                       QStringLiteral("-N"), QString(), QStringLiteral("-f"), path});
    QFile privateKey(path);
    QFile publicKey(path + QStringLiteral(".pub"));
    privateKey.open(QIODevice::ReadOnly);
    publicKey.open(QIODevice::ReadOnly);
    server.authorizeKey(SshdServer::keyUser(), QString::fromUtf8(publicKey.readAll()));
    const Identities identities =
        decodeIdentity(QString::fromUtf8(privateKey.readAll()), std::nullopt);
    ASSERT_EQ(identities.size(), 1);
    SshConnection connection(targetOf(server, SshdServer::keyUser()));
    await(connection.openSocket());
    await(connection.negotiate());

    const AuthOutcome outcome = await(connection.authenticateWithKey(identities.at(0)));

    EXPECT_EQ(identities[0].type(), QStringLiteral("ssh-ed25519"));
    EXPECT_EQ(outcome.kind, AuthOutcome::Kind::success);
}

TEST(SshConnection, RunsCommandsToTheirExitStatus)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));
    await(authenticatedWithPassword(connection));

    const ExecResult result = await(connection.run("printf out; printf err >&2; exit 3"));
    const ExecResult tty = await(connection.run("tty"));

    EXPECT_EQ(result.output, QByteArray("out"));
    EXPECT_EQ(result.errorOutput, QByteArray("err"));
    EXPECT_EQ(result.exitStatus, 3);
    EXPECT_EQ(tty.exitStatus, 1);
}

TEST(SshConnection, TerminalChannelCarriesInputOutputAndWindowChanges)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));
    await(authenticatedWithPassword(connection));

    std::unique_ptr<SshChannel> shell = await(connection.openTerminal(PtySize{100, 30}));
    shell->write("echo $TERM; stty size\n");
    const QByteArray first = await(outputUntil(*shell, "100"));
    shell->windowChange(132, 43);
    shell->write("stty size; exit 7\n");
    const QByteArray second = await(outputUntil(*shell, "132"));
    waitUntilDone(*shell, 10000);

    EXPECT_TRUE(first.contains("xterm-256color"));
    EXPECT_TRUE(first.contains("30 100"));
    EXPECT_TRUE(second.contains("43 132"));
    EXPECT_TRUE(shell->isDone());
    EXPECT_EQ(shell->exitStatus(), 7);
}

TEST(SshConnection, OutputAPacedListenerHasNotTakenYetHoldsReadingBack)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));
    await(authenticatedWithPassword(connection));
    std::unique_ptr<SshChannel> channel =
        await(connection.openTerminal(PtySize{80, 24}, "stty raw -echo; seq 1 3000000"));
    channel->setPacedByListener(true);
    qint64 received = 0;
    qint64 taken = 0;
    qint64 mostOutstanding = 0;
    QObject::connect(channel.get(), &SshChannel::output, [&](const QByteArray& bytes) {
        received += bytes.size();
        mostOutstanding = std::max(mostOutstanding, received - taken);
    });
    // A slow listener: it takes 16 KiB a millisecond at most.
    QTimer slowly;
    QObject::connect(&slowly, &QTimer::timeout, [&] {
        const qint64 piece = std::min<qint64>(16 * 1024, received - taken);
        taken += piece;
        channel->outputTaken(piece);
    });
    slowly.start(1);

    waitUntilDone(*channel, 120000);

    qint64 expected = 0;
    for (int i = 1; i <= 3000000; ++i)
        expected += QByteArray::number(i).size() + 1;
    EXPECT_EQ(received, expected);
    // At most one 64 KiB batch per stream beyond the limit was read while the listener held back.
    EXPECT_LE(mostOutstanding, kMaxUndelivered + 2 * 64 * 1024);
}

TEST(SshConnection, LargeOutputArrivesWholeAndInOrder)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));
    await(authenticatedWithPassword(connection));
    QByteArray received;

    std::unique_ptr<SshChannel> channel =
        await(connection.openTerminal(PtySize{80, 24}, "stty raw -echo; seq 1 200000"));
    QObject::connect(channel.get(), &SshChannel::output,
                     [&received](const QByteArray& bytes) { received += bytes; });
    waitUntilDone(*channel, 30000);

    QByteArray expected;
    for (int i = 1; i <= 200000; ++i)
        expected += QByteArray::number(i) + '\n';
    EXPECT_EQ(received.size(), expected.size());
    EXPECT_TRUE(received == expected);
}

TEST(SshConnection, SendsKeepalivesOnlyWhenAnIntervalIsSet)
{
    SshdServer server;
    const QString keepalive = QStringLiteral("rtype keepalive@openssh.com");
    SshConnection silent(targetOf(server, SshdServer::passwordUser(), 0));
    SshConnection chatty(targetOf(server, SshdServer::passwordUser(), 1));
    await(authenticatedWithPassword(silent));
    const int before = server.log().count(keepalive);

    // Nothing can announce that nothing was sent: the silent connection gets a period longer
    // than two of the chatty one's intervals.
    QTest::qWait(2500);
    const int afterSilent = server.log().count(keepalive);
    await(authenticatedWithPassword(chatty));
    const bool chattySent =
        QTest::qWaitFor([&] { return server.log().count(keepalive) >= 3; }, 30000);

    EXPECT_EQ(before, 0);
    EXPECT_EQ(afterSilent, 0);
    EXPECT_TRUE(chattySent) << server.log().count(keepalive);
}

TEST(SshConnection, CloseFailsWaitingOperationsAtOnce)
{
    SshdServer server;
    server.freeze();
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));
    await(connection.openSocket());
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(100, &connection, [&connection] { connection.close(); });

    EXPECT_THROW(await(connection.negotiate()), ConnectionClosed);
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_TRUE(connection.isClosed());
    server.thaw();
}

TEST(SshConnection, RefusedPortIsASocketFailure)
{
    SshdServer server;
    server.stop();
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));

    EXPECT_THROW(await(connection.openSocket()), SocketFailure);
}

TEST(SshConnection, ServerGoingAwayEndsChannelsAndConnection)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));
    await(authenticatedWithPassword(connection));
    std::unique_ptr<SshChannel> shell = await(connection.openTerminal(PtySize{80, 24}));

    server.stop();
    waitUntilDone(*shell, 10000);

    EXPECT_TRUE(shell->isDone());
    EXPECT_TRUE(QTest::qWaitFor([&connection] { return connection.isClosed(); }, 10000));
}

namespace mirun {
namespace {

// A shell's first bytes (its prompt) can arrive before the session has wired the channel to a
// terminal; they must wait for the listener rather than vanish.
TEST(SshConnection, OutputBeforeAnyListenerIsHandedOverWhenOneConnects)
{
    SshdServer server;
    SshConnection connection(targetOf(server, SshdServer::passwordUser()));
    mirun::testing::await(authenticatedWithPassword(connection));
    std::unique_ptr<SshChannel> channel = mirun::testing::await(
        connection.openTerminal(PtySize{80, 24}, "echo early-bytes; sleep 5"));
    // The output must come in while nobody listens; nothing announces it, so give it time.
    QTest::qWait(1500);

    QByteArray received;
    QObject::connect(channel.get(), &SshChannel::output,
                     [&received](const QByteArray& bytes) { received += bytes; });
    (void)QTest::qWaitFor([&received] { return received.contains("early-bytes"); }, 10000);

    EXPECT_TRUE(received.contains("early-bytes")) << received.toStdString();
}

} // namespace
} // namespace mirun
