#include "core/sftp/sftp_client.h"

#include "core/sftp/protocol/sftp_engine.h"
#include "core/sftp/protocol/sftp_failure.h"
#include "core/sftp/sftp_engine_link.h"
#include "core/sftp/sftp_io_channel.h"
#include "core/sftp/ssh_sftp_link.h"
#include "core/ssh/cross_thread_reply.h"
#include "core/ssh/ssh_connection.h"
#include "core/ssh/ssh_io_worker.h"

#include <QCoroFuture>
#include <QPointer>

namespace mirun {

namespace {

template <typename T> QCoro::Task<T> awaitReply(QFuture<T> future)
{
    if constexpr (std::is_void_v<T>)
        co_await future;
    else
        co_return co_await future;
}

std::exception_ptr ended()
{
    return std::make_exception_ptr(SftpFailure::channelEnded());
}

} // namespace

SftpClient::SftpClient(std::shared_ptr<SftpEngineLink> link, SftpServerInfo info, QObject* parent)
    : QObject(parent)
    , m_link(std::move(link))
    , m_info(std::move(info))
{}

SftpClient::~SftpClient()
{
    close();
}

namespace {

QCoro::Task<std::unique_ptr<SftpClient>> startedClient(QPointer<SshConnection> connection,
                                                       std::shared_ptr<SftpEngineLink> link,
                                                       CrossThreadReply<SftpServerInfo> started)
{
    // A connection that ends before the server answered fails the greeting at once.
    const QMetaObject::Connection watch =
        QObject::connect(connection, &SshConnection::closed, [started] { started.fail(ended()); });
    std::exception_ptr failure;
    std::optional<SftpServerInfo> info;
    try {
        info = co_await started.future();
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(watch);
    if (failure) {
        link->close();
        std::rethrow_exception(failure);
    }
    auto client = std::make_unique<SftpClient>(link, std::move(*info));
    if (!connection || connection->isClosed())
        client->linkEnded();
    else
        QObject::connect(connection, &SshConnection::closed, client.get(), &SftpClient::linkEnded);
    co_return client;
}

} // namespace

QCoro::Task<std::unique_ptr<SftpClient>> SftpClient::open(SshConnection& connection)
{
    const quint64 id = connection.newChannelId();
    const std::shared_ptr<SshWorkerLink> workerLink = connection.workerLink();
    CrossThreadReply<SftpServerInfo> started;
    const bool posted =
        !connection.isClosed() && workerLink->post([id, started](SshIoWorker& worker) {
            worker.addChannel(std::make_unique<SftpIoChannel>(worker, id, started));
        });
    if (!posted)
        started.fail(ended());
    return startedClient(&connection, std::make_shared<SshSftpLink>(workerLink, id), started);
}

// Not a coroutine itself: GCC 12 may destroy a temporary of a co_await expression twice, so the
// call (and what it captures) is handed over before anything is awaited.
template <typename T, typename Call> QCoro::Task<T> SftpClient::request(Call call)
{
    CrossThreadReply<T> reply;
    if (m_closed) {
        reply.fail(ended());
        return awaitReply(reply.future());
    }
    std::erase_if(m_pending, [](const PendingReply& pending) { return pending.settled(); });
    m_pending.push_back({[reply] { return reply.settled(); }, [reply] { reply.fail(ended()); }});
    const bool posted = m_link->post([reply, call = std::move(call)](SftpEngine* engine) {
        if (engine)
            call(*engine, reply);
        else
            reply.fail(ended());
    });
    if (!posted)
        reply.fail(ended());
    return awaitReply(reply.future());
}

QCoro::Task<QString> SftpClient::realPath(QString path)
{
    return request<QString>([path](SftpEngine& engine, CrossThreadReply<QString> reply) {
        engine.realPath(path, reply);
    });
}

QCoro::Task<QList<SftpEntry>> SftpClient::list(QString path)
{
    return request<QList<SftpEntry>>(
        [path](SftpEngine& engine, CrossThreadReply<QList<SftpEntry>> reply) {
            engine.list(path, reply);
        });
}

QCoro::Task<SftpAttributes> SftpClient::stat(QString path)
{
    return request<SftpAttributes>(
        [path](SftpEngine& engine, CrossThreadReply<SftpAttributes> reply) {
            engine.stat(path, true, reply);
        });
}

QCoro::Task<SftpAttributes> SftpClient::lstat(QString path)
{
    return request<SftpAttributes>(
        [path](SftpEngine& engine, CrossThreadReply<SftpAttributes> reply) {
            engine.stat(path, false, reply);
        });
}

QCoro::Task<> SftpClient::makeDirectory(QString path)
{
    return request<void>([path](SftpEngine& engine, CrossThreadReply<void> reply) {
        engine.makeDirectory(path, reply);
    });
}

QCoro::Task<> SftpClient::remove(QString path)
{
    return request<void>(
        [path](SftpEngine& engine, CrossThreadReply<void> reply) { engine.remove(path, reply); });
}

QCoro::Task<> SftpClient::rename(QString from, QString to)
{
    return request<void>([from, to](SftpEngine& engine, CrossThreadReply<void> reply) {
        engine.rename(from, to, false, reply);
    });
}

QCoro::Task<> SftpClient::posixRename(QString from, QString to)
{
    return request<void>([from, to](SftpEngine& engine, CrossThreadReply<void> reply) {
        engine.rename(from, to, true, reply);
    });
}

QCoro::Task<SftpHandle> SftpClient::open(QString path, quint32 flags)
{
    return request<SftpHandle>(
        [path, flags](SftpEngine& engine, CrossThreadReply<SftpHandle> reply) {
            engine.open(path, flags, reply);
        });
}

QCoro::Task<SftpAttributes> SftpClient::fileStat(SftpHandle handle)
{
    return request<SftpAttributes>(
        [handle](SftpEngine& engine, CrossThreadReply<SftpAttributes> reply) {
            engine.fileStat(handle, reply);
        });
}

QCoro::Task<QByteArray> SftpClient::read(SftpHandle handle)
{
    return request<QByteArray>([handle](SftpEngine& engine, CrossThreadReply<QByteArray> reply) {
        engine.readNext(handle, reply);
    });
}

QCoro::Task<> SftpClient::write(SftpHandle handle, quint64 offset, QByteArray bytes)
{
    return request<void>([handle, offset, bytes = std::move(bytes)](SftpEngine& engine,
                                                                    CrossThreadReply<void> reply) {
        engine.write(handle, offset, bytes, reply);
    });
}

QCoro::Task<> SftpClient::close(SftpHandle handle)
{
    return request<void>([handle](SftpEngine& engine, CrossThreadReply<void> reply) {
        engine.close(handle, reply);
    });
}

void SftpClient::close()
{
    if (m_closed)
        return;
    m_link->close();
    linkEnded();
}

void SftpClient::linkEnded()
{
    if (m_closed)
        return;
    m_closed = true;
    const auto pending = std::exchange(m_pending, {});
    for (const PendingReply& reply : pending)
        reply.fail();
    emit closed();
}

} // namespace mirun
