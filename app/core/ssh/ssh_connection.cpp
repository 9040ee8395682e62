#include "core/ssh/ssh_connection.h"

#include "core/ssh/command_io_channel.h"
#include "core/ssh/connection_failures.h"
#include "core/ssh/connection_threads.h"
#include "core/ssh/cross_thread_reply.h"
#include "core/ssh/ssh_io_worker.h"
#include "core/ssh/terminal_io_channel.h"

#include <QCoroFuture>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace mirun {

namespace {

// Deleting a QThread that is still winding down would make the UI thread wait for it, so the
// thread object goes only once it has completely finished.
void deleteWhenFinished(QThread* thread)
{
    if (thread->isFinished()) {
        ConnectionThreads::remove(thread);
        delete thread;
        return;
    }
    QTimer::singleShot(10, thread, [thread] { deleteWhenFinished(thread); });
}

} // namespace

SshConnection::SshConnection(SshTarget target, QObject* parent)
    : QObject(parent)
    , m_target(std::move(target))
    , m_link(std::make_shared<SshWorkerLink>())
{
    // The thread and its worker outlive this object until the worker has wound down, so closing
    // never waits for the network (or for a name lookup in progress).
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("ssh-io"));
    auto* worker = new SshIoWorker(m_target, m_link);
    worker->moveToThread(thread);
    connect(thread, &QThread::finished, worker, &QObject::deleteLater);
    connect(
        thread, &QThread::finished, thread, [thread] { deleteWhenFinished(thread); },
        Qt::QueuedConnection);
    connect(
        worker, &SshIoWorker::outputQueued, this,
        [this] {
            // A listener may close the connection while a batch is handed over; what is left
            // is then given back to flow control as the closed channels' output would be.
            const std::shared_ptr<SshWorkerLink> link = m_link;
            const QPointer<SshConnection> alive(this);
            for (const ChannelOutput& batch : link->takeOutput()) {
                SshChannel* channel = alive ? m_channels.value(batch.id) : nullptr;
                if (channel)
                    channel->deliver(batch.bytes, batch.isErrorStream);
                else
                    link->delivered(batch.bytes.size());
            }
        },
        Qt::QueuedConnection);
    connect(
        worker, &SshIoWorker::channelEnded, this,
        [this](quint64 id, int exitStatus, const std::exception_ptr& failure) {
            if (SshChannel* channel = m_channels.take(id))
                channel->end(exitStatus, failure);
        },
        Qt::QueuedConnection);
    connect(worker, &SshIoWorker::connectionEnded, this, &SshConnection::onConnectionEnded,
            Qt::QueuedConnection);
    ConnectionThreads::add(thread, m_link);
    thread->start();
}

SshConnection::~SshConnection()
{
    close();
}

