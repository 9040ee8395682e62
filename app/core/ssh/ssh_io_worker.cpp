#include "core/ssh/ssh_io_worker.h"

#include "core/ssh/connect_outcome.h"
#include "core/ssh/connection_failures.h"
#include "core/ssh/keepalive.h"
#include "core/ssh/ssh_log.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <libssh/libssh.h>
// ssh_execute_message_callbacks is declared with the server functions but serves clients too.
#include <libssh/server.h>

namespace mirun {

Q_LOGGING_CATEGORY(lcSsh, "mirun.ssh")

namespace {

// The transport preferences, strongest first. The library adds the strict key exchange marker
// (the counter-measure to prefix truncation attacks) and the extension negotiation itself.
constexpr const char* kKeyExchange =
    "curve25519-sha256,curve25519-sha256@libssh.org,ecdh-sha2-nistp521,"
    "ecdh-sha2-nistp384,ecdh-sha2-nistp256,diffie-hellman-group-exchange-sha256,"
    "diffie-hellman-group14-sha256";
constexpr const char* kHostKeys = "ssh-ed25519,rsa-sha2-512,rsa-sha2-256,ecdsa-sha2-nistp521,"
                                  "ecdsa-sha2-nistp384,ecdsa-sha2-nistp256";
constexpr const char* kCiphers =
    "aes256-gcm@openssh.com,aes128-gcm@openssh.com,chacha20-poly1305@openssh.com,"
    "aes256-ctr,aes128-ctr";
constexpr const char* kMacs =
    "hmac-sha2-256-etm@openssh.com,hmac-sha2-512-etm@openssh.com,hmac-sha2-256,"
    "hmac-sha2-512,hmac-sha1";

AuthMethods methodsOf(int libraryMethods)
{
    AuthMethods methods;
    if (libraryMethods & SSH_AUTH_METHOD_PUBLICKEY)
        methods |= AuthMethod::publicKey;
    if (libraryMethods & SSH_AUTH_METHOD_PASSWORD)
        methods |= AuthMethod::password;
    if (libraryMethods & SSH_AUTH_METHOD_INTERACTIVE)
        methods |= AuthMethod::keyboardInteractive;
    return methods;
}

constexpr std::chrono::milliseconds connectWatchInterval(50);

void wipe(QByteArray& secret)
{
    secret.fill('\0');
    secret.clear();
}

} // namespace

SshIoWorker::SshIoWorker(SshTarget target, std::shared_ptr<SshWorkerLink> link)
    : m_target(std::move(target))
    , m_link(std::move(link))
{
    std::lock_guard lock(m_link->mutex);
    m_link->worker = this;
}

SshIoWorker::~SshIoWorker()
{
    {
        std::lock_guard lock(m_link->mutex);
        m_link->worker = nullptr;
    }
    finish(QStringLiteral("Connection closed"), std::make_exception_ptr(ConnectionClosed()));
}

void SshIoWorker::configure()
{
    m_session.reset(ssh_new());
    if (!m_session)
        throw SshProtocolFailure(QStringLiteral("Could not create an SSH session"));
    ssh_session session = m_session.get();
    const QByteArray host = m_target.host.toUtf8();
    const QByteArray user = m_target.username.toUtf8();
    const unsigned int port = m_target.port;
    const int noDelay = 1;
    // The program's own settings are the only configuration; no ssh_config files are read.
    const bool processConfig = false;
    const int verbosity = SSH_LOG_NOLOG;
    ssh_options_set(session, SSH_OPTIONS_PROCESS_CONFIG, &processConfig);
    ssh_options_set(session, SSH_OPTIONS_LOG_VERBOSITY, &verbosity);
    if (ssh_options_set(session, SSH_OPTIONS_HOST, host.constData()) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_PORT, &port) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_USER, user.constData()) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_NODELAY, &noDelay) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_KEY_EXCHANGE, kKeyExchange) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_HOSTKEYS, kHostKeys) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_CIPHERS_C_S, kCiphers) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_CIPHERS_S_C, kCiphers) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_HMAC_C_S, kMacs) != SSH_OK ||
        ssh_options_set(session, SSH_OPTIONS_HMAC_S_C, kMacs) != SSH_OK)
        throw SshProtocolFailure(QString::fromUtf8(ssh_get_error(session)));
    ssh_set_blocking(session, 0);
}

