#include "core/ssh/connector.h"

#include "core/ssh/connection_failures.h"
#include "core/ssh/ssh_log.h"
#include "core/trust/host_trust.h"

#include <QTimer>

#include <functional>

namespace mirun {

namespace {

const QString kNegotiationTimeout = QStringLiteral("SSH negotiation");
const QString kSocketTimeout = QStringLiteral("TCP connect");

// What one connect call keeps while it runs; the callbacks share it.
struct Call {
    Call(Endpoint endpoint, int timeoutSeconds, MobilePrompts& prompts,
         std::shared_ptr<ConnectAttempt> attempt)
        : endpoint(std::move(endpoint))
        , timeoutMs(timeoutSeconds * 1000)
        , prompts(prompts)
        , attempt(std::move(attempt))
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
            failure = std::make_exception_ptr(ConnectionTimedOut(kNegotiationTimeout));
            if (client)
                client->close();
        });
    }

    // Starts the connection timeout afresh.
    void arm() { timer.start(timeoutMs); }
    void stop() { timer.stop(); }
    bool cancelled() const { return attempt->cancelled(); }

    Endpoint endpoint;
    int timeoutMs;
    MobilePrompts& prompts;
    std::shared_ptr<ConnectAttempt> attempt;
    SshConnection* client = nullptr;
    std::optional<QString> fingerprint;
    // Recorded by a callback or the timer; replaces whatever error the connection reports.
    std::exception_ptr failure;
    std::optional<PasswordReply> passwordReply;
    bool savedPasswordTried = false;
    // A password went to the server in this attempt: asking again means it was refused.
    bool passwordOffered = false;
    QTimer timer;
};

// Every dialog during negotiation: the timer stops while it is open, and a cancelled attempt
// neither opens it nor uses its answer.
template <typename T>
QCoro::Task<T> interact(std::shared_ptr<Call> call, std::function<QCoro::Task<T>()> dialog)
{
    call->stop();
    if (call->cancelled())
        throw ConnectionCancelled();
    std::optional<T> answer;
    try {
        QCoro::Task<T> shown = dialog();
        answer.emplace(co_await std::move(shown));
    } catch (...) {
        if (!call->cancelled())
            call->arm();
        throw;
    }
    if (call->cancelled())
        throw ConnectionCancelled();
    call->arm();
    co_return std::move(*answer);
}

// The host-key check, before any authentication request. A failure is recorded, so it reaches
// the caller as itself and not as the closed connection it causes.
QCoro::Task<> checkHostKey(std::shared_ptr<Call> call, HostTrust& trust, ServerHostKey hostKey)
{
    try {
        HostTrust::Question ask = [call](Endpoint endpoint, QString keyType, QString fingerprint) {
            return interact<bool>(call, [call, endpoint, keyType, fingerprint] {
                return call->prompts.trust(endpoint, keyType, fingerprint);
            });
        };
        QCoro::Task<> verified =
            trust.verify(call->endpoint, hostKey.type, hostKey.fingerprint, std::move(ask));
        co_await std::move(verified);
        if (call->cancelled())
            throw ConnectionCancelled();
        call->fingerprint = hostKey.fingerprint;
    } catch (...) {
        call->failure = std::current_exception();
        throw;
    }
}

// The saved password once, silently; then the dialog. None means no password to offer.
QCoro::Task<std::optional<QString>> passwordFor(std::shared_ptr<Call> call, DeviceVault vault)
{
    if (!call->fingerprint || call->cancelled())
        co_return std::nullopt;
    if (!call->savedPasswordTried) {
        call->savedPasswordTried = true;
        std::optional<QString> saved;
        try {
            QCoro::Task<std::optional<QString>> read =
                vault.read(call->endpoint.passwordId(*call->fingerprint));
            saved = co_await std::move(read);
        } catch (const Failure& failure) {
            // An unreadable store only costs the shortcut: the user is asked instead.
            qCWarning(lcSsh) << "saved password unavailable:" << failure.message();
        }
        if (call->cancelled())
            co_return std::nullopt;
        if (saved) {
            call->passwordOffered = true;
            co_return saved;
        }
    }
    const bool refused = call->passwordOffered;
    QCoro::Task<std::optional<PasswordReply>> asked = interact<std::optional<PasswordReply>>(
        call, [call, refused] { return call->prompts.password(call->endpoint, refused); });
    std::optional<PasswordReply> reply = co_await std::move(asked);
    if (!reply) {
        call->failure = std::make_exception_ptr(ConnectionCancelled());
        call->attempt->cancel();
        co_return std::nullopt;
    }
    call->passwordReply = reply;
    call->passwordOffered = true;
    co_return reply->password;
}

// One keyboard-interactive round. A round without prompts is answered with an empty list and
// shows nothing; none means the user dismissed the dialog.
QCoro::Task<std::optional<QStringList>> answersFor(std::shared_ptr<Call> call,
                                                   KeyboardInteractiveRequest request)
{
    if (!call->fingerprint || call->cancelled())
        co_return std::nullopt;
    if (request.prompts.isEmpty())
        co_return QStringList();
    QCoro::Task<std::optional<QStringList>> asked = interact<std::optional<QStringList>>(
        call, [call, request] { return call->prompts.challenge(call->endpoint, request); });
    std::optional<QStringList> answers = co_await std::move(asked);
    if (!answers) {
        call->failure = std::make_exception_ptr(ConnectionCancelled());
        call->attempt->cancel();
    }
    co_return answers;
}

