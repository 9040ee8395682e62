/*
 * Turns each file operation into a function posted to the engine's thread and a future awaited on
 * the caller's side. request() is the path they share: it notes how to fail the reply, posts the
 * call, and linkEnded() later fails what was left waiting. Files opened for writing are kept in
 * m_written by handle, and the first large write to one opens further sessions that share its
 * bytes. Because close() and linkEnded() can remove an entry while a coroutine is suspended,
 * entries are looked up again after each wait.
 */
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
#include <QScopeGuard>

namespace mirun {

namespace {

// The future is taken by value, so the coroutine keeps it alive while suspended. A void future has
// no value to hand on and is only awaited.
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

// Does nothing more if the session has ended already; otherwise closed() is emitted from here,
// while the client is being destroyed.
SftpClient::~SftpClient()
{
    close();
}

namespace {

// Arguments are held by value because the greeting may take a while. The QPointer turns null if
// the connection is deleted meanwhile, so it is tested again before use.
QCoro::Task<std::unique_ptr<SftpClient>> startedClient(QPointer<SshConnection> connection,
                                                       std::shared_ptr<SftpEngineLink> link,
                                                       CrossThreadReply<SftpServerInfo> started)
{
    // A connection that ends before the server answered fails the greeting at once.
    const QMetaObject::Connection watch =
        QObject::connect(connection, &SshConnection::closed, [started] { started.fail(ended()); });
    // The failure is kept rather than handled in the catch block, so the watch is removed on both
    // outcomes.
    std::exception_ptr failure;
    std::optional<SftpServerInfo> info;
    try {
        info = co_await started.future();
    } catch (...) {
        failure = std::current_exception();
    }
    QObject::disconnect(watch);
    if (failure) {
        // No client exists yet whose destructor would end the session, so the link is closed by
        // hand.
        link->close();
        std::rethrow_exception(failure);
    }
    auto client = std::make_unique<SftpClient>(link, std::move(*info));
    client->spreadWritesOver(connection);
    // A connection that ended before this point has already emitted closed(), and connecting now
    // would miss it. The client is then ended directly and returned in its closed state.
    if (!connection || connection->isClosed())
        client->linkEnded();
    else
        QObject::connect(connection, &SshConnection::closed, client.get(), &SftpClient::linkEnded);
    co_return client;
}

} // namespace

// Not a coroutine: the reference is used up before the first wait, and startedClient() goes on
// with a guarded pointer.
QCoro::Task<std::unique_ptr<SftpClient>> SftpClient::open(SshConnection& connection)
{
    const quint64 id = connection.newChannelId();
    const std::shared_ptr<SshWorkerLink> workerLink = connection.workerLink();
    CrossThreadReply<SftpServerInfo> started;
    // The channel is built on the worker's thread and settles the same reply that startedClient()
    // awaits. A closed connection skips the post and leaves this false.
    const bool posted =
        !connection.isClosed() && workerLink->post([id, started](SshIoWorker& worker) {
            worker.addChannel(std::make_unique<SftpIoChannel>(worker, id, started));
        });
    // No channel will answer in this case, so without this the caller would wait forever.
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
    // Settled replies are dropped with each new request, so the list follows the number of
    // operations under way and not the number ever made.
    std::erase_if(m_pending, [](const PendingReply& pending) { return pending.settled(); });
    // The two closures hide the result type, which lets replies of different types share one list.
    // The entry is added before posting, so a request on its way can already be failed by
    // linkEnded().
    m_pending.push_back({[reply] { return reply.settled(); }, [reply] { reply.fail(ended()); }});
    // The call runs later on the engine's thread, so it must own what it captures. A null engine
    // means the channel has gone, and the reply is failed in its place.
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

// The path is captured by value, as in the operations below, because this function has returned by
// the time the engine runs the call.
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
    // The flag tells the engine to follow a final symbolic link; lstat() makes the same call with
    // false.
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

// Shares the engine call with rename() and differs in the flag. The server's support is not
// checked here, so callers ask hasPosixRename() first.
QCoro::Task<> SftpClient::posixRename(QString from, QString to)
{
    return request<void>([from, to](SftpEngine& engine, CrossThreadReply<void> reply) {
        engine.rename(from, to, true, reply);
    });
}

void SftpClient::spreadWritesOver(SshConnection* connection)
{
    m_connection = connection;
}

QCoro::Task<SftpHandle> SftpClient::open(QString path, quint32 flags)
{
    QCoro::Task<SftpHandle> opening =
        request<SftpHandle>([path, flags](SftpEngine& engine, CrossThreadReply<SftpHandle> reply) {
            engine.open(path, flags, reply);
        });
    // Without a connection to open lanes on, the handle is not remembered, and write() then keeps
    // to this session. That is how a lane's own client avoids opening lanes in turn.
    if (!(flags & SftpOpen::write) || !m_connection)
        return opening;
    return rememberWritten(std::move(opening), path);
}

QCoro::Task<SftpHandle> SftpClient::rememberWritten(QCoro::Task<SftpHandle> opening, QString path)
{
    // The map is keyed by the server's handle, so the entry has to wait for it. A failed open
    // throws here and leaves no entry.
    const SftpHandle handle = co_await std::move(opening);
    m_written[handle.bytes].path = path;
    co_return handle;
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
    // Spreading needs a large chunk, a long round trip and a remembered handle. The limits
    // themselves qualify: with the defaults, 1048576 bytes at 5 ms are spread, while 1048575 bytes
    // are not.
    if (bytes.size() < kSpreadBytes || m_info.roundTrip < m_spreadRoundTrip ||
        !m_written.contains(handle.bytes))
        return writeHere(std::move(handle), offset, std::move(bytes));
    return spreadWrite(std::move(handle), offset, std::move(bytes));
}

// The range picks a part of the bytes while the offset says where that part goes in the file.
// QByteArray shares its data, so several calls can carry the same chunk without copying it.
QCoro::Task<> SftpClient::writeHere(SftpHandle handle, quint64 offset, QByteArray bytes,
                                    qsizetype from, qsizetype length)
{
    return request<void>([handle, offset, bytes = std::move(bytes), from,
                          length](SftpEngine& engine, CrossThreadReply<void> reply) {
        engine.write(handle, offset, bytes, reply, from, length);
    });
}

QCoro::Task<> SftpClient::spreadWrite(SftpHandle handle, quint64 offset, QByteArray bytes)
{
    // This reference holds only until the first wait below, since closing the file erases the
    // entry.
    WrittenFile& written = m_written[handle.bytes];
    if (!written.lanesOpened) {
        co_await openLanes(handle.bytes);
    } else if (!written.lanesReady.isFinished()) {
        // Another write is opening the lanes: this one waits for them too.
        const QFuture<void> ready = written.lanesReady;
        co_await ready;
    }
    // Looked up afresh, as the file may have been closed while the lanes were opening. With no
    // entry or no lanes, the whole chunk goes over this session, and request() fails it if the
    // client has ended.
    const auto file = m_written.find(handle.bytes);
    if (file == m_written.end() || file->second.lanes.empty()) {
        co_await writeHere(handle, offset, std::move(bytes));
        co_return;
    }
    // Contiguous parts, one per session; every part is sent before any is awaited.
    std::vector<Lane>& lanes = file->second.lanes;
    const qsizetype parts = qsizetype(lanes.size()) + 1;
    // Rounded up so that the parts cover every byte. With two lanes, 1048576 bytes make three
    // parts: 349526, 349526 and a last one of 349524.
    const qsizetype part = (bytes.size() + parts - 1) / parts;
    // Nothing is awaited while this list is filled, so the lanes cannot be removed under the loop.
    std::vector<QCoro::Task<>> writes;
    for (qsizetype i = 0, at = 0; at < bytes.size(); ++i, at += part) {
        const qsizetype length = std::min(part, bytes.size() - at);
        // The parts share the chunk's bytes: no copy on this thread.
        if (i == 0)
            writes.push_back(writeHere(handle, offset + quint64(at), bytes, at, length));
        else
            writes.push_back(lanes[std::size_t(i - 1)].client->writeHere(
                lanes[std::size_t(i - 1)].handle, offset + quint64(at), bytes, at, length));
    }
    // Every part settles before the write does, so none is still under way when it fails.
    std::exception_ptr failure;
    for (QCoro::Task<>& write : writes) {
        try {
            co_await std::move(write);
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

// Runs for the first large write to a file. The flag and the future are set before the first wait,
// so a second write arriving meanwhile waits instead of opening lanes again.
QCoro::Task<> SftpClient::openLanes(QByteArray handle)
{
    CrossThreadReply<void> ready;
    m_written[handle].lanesOpened = true;
    m_written[handle].lanesReady = ready.future();
    // Whatever happens below, writes waiting for the lanes go on.
    const auto release = qScopeGuard([ready] { ready.resolve(); });
    // Copied out, because the entry may be gone after a wait.
    const QString path = m_written[handle].path;
    std::vector<QCoro::Task<std::optional<Lane>>> openings;
    // Counts from 1 because this client's own session is one of the kWriteLanes: a value of 3
    // opens two more. They are all started before the first is awaited, so their round trips
    // overlap.
    for (int i = 1; i < kWriteLanes; ++i)
        openings.push_back(openLane(m_connection, path));
    std::vector<Lane> lanes;
    for (QCoro::Task<std::optional<Lane>>& opening : openings) {
        std::optional<Lane> lane = co_await std::move(opening);
        if (lane)
            lanes.push_back(std::move(*lane));
    }
    // A file closed during the opening has no entry to take the lanes, so they are closed here,
    // and their failures are dropped because no caller waits for them.
    const auto file = m_written.find(handle);
    if (file == m_written.end() || m_closed) {
        // Closed meanwhile: the lanes go unused.
        for (Lane& lane : lanes) {
            try {
                co_await closeLane(std::move(lane));
            } catch (...) {
            }
        }
        co_return;
    }
    // Stored before the guard resolves the future at the end of the scope, so waiting writes find
    // the lanes in place.
    file->second.lanes = std::move(lanes);
}

QCoro::Task<std::optional<SftpClient::Lane>>
SftpClient::openLane(QPointer<SshConnection> connection, QString path)
{
    // A server that refuses more sessions, or the file, leaves the write to the client's own
    // session: lanes only add speed.
    std::optional<Lane> lane;
    if (!connection || connection->isClosed())
        co_return lane;
    // If the file cannot be opened, leaving this block destroys the new client, which closes its
    // session. The caller gets an empty result in either case.
    try {
        std::unique_ptr<SftpClient> client = co_await SftpClient::open(*connection);
        client->spreadWritesOver(nullptr);
        // Opened without create: the file is the one the client's own session created.
        const SftpHandle handle = co_await client->open(path, SftpOpen::write);
        lane = Lane{std::move(client), handle};
    } catch (...) {
    }
    co_return lane;
}

QCoro::Task<> SftpClient::close(SftpHandle handle)
{
    const auto file = m_written.find(handle.bytes);
    if (file == m_written.end())
        return closeHere(std::move(handle));
    // The lanes are moved out before the entry is erased; erasing them with it would end their
    // sessions before their handles were closed. From here on, new writes to this handle no longer
    // find lanes.
    std::vector<Lane> lanes = std::move(file->second.lanes);
    m_written.erase(file);
    return closeSpread(std::move(handle), std::move(lanes));
}

QCoro::Task<> SftpClient::closeHere(SftpHandle handle)
{
    return request<void>([handle](SftpEngine& engine, CrossThreadReply<void> reply) {
        engine.close(handle, reply);
    });
}

// Lanes are closed first and this session's handle last. A failure does not stop the loop, so the
// remaining handles still get their close request.
QCoro::Task<> SftpClient::closeSpread(SftpHandle handle, std::vector<Lane> lanes)
{
    // Every handle is closed; the first failure is passed on.
    std::exception_ptr failure;
    for (Lane& lane : lanes) {
        try {
            co_await closeLane(std::move(lane));
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    try {
        co_await closeHere(handle);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<> SftpClient::closeLane(Lane lane)
{
    // Owning the client here keeps it alive through the wait. Its session is ended after the
    // handle's close has settled, also when that failed.
    std::unique_ptr<SftpClient> client = std::move(lane.client);
    std::exception_ptr failure;
    try {
        co_await client->closeHere(lane.handle);
    } catch (...) {
        failure = std::current_exception();
    }
    client->close();
    if (failure)
        std::rethrow_exception(failure);
}

void SftpClient::close()
{
    if (m_closed)
        return;
    m_link->close();
    // linkEnded() sets m_closed itself; setting it before this call would make it return without
    // failing the waiting replies.
    linkEnded();
}

void SftpClient::linkEnded()
{
    if (m_closed)
        return;
    // Set first, so that anything called back from the steps below finds the client closed and
    // gets an immediate failure.
    m_closed = true;
    // The lanes end with the session they serve.
    m_written.clear();
    // The list is emptied before it is walked, so a failing reply that leads back into the client
    // cannot change it during the loop.
    const auto pending = std::exchange(m_pending, {});
    for (const PendingReply& reply : pending)
        reply.fail();
    emit closed();
}

} // namespace mirun