void SshIoWorker::openSocket(CrossThreadReply<void> reply)
{
    if (m_phase != Phase::idle) {
        reply.fail(std::make_exception_ptr(ConnectionClosed()));
        return;
    }
    try {
        configure();
    } catch (...) {
        reply.fail(std::current_exception());
        finish(QStringLiteral("Could not configure the session"), nullptr);
        return;
    }
    m_negotiationLog.listen();
    m_socketReply = reply;
    m_phase = Phase::connectingSocket;
    // Resolves the name and starts the non-blocking TCP connect.
    if (ssh_connect(m_session.get()) == SSH_ERROR) {
        finish(QString::fromUtf8(ssh_get_error(m_session.get())), libraryFailure(true));
        return;
    }
    watchSocket();
    updateNotifiers();
    // Windows tells the outcome of a connect once, as a message to the notifier; one that came
    // before the notifier was registered (a refused local port fails at once) is never told, so
    // the outcome is also looked at on a timer until the socket opens.
    m_connectWatch = new QTimer(this);
    connect(m_connectWatch, &QTimer::timeout, this, &SshIoWorker::pump);
    m_connectWatch->start(connectWatchInterval);
}

void SshIoWorker::negotiate(CrossThreadReply<ServerHostKey> reply)
{
    if (m_phase != Phase::socketOpen) {
        reply.fail(std::make_exception_ptr(ConnectionClosed()));
        return;
    }
    m_negotiationReply = reply;
    m_phase = Phase::negotiating;
    pump();
}

void SshIoWorker::authenticate(AuthStep step, CrossThreadReply<AuthOutcome> reply)
{
    if (m_phase != Phase::negotiated || m_authReply) {
        reply.fail(std::make_exception_ptr(ConnectionClosed()));
        return;
    }
    if (step.kind == AuthStep::Kind::keyboardInteractiveAnswer) {
        for (int i = 0; i < step.answers.size(); ++i)
            ssh_userauth_kbdint_setanswer(m_session.get(), static_cast<unsigned int>(i),
                                          step.answers[i].constData());
        for (QByteArray& answer : step.answers)
            wipe(answer);
    }
    m_authStep = std::move(step);
    m_authReply = reply;
    m_phase = Phase::authenticating;
    pump();
}

void SshIoWorker::addChannel(std::unique_ptr<IoChannel> channel)
{
    if (m_phase != Phase::ready) {
        channel->fail(std::make_exception_ptr(ConnectionClosed()));
        return;
    }
    const quint64 id = channel->id();
    m_channels.emplace(id, std::move(channel));
    pump();
}

void SshIoWorker::closeChannel(quint64 id)
{
    auto found = m_channels.find(id);
    if (found == m_channels.end())
        return;
    found->second->close();
    m_channels.erase(found);
    pump();
}

void SshIoWorker::shutdown()
{
    finish(QStringLiteral("Connection closed"), std::make_exception_ptr(ConnectionClosed()));
}

void SshIoWorker::watchSocket()
{
    const socket_t fd = ssh_get_fd(m_session.get());
    m_readNotifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Read, this);
    m_writeNotifier = new QSocketNotifier(static_cast<qintptr>(fd), QSocketNotifier::Write, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &SshIoWorker::socketReadable);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, &SshIoWorker::pump);
}

void SshIoWorker::socketReadable()
{
    // The UI thread's requests (input, resizes, closing) wait here as queued calls. Windows'
    // event dispatcher delivers those only once the thread's message queue runs empty, which a
    // steady stream of output never lets happen, so they are delivered before each read.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    pump();
}

void SshIoWorker::serverSilent()
{
    finish(QStringLiteral("The server stopped answering"),
           std::make_exception_ptr(ConnectionTimedOut(QStringLiteral("Keepalive"))));
}

void SshIoWorker::updateNotifiers()
{
    if (!m_readNotifier)
        return;
    // While the UI thread decides (a trust or password dialog) nothing is read, so an early
    // packet cannot make the loop spin; it is read with the next request.
    const bool waitingForUi = m_phase == Phase::socketOpen || m_phase == Phase::negotiated;
    m_readNotifier->setEnabled(m_phase != Phase::connectingSocket && !waitingForUi);
    // Nor is anything written then: a writable socket would wake a pump that has nothing to do,
    // over and over. On Windows that loop also starves the thread's queued calls (they are
    // delivered only once the message queue is empty), so the UI's answer would never arrive.
    const bool writePending = (ssh_get_poll_flags(m_session.get()) & SSH_WRITE_PENDING) != 0;
    m_writeNotifier->setEnabled(m_phase == Phase::connectingSocket ||
                                (writePending && !waitingForUi));
}