// Public key with each identity, then password, then keyboard-interactive, each while the
// server lists it as a method that can continue.
QCoro::Task<> authenticate(std::shared_ptr<Call> call, DeviceVault vault, Identities identities)
{
    SshConnection& client = *call->client;
    QCoro::Task<AuthOutcome> first = client.authenticateNone();
    AuthOutcome outcome = co_await std::move(first);
    if (outcome.kind == AuthOutcome::Kind::success)
        co_return;
    for (const Identity& identity : identities) {
        if (!outcome.methods.testFlag(AuthMethod::publicKey))
            break;
        QCoro::Task<AuthOutcome> step = client.authenticateWithKey(identity);
        outcome = co_await std::move(step);
        if (outcome.kind == AuthOutcome::Kind::success)
            co_return;
    }
    while (outcome.methods.testFlag(AuthMethod::password)) {
        QCoro::Task<std::optional<QString>> asked = passwordFor(call, vault);
        const std::optional<QString> password = co_await std::move(asked);
        if (!password)
            break;
        QCoro::Task<AuthOutcome> step = client.authenticateWithPassword(*password);
        outcome = co_await std::move(step);
        if (outcome.kind == AuthOutcome::Kind::success)
            co_return;
    }
    while (!call->cancelled() && outcome.methods.testFlag(AuthMethod::keyboardInteractive)) {
        QCoro::Task<AuthOutcome> start = client.startKeyboardInteractive();
        outcome = co_await std::move(start);
        while (outcome.kind == AuthOutcome::Kind::infoRequest) {
            QCoro::Task<std::optional<QStringList>> asked = answersFor(call, outcome.request);
            const std::optional<QStringList> answers = co_await std::move(asked);
            if (!answers)
                throw ConnectionCancelled();
            QCoro::Task<AuthOutcome> step = client.continueKeyboardInteractive(*answers);
            outcome = co_await std::move(step);
        }
        if (outcome.kind == AuthOutcome::Kind::success)
            co_return;
    }
    if (call->cancelled())
        throw ConnectionCancelled();
    throw AuthenticationFailed(outcome.error);
}

// The failure a connect ends with: the recorded one, else a cancellation, else as reported.
[[noreturn]] void rethrowFor(const Call& call, std::exception_ptr reported)
{
    if (call.failure)
        std::rethrow_exception(call.failure);
    if (call.cancelled())
        throw ConnectionCancelled();
    std::rethrow_exception(reported);
}

} // namespace

Connector::Connector(HostTrust& trust, DeviceVault vault)
    : m_trust(trust)
    , m_vault(std::move(vault))
{}

QCoro::Task<VerifiedConnection> Connector::connect(Endpoint endpoint, Preferences preferences,
                                                   MobilePrompts& prompts,
                                                   std::shared_ptr<ConnectAttempt> attempt,
                                                   Identities identities)
{
    auto call = std::make_shared<Call>(endpoint, preferences.timeout, prompts, attempt);
    if (call->cancelled())
        throw ConnectionCancelled();
    auto client = std::make_unique<SshConnection>(
        SshTarget{endpoint.host(), static_cast<quint16>(endpoint.port()), endpoint.username(),
                  preferences.keepalive});
    call->client = client.get();
    attempt->setClient(client.get());

    // The TCP connection, under the connection timeout.
    std::exception_ptr socketFailure;
    {
        QTimer socketTimer;
        socketTimer.setSingleShot(true);
        QObject::connect(&socketTimer, &QTimer::timeout, &socketTimer, [&call] {
            call->failure = std::make_exception_ptr(ConnectionTimedOut(kSocketTimeout));
            call->client->close();
        });
        socketTimer.start(call->timeoutMs);
        try {
            QCoro::Task<> opening = client->openSocket();
            co_await std::move(opening);
        } catch (...) {
            socketFailure = std::current_exception();
        }
    }
    if (socketFailure) {
        client->close();
        attempt->setClient(nullptr);
        rethrowFor(*call, socketFailure);
    }
    if (call->cancelled()) {
        client->close();
        attempt->setClient(nullptr);
        throw ConnectionCancelled();
    }

    call->arm();
    std::exception_ptr reported;
    try {
        QCoro::Task<ServerHostKey> negotiation = client->negotiate();
        const ServerHostKey hostKey = co_await std::move(negotiation);
        // The trust store belongs to the workspace, which a cancelled attempt must not touch.
        if (call->cancelled())
            throw ConnectionCancelled();
        QCoro::Task<> checked = checkHostKey(call, m_trust, hostKey);
        co_await std::move(checked);
        QCoro::Task<> authenticated = authenticate(call, m_vault, std::move(identities));
        co_await std::move(authenticated);
        if (call->cancelled())
            throw ConnectionCancelled();
        if (!call->fingerprint)
            throw TrustDeclined();
        // Only now, after the server accepted it, is a password saved.
        if (call->passwordReply && call->passwordReply->save) {
            QCoro::Task<> saved = m_vault.write(endpoint.passwordId(*call->fingerprint),
                                                call->passwordReply->password);
            co_await std::move(saved);
            if (call->cancelled())
                throw ConnectionCancelled();
        }
    } catch (...) {
        reported = std::current_exception();
    }
    call->stop();
    call->passwordReply.reset();
    attempt->setClient(nullptr);
    call->client = nullptr;
    if (reported) {
        client->close();
        rethrowFor(*call, reported);
    }
    co_return VerifiedConnection{std::move(client), *call->fingerprint};
}

} // namespace mirun
