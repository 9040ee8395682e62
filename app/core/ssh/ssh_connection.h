#pragma once

// One SSH connection as the UI thread sees it. Its I/O runs on a thread of its own
// (SshIoWorker); every operation here is a request to that thread and an asynchronous step that
// returns its result or fails with a typed failure (ConnectionClosed once the connection is
// closed or lost, SocketFailure, AuthenticationFailed, SshProtocolFailure). Nothing here blocks.
//
// The Connector drives the transport and authentication steps; the session book opens the shell
// and runs commands once authenticated. Each channel is served on the I/O thread by an IoChannel
// of its kind (io_channel.h tells how to add one, such as an SFTP channel).

#include "core/ssh/identity.h"
#include "core/ssh/ssh_channel.h"
#include "core/ssh/ssh_types.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <vector>

namespace mirun {

struct SshWorkerLink;

class SshConnection : public QObject {
    Q_OBJECT

public:
    explicit SshConnection(SshTarget target, QObject* parent = nullptr);
    // Closes the connection; the I/O thread winds down on its own.
    ~SshConnection() override;

    const SshTarget& target() const { return m_target; }

    // The TCP connection (name resolution included). Not timed here: the caller keeps the clock.
    QCoro::Task<> openSocket();
    // The key exchange; returns the server's host key. No authentication message is sent before
    // an authentication step is requested.
    QCoro::Task<ServerHostKey> negotiate();

    // Authentication steps, one request each. success makes the connection ready for channels
    // and starts the keepalive.
    QCoro::Task<AuthOutcome> authenticateNone();
    QCoro::Task<AuthOutcome> authenticateWithKey(Identity identity);
    QCoro::Task<AuthOutcome> authenticateWithPassword(QString password);
    QCoro::Task<AuthOutcome> startKeyboardInteractive();
    // Answers the last infoRequest; a request without prompts is answered with an empty list.
    QCoro::Task<AuthOutcome> continueKeyboardInteractive(QStringList answers);

    // A session channel with a pseudo-terminal ("xterm-256color") running the login shell, or
    // the given command when it is not empty.
    QCoro::Task<std::unique_ptr<SshChannel>> openTerminal(PtySize size, QByteArray command = {});
    // Runs a command without a pseudo-terminal to its end: output, error output, exit status.
    QCoro::Task<ExecResult> run(QByteArray command);

    // How much channel output may wait for the UI thread before reading pauses.
    void setOutputQueueLimit(qint64 bytes);

    // Closes at once: waiting operations fail with ConnectionClosed, channels end.
    void close();
    bool isClosed() const { return m_closed; }

    // For channel kinds served outside this class (the SFTP client): a new channel id and the
    // way to the I/O thread.
    quint64 newChannelId() { return m_nextChannel++; }
    const std::shared_ptr<SshWorkerLink>& workerLink() const { return m_link; }

signals:
    // The connection ended: closed here, by the server, or lost. Emitted once.
    void closed();

private:
    template <typename T, typename Request> QCoro::Task<T> request(Request request);
    void onConnectionEnded();

    SshTarget m_target;
    std::shared_ptr<SshWorkerLink> m_link;
    QHash<quint64, QPointer<SshChannel>> m_channels;
    quint64 m_nextChannel = 1;
    bool m_closed = false;
    // Ways to fail the replies still awaited, so close() ends them at once.
    struct PendingReply {
        std::function<bool()> settled;
        std::function<void()> fail;
    };
    std::vector<PendingReply> m_pending;
};

} // namespace mirun