void SshIoWorker::pump()
{
    if (!m_session || m_phase == Phase::ended)
        return;
    switch (m_phase) {
    case Phase::connectingSocket: {
        const ConnectOutcome outcome = connectOutcome(ssh_get_fd(m_session.get()));
        if (outcome.state == ConnectOutcome::State::pending)
            return;
        if (outcome.state == ConnectOutcome::State::failed) {
            finish(outcome.error, std::make_exception_ptr(SocketFailure(outcome.error)));
            return;
        }
        m_connectWatch->stop();
        if (ssh_connect(m_session.get()) == SSH_ERROR) {
            finish(QString::fromUtf8(ssh_get_error(m_session.get())), libraryFailure(true));
            return;
        }
        m_phase = Phase::socketOpen;
        m_socketReply->resolve();
        m_socketReply.reset();
        break;
    }
    case Phase::negotiating:
        if (!stepNegotiation())
            return;
        break;
    case Phase::authenticating:
        if (!stepAuthentication())
            return;
        break;
    case Phase::ready:
        serveChannels();
        break;
    default:
        break;
    }
    if (m_phase == Phase::ended)
        return;
    if (m_phase != Phase::connectingSocket &&
        (ssh_get_status(m_session.get()) & (SSH_CLOSED | SSH_CLOSED_ERROR))) {
        finish(QStringLiteral("The server closed the connection"), libraryFailure(false));
        return;
    }
    updateNotifiers();
}

// False when the connection ended meanwhile.
bool SshIoWorker::stepNegotiation()
{
    ssh_session session = m_session.get();
    const int rc = ssh_connect(session);
    if (rc == SSH_AGAIN)
        return true;
    if (rc != SSH_OK) {
        finish(QString::fromUtf8(ssh_get_error(session)), libraryFailure(false));
        return false;
    }
    ssh_key rawKey = nullptr;
    const int keyRc = ssh_get_server_publickey(session, &rawKey);
    const KeyHandle key(rawKey);
    unsigned char* rawHash = nullptr;
    size_t hashLength = 0;
    const int hashRc =
        keyRc == SSH_OK
            ? ssh_get_publickey_hash(key.get(), SSH_PUBLICKEY_HASH_SHA256, &rawHash, &hashLength)
            : SSH_ERROR;
    const PublicKeyHash hash(rawHash);
    if (hashRc != SSH_OK) {
        finish(QStringLiteral("No host key"), libraryFailure(false));
        return false;
    }
    ServerHostKey hostKey;
    // The algorithm the exchange settled on (rsa-sha2-512 rather than the key's own ssh-rsa),
    // or the key's type should the library not have said.
    hostKey.type = m_negotiationLog.hostKeyAlgorithm().value_or(
        QString::fromLatin1(ssh_key_type_to_char(ssh_key_type(key.get()))));
    m_negotiationLog.stop();
    const QByteArray digest(reinterpret_cast<const char*>(hash.get()),
                            static_cast<qsizetype>(hashLength));
    hostKey.fingerprint = QStringLiteral("SHA256:") +
                          QString::fromLatin1(digest.toBase64(QByteArray::OmitTrailingEquals));
    m_phase = Phase::negotiated;
    m_negotiationReply->resolve(hostKey);
    m_negotiationReply.reset();
    return true;
}

// False when the connection ended meanwhile.
bool SshIoWorker::stepAuthentication()
{
    ssh_session session = m_session.get();
    int rc = SSH_AUTH_ERROR;
    switch (m_authStep.kind) {
    case AuthStep::Kind::none:
        rc = ssh_userauth_none(session, nullptr);
        break;
    case AuthStep::Kind::publicKey:
        rc = ssh_userauth_publickey(session, nullptr, m_authStep.identity->key());
        break;
    case AuthStep::Kind::password:
        rc = ssh_userauth_password(session, nullptr, m_authStep.password.constData());
        break;
    case AuthStep::Kind::keyboardInteractiveStart:
    case AuthStep::Kind::keyboardInteractiveAnswer:
        rc = ssh_userauth_kbdint(session, nullptr, nullptr);
        break;
    }
    if (rc == SSH_AUTH_AGAIN)
        return true;
    wipe(m_authStep.password);
    m_authStep.identity.reset();
    if (rc == SSH_AUTH_ERROR) {
        // Mostly the server closing the connection after too many attempts.
        const QString message = QString::fromUtf8(ssh_get_error(session));
        m_authReply->fail(std::make_exception_ptr(AuthenticationFailed(message)));
        m_authReply.reset();
        finish(message, nullptr);
        return false;
    }
    AuthOutcome outcome;
    switch (rc) {
    case SSH_AUTH_SUCCESS:
        outcome.kind = AuthOutcome::Kind::success;
        m_phase = Phase::ready;
        if (m_target.keepaliveSeconds > 0)
            m_keepalive =
                std::make_unique<Keepalive>(*this, std::chrono::seconds(m_target.keepaliveSeconds));
        break;
    case SSH_AUTH_INFO: {
        outcome.kind = AuthOutcome::Kind::infoRequest;
        outcome.request.name = QString::fromUtf8(ssh_userauth_kbdint_getname(session));
        outcome.request.instruction =
            QString::fromUtf8(ssh_userauth_kbdint_getinstruction(session));
        const int count = ssh_userauth_kbdint_getnprompts(session);
        for (int i = 0; i < count; ++i) {
            char echo = 0;
            const char* text =
                ssh_userauth_kbdint_getprompt(session, static_cast<unsigned int>(i), &echo);
            outcome.request.prompts.append({QString::fromUtf8(text), echo != 0});
        }
        m_phase = Phase::negotiated;
        break;
    }
    default:
        outcome.kind =
            rc == SSH_AUTH_PARTIAL ? AuthOutcome::Kind::partial : AuthOutcome::Kind::denied;
        outcome.methods = methodsOf(ssh_userauth_list(session, nullptr));
        outcome.error = QString::fromUtf8(ssh_get_error(session));
        m_phase = Phase::negotiated;
        break;
    }
    m_authReply->resolve(outcome);
    m_authReply.reset();
    return true;
}

