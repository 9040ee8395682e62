#pragma once

// The client side of one SFTP version 3 session. It runs on the thread that owns the transport
// (a connection's I/O thread), keeps the request ids and the replies awaited, and pipelines
// reads and writes:
//   - readNext() streams an open file in file order. The engine keeps reads in flight ahead of
//     the consumer, within a window of bytes (requested plus received but not yet taken), puts
//     replies that arrive out of order back in order, and asks again for the rest of a short
//     read.
//   - write() sends one chunk as many write requests at once (within a window of unacknowledged
//     bytes) and completes when the server acknowledged all of them.
//   - list() reads a whole directory (open, read until the end, close) in one request.
// Replies travel as CrossThreadReply, so the UI thread awaits them without blocking. A reply
// that cannot be read fails its own request only; a stream the engine can no longer follow
// (a packet over the size limit), or the end of the transport, fails every request.

#include "core/sftp/protocol/sftp_packet_framer.h"
#include "core/sftp/protocol/sftp_packet_reader.h"
#include "core/sftp/protocol/sftp_transport.h"
#include "core/sftp/protocol/sftp_types.h"
#include "core/ssh/cross_thread_reply.h"

#include <chrono>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <unordered_map>

namespace mirun {

class SftpEngine {
public:
    explicit SftpEngine(SftpTransport& transport);
    // Fails whatever is still awaited with SftpFailure::channelEnded().
    ~SftpEngine();
    SftpEngine(const SftpEngine&) = delete;
    SftpEngine& operator=(const SftpEngine&) = delete;

    // Sends the version 3 greeting; the reply carries the server's announcement.
    void start(CrossThreadReply<SftpServerInfo> reply);
    // Bytes from the server.
    void receive(QByteArrayView bytes);
    // The transport passed queued bytes on: more pipelined requests may go out.
    void pump();
    // The transport ended: every awaited reply fails with `failure`.
    void fail(std::exception_ptr failure);
    bool failed() const { return m_failure != nullptr; }

    void realPath(QString path, CrossThreadReply<QString> reply);
    // `followLinks` false: the attributes of a final symbolic link itself (lstat).
    void stat(QString path, bool followLinks, CrossThreadReply<SftpAttributes> reply);
    void list(QString path, CrossThreadReply<QList<SftpEntry>> reply);
    void makeDirectory(QString path, CrossThreadReply<void> reply);
    void remove(QString path, CrossThreadReply<void> reply);
    // `posix`: posix-rename@openssh.com, which replaces an existing target in one step.
    void rename(QString from, QString to, bool posix, CrossThreadReply<void> reply);
    void open(QString path, quint32 flags, CrossThreadReply<SftpHandle> reply);
    void fileStat(SftpHandle handle, CrossThreadReply<SftpAttributes> reply);
    // Ends any read stream of the handle, then closes it on the server.
    void close(SftpHandle handle, CrossThreadReply<void> reply);
    // The next bytes of the file in order, empty at its end.
    void readNext(SftpHandle handle, CrossThreadReply<QByteArray> reply);
    // Writes bytes[from, from + length) (all of them by default) at the file offset `offset`;
    // the bytes stay shared, so parts of one buffer go out without copies.
    void write(SftpHandle handle, quint64 offset, QByteArray bytes, CrossThreadReply<void> reply,
               qsizetype from = 0, qsizetype length = -1);

    // Request sizes; a server announcing limits@openssh.com may lower them.
    quint32 readRequestSize() const { return m_readSize; }
    quint32 writeRequestSize() const { return m_writeSize; }

    // The most bytes a read stream keeps requested or received but not taken.
    static constexpr qint64 kReadWindow = 4 * 1024 * 1024;
    // The most bytes of writes sent and not yet acknowledged, on the longest round trips.
    static constexpr qint64 kWriteWindow = 4 * 1024 * 1024;
    // ... and on short ones.
    static constexpr qint64 kShortWriteWindow = 1024 * 1024;
    // The write window for a round trip: what the link carries in it at about 400 MB/s, within
    // the two bounds above. More in flight than the link needs only waits in the server's
    // buffers: with OpenSSH's whole 2 MiB channel window in flight on loopback, its sshd spent
    // over half again as much processor time per byte as with 1 MiB (moving buffered data).
    static qint64 writeWindowFor(std::chrono::microseconds roundTrip);
    // The write window of this session, from the greeting's round trip.
    qint64 writeWindow() const { return writeWindowFor(m_info.roundTrip); }
    // The most bytes queued in the transport before further writes wait.
    static constexpr qint64 kMaxQueued = 1024 * 1024;
    // The most bytes one readNext() hands over.
    static constexpr qsizetype kMaxChunk = 2 * 1024 * 1024;

private:
    using OnReply = std::function<void(quint8 type, SftpPacketReader& body)>;
    using OnFailure = std::function<void(std::exception_ptr)>;
    struct Pending {
        OnReply onReply;
        OnFailure onFailure;
    };
    static Pending statusReply(CrossThreadReply<void> reply);
    struct ReadStream;
    struct WriteJob;
    struct Listing;

    quint32 send(quint8 type, const std::function<void(class SftpPacketWriter&)>& fields,
                 Pending pending, qsizetype expectedBody = 64);
    void handlePacket(QByteArrayView packet);
    void askLimits();
    void expectStatus(quint8 type, const QString& path, const QString& target,
                      CrossThreadReply<void> reply);
    void statusRequest(quint8 type, const QString& path, CrossThreadReply<void> reply);

    void fillReadStream(ReadStream& stream);
    void requestRead(ReadStream& stream, quint64 offset, quint32 length);
    void deliverRead(ReadStream& stream);
    void pumpWrites();
    void finishWrite(WriteJob& job);
    void readDirectory(std::shared_ptr<Listing> listing);
    void closeListing(std::shared_ptr<Listing> listing, std::exception_ptr failure);

    SftpTransport& m_transport;
    SftpPacketFramer m_framer;
    std::unordered_map<quint32, Pending> m_pending;
    quint32 m_nextId = 1;
    std::optional<CrossThreadReply<SftpServerInfo>> m_startReply;
    std::chrono::steady_clock::time_point m_greetingSent;
    SftpServerInfo m_info;
    std::exception_ptr m_failure;
    quint32 m_readSize = 32 * 1024;
    quint32 m_writeSize = 32 * 1024;

    std::map<QByteArray, std::shared_ptr<ReadStream>> m_reads;
    std::deque<std::shared_ptr<WriteJob>> m_writes;
    qint64 m_unacknowledged = 0;
};

} // namespace mirun
