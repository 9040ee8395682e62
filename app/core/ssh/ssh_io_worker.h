#pragma once

// The I/O side of one SSH connection. It lives on the connection's own thread and owns the SSH
// library's session: every library call for that session happens here, never on the UI thread
// (sessions are not thread-safe). The thread runs Qt's event loop, which polls the session
// socket (socket notifiers) together with the wake-up that delivers requests from the UI thread;
// the library runs non-blocking, so a request or a packet never stalls the loop.
//
// The worker itself runs the connection's phases (socket, key exchange, authentication) and the
// poll loop; once authenticated it serves its channels (IoChannel: one object per channel, each
// kind with its own state) and the Keepalive. SshConnection (UI thread) posts requests here and
// awaits their CrossThreadReply; channel output, channel ends and the end of the connection come
// back as queued signals.

#include "core/ssh/cross_thread_reply.h"
#include "core/ssh/identity.h"
#include "core/ssh/io_channel.h"
#include "core/ssh/libssh_handles.h"
#include "core/ssh/negotiation_log.h"
#include "core/ssh/ssh_types.h"
#include "core/ssh/ssh_worker_link.h"

#include <QObject>

#include <map>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace mirun {

class Keepalive;

// One authentication request.
struct AuthStep {
    enum class Kind {
        none,
        publicKey,
        password,
        keyboardInteractiveStart,
        keyboardInteractiveAnswer
    };
    Kind kind = Kind::none;
    std::optional<Identity> identity;
    QByteArray password;
    QList<QByteArray> answers;
};

class SshIoWorker : public QObject {
    Q_OBJECT

public:
    SshIoWorker(SshTarget target, std::shared_ptr<SshWorkerLink> link);
    ~SshIoWorker() override;

    // Everything below runs on the I/O thread.
    void openSocket(CrossThreadReply<void> reply);
    void negotiate(CrossThreadReply<ServerHostKey> reply);
    void authenticate(AuthStep step, CrossThreadReply<AuthOutcome> reply);
    // Takes a channel to serve. Before authentication succeeded, or after the end, the channel
    // fails with ConnectionClosed at once.
    void addChannel(std::unique_ptr<IoChannel> channel);
    // Runs the function on the channel with this id when it is still served and of this kind,
    // then serves whatever it made possible.
    template <typename Kind, typename Function> void serve(quint64 id, Function function);
    void closeChannel(quint64 id);
    // Ends the connection; pending requests fail with ConnectionClosed.
    void shutdown();
    // Serves whatever can progress now (also called when reading may resume).
    void pump();
    // The keepalive heard nothing for too long: the link is lost.
    void serverSilent();

    // For the channels and the keepalive.
    ssh_session_struct* session() const { return m_session.get(); }
    SshWorkerLink& link() const { return *m_link; }

signals:
    // Channel output waits in the link (SshWorkerLink::takeOutput); emitted when the first batch
    // joins an empty queue.
    void outputQueued();
    // exitStatus is -1 when the channel ended without one. failure says why the channel ended
    // with its connection (lost, timed out, closed by the server); null when it ended by itself.
    void channelEnded(quint64 id, int exitStatus, std::exception_ptr failure);
    void connectionEnded(QString reason);

private:
    enum class Phase {
        idle,
        connectingSocket,
        socketOpen,
        negotiating,
        negotiated,
        authenticating,
        ready,
        ended
    };

    void configure();
    void watchSocket();
    void socketReadable();
    void updateNotifiers();
    bool stepNegotiation();
    bool stepAuthentication();
    void serveChannels();
    // The sum of the channels' arrival counts (ChannelOpening::arrivals).
    quint64 channelArrivals() const;
    std::exception_ptr libraryFailure(bool socketPhase) const;
    void finish(const QString& reason, std::exception_ptr failure);

    SshTarget m_target;
    std::shared_ptr<SshWorkerLink> m_link;
    SessionHandle m_session;
    NegotiationLog m_negotiationLog;
    QSocketNotifier* m_readNotifier = nullptr;
    QSocketNotifier* m_writeNotifier = nullptr;
    // Looks at a connect in progress from time to time, see openSocket.
    QTimer* m_connectWatch = nullptr;

    Phase m_phase = Phase::idle;
    std::optional<CrossThreadReply<void>> m_socketReply;
    std::optional<CrossThreadReply<ServerHostKey>> m_negotiationReply;
    std::optional<CrossThreadReply<AuthOutcome>> m_authReply;
    AuthStep m_authStep;
    // Declared after the session: channels go first, as the library requires.
    std::unique_ptr<Keepalive> m_keepalive;
    std::map<quint64, std::unique_ptr<IoChannel>> m_channels;
};

template <typename Kind, typename Function> void SshIoWorker::serve(quint64 id, Function function)
{
    const auto found = m_channels.find(id);
    if (found == m_channels.end())
        return;
    if (auto* channel = dynamic_cast<Kind*>(found->second.get())) {
        function(*channel);
        pump();
    }
}

} // namespace mirun