void SshIoWorker::serveChannels()
{
    // Reads and handles what the socket holds first. Reading a channel stops touching the socket
    // once that channel has seen its end of file, and ssh_blocking_flush below only writes, so
    // without this the close that follows a command's end of file (and keepalive replies, and
    // the server's own requests, which get the default answer) would never be read.
    ssh_execute_message_callbacks(m_session.get());
    const quint64 arrivalsBefore = channelArrivals();
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        if (it->second->step())
            ++it;
        else
            it = m_channels.erase(it);
        if (m_phase == Phase::ended)
            return;
    }
    // Sends what is still queued (keepalive requests, replies, channel data).
    ssh_blocking_flush(m_session.get(), 0);
    // The flush also handles whatever packets the socket holds, moving the server's output into
    // the channels' buffers. The socket is quiet afterwards, so no notifier would wake us to hand
    // that output over: a prompt could wait for the next keepalive. Serve the channels again.
    if (m_phase == Phase::ended || m_link->readingPaused.load())
        return;
    bool pending = false;
    for (const auto& [id, channel] : m_channels) {
        if (channel->hasPendingWork()) {
            pending = true;
            break;
        }
    }
    // Looking at one stream or channel reads the socket when its buffer is empty, which can move
    // output into another one already looked at (or already read by its step). Whatever reached
    // the library during this round is served again, as no socket event will tell of it.
    if (pending || channelArrivals() != arrivalsBefore)
        QMetaObject::invokeMethod(this, &SshIoWorker::pump, Qt::QueuedConnection);
}

quint64 SshIoWorker::channelArrivals() const
{
    quint64 total = 0;
    for (const auto& [id, channel] : m_channels)
        total += channel->arrivals();
    return total;
}

std::exception_ptr SshIoWorker::libraryFailure(bool socketPhase) const
{
    const QString message =
        m_session ? QString::fromUtf8(ssh_get_error(m_session.get())) : QString();
    const bool socketLost =
        m_session && (ssh_get_status(m_session.get()) & (SSH_CLOSED | SSH_CLOSED_ERROR));
    if (socketPhase || socketLost)
        return std::make_exception_ptr(SocketFailure(message));
    return std::make_exception_ptr(SshProtocolFailure(message));
}

void SshIoWorker::finish(const QString& reason, std::exception_ptr failure)
{
    if (m_phase == Phase::ended)
        return;
    m_negotiationLog.stop();
    const bool hadSession = m_session != nullptr;
    m_phase = Phase::ended;
    if (!failure)
        failure = std::make_exception_ptr(ConnectionClosed());
    if (m_socketReply)
        m_socketReply->fail(failure);
    if (m_negotiationReply)
        m_negotiationReply->fail(failure);
    if (m_authReply)
        m_authReply->fail(failure);
    m_socketReply.reset();
    m_negotiationReply.reset();
    m_authReply.reset();
    for (auto& [id, channel] : m_channels)
        channel->fail(failure);
    m_channels.clear();
    m_keepalive.reset();
    if (m_connectWatch)
        m_connectWatch->stop();
    // The notifiers must go before the library closes their socket.
    delete m_readNotifier;
    delete m_writeNotifier;
    m_readNotifier = nullptr;
    m_writeNotifier = nullptr;
    if (m_session) {
        ssh_disconnect(m_session.get());
        m_session.reset();
    }
    wipe(m_authStep.password);
    if (hadSession)
        qCDebug(lcSsh) << "connection to" << m_target.host << m_target.port << "ended:" << reason;
    emit connectionEnded(reason);
    if (QThread* thread = QThread::currentThread(); thread == this->thread())
        thread->quit();
}

} // namespace mirun