namespace {

template <typename T> QCoro::Task<T> awaitReply(QFuture<T> future)
{
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

} // namespace

// Not a coroutine itself: GCC 12 may destroy a temporary of a co_await expression twice, so the
// request (and what it captures) is handed over before anything is awaited.
template <typename T, typename Request> QCoro::Task<T> SshConnection::request(Request send)
{
    CrossThreadReply<T> reply;
    if (m_closed) {
        reply.fail(std::make_exception_ptr(ConnectionClosed()));
        return awaitReply(reply.future());
    }
    std::erase_if(m_pending, [](const PendingReply& pending) { return pending.settled(); });
    m_pending.push_back({[reply] { return reply.settled(); },
                         [reply] { reply.fail(std::make_exception_ptr(ConnectionClosed())); }});
    if (!m_link->post(
            [reply, send = std::move(send)](SshIoWorker& worker) { send(worker, reply); }))
        reply.fail(std::make_exception_ptr(ConnectionClosed()));
    return awaitReply(reply.future());
}

QCoro::Task<> SshConnection::openSocket()
{
    return request<void>(
        [](SshIoWorker& worker, CrossThreadReply<void> reply) { worker.openSocket(reply); });
}

QCoro::Task<ServerHostKey> SshConnection::negotiate()
{
    return request<ServerHostKey>([](SshIoWorker& worker, CrossThreadReply<ServerHostKey> reply) {
        worker.negotiate(reply);
    });
}

namespace {

auto authenticateWith(AuthStep step)
{
    return [step = std::move(step)](SshIoWorker& worker, CrossThreadReply<AuthOutcome> reply) {
        worker.authenticate(step, reply);
    };
}

} // namespace

QCoro::Task<AuthOutcome> SshConnection::authenticateNone()
{
    return request<AuthOutcome>(authenticateWith({}));
}

QCoro::Task<AuthOutcome> SshConnection::authenticateWithKey(Identity identity)
{
    AuthStep step;
    step.kind = AuthStep::Kind::publicKey;
    step.identity = std::move(identity);
    return request<AuthOutcome>(authenticateWith(std::move(step)));
}

QCoro::Task<AuthOutcome> SshConnection::authenticateWithPassword(QString password)
{
    AuthStep step;
    step.kind = AuthStep::Kind::password;
    step.password = password.toUtf8();
    return request<AuthOutcome>(authenticateWith(std::move(step)));
}

QCoro::Task<AuthOutcome> SshConnection::startKeyboardInteractive()
{
    AuthStep step;
    step.kind = AuthStep::Kind::keyboardInteractiveStart;
    return request<AuthOutcome>(authenticateWith(std::move(step)));
}

QCoro::Task<AuthOutcome> SshConnection::continueKeyboardInteractive(QStringList answers)
{
    AuthStep step;
    step.kind = AuthStep::Kind::keyboardInteractiveAnswer;
    for (const QString& answer : answers)
        step.answers.append(answer.toUtf8());
    return request<AuthOutcome>(authenticateWith(std::move(step)));
}

QCoro::Task<std::unique_ptr<SshChannel>> SshConnection::openTerminal(PtySize size,
                                                                     QByteArray command)
{
    const quint64 id = m_nextChannel++;
    ChannelSpec spec;
    spec.pty = size;
    spec.command = std::move(command);
    QCoro::Task<> opening = request<void>(
        [id, spec = std::move(spec)](SshIoWorker& worker, CrossThreadReply<void> reply) {
            worker.addChannel(std::make_unique<TerminalIoChannel>(worker, id, spec, reply));
        });
    // The connection may be gone when this resumes (QCoro keeps a suspended coroutine running
    // when its task is dropped): nothing of it is touched before it is known to be alive.
    const QPointer<SshConnection> self(this);
    const std::shared_ptr<SshWorkerLink> link = m_link;
    co_await std::move(opening);
    if (!self || self->m_closed) {
        link->post([id](SshIoWorker& worker) { worker.closeChannel(id); });
        throw ConnectionClosed();
    }
    auto channel = std::make_unique<SshChannel>(m_link, id);
    m_channels.insert(id, channel.get());
    m_link->post([id](SshIoWorker& worker) {
        worker.serve<TerminalIoChannel>(id,
                                        [](TerminalIoChannel& channel) { channel.startReading(); });
    });
    co_return channel;
}

QCoro::Task<ExecResult> SshConnection::run(QByteArray command)
{
    const quint64 id = m_nextChannel++;
    return request<ExecResult>([id, command = std::move(command)](
                                   SshIoWorker& worker, CrossThreadReply<ExecResult> reply) {
        worker.addChannel(std::make_unique<CommandIoChannel>(worker, id, command, reply));
    });
}

void SshConnection::setOutputQueueLimit(qint64 bytes)
{
    m_link->maxUndelivered = bytes;
}

void SshConnection::close()
{
    if (m_closed)
        return;
    m_link->post([](SshIoWorker& worker) { worker.shutdown(); });
    onConnectionEnded();
}

void SshConnection::onConnectionEnded()
{
    if (m_closed)
        return;
    m_closed = true;
    const auto pending = std::exchange(m_pending, {});
    for (const PendingReply& reply : pending)
        reply.fail();
    const auto channels = std::exchange(m_channels, {});
    for (const QPointer<SshChannel>& channel : channels) {
        if (channel)
            channel->end(-1);
    }
    emit closed();
}

} // namespace mirun
