#pragma once

// An SFTP session as the UI thread sees it: every operation is an asynchronous step that
// returns its result or fails (SftpFailure with the server's status; SftpFailure::channelEnded()
// once the session or its connection is gone). Nothing here blocks: the protocol runs in an
// SftpEngine on the connection's I/O thread, which pipelines reads and writes.
//
// The files page opens one client per page on its tab's connection:
//     std::unique_ptr<SftpClient> sftp = co_await SftpClient::open(*tab->client());
//     const QString home = co_await sftp->realPath(".");
//     const QList<SftpEntry> entries = co_await sftp->list(home);   // "." and ".." included
// Transfers (downloadFile, uploadFile, remoteStat in core/files) take the client.
//
// One SSH channel carries at most the server's channel window per round trip (OpenSSH's sshd
// offers 2 MiB), which caps an upload on a long link. So on a link whose round trip is that long
// (kSpreadRoundTrip), a large write to a file this client opened for writing is spread over a
// few more SFTP sessions ("lanes") of the same connection, each with the file open for writing,
// and completes once every lane's part was acknowledged. On a short round trip one channel
// already carries more than a server takes in, and more sessions would only cost it work.

#include "core/sftp/protocol/sftp_types.h"

#include <QCoroTask>
#include <QFuture>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace mirun {

class SftpEngine;
class SftpEngineLink;
class SshConnection;

class SftpClient : public QObject {
    Q_OBJECT

public:
    SftpClient(std::shared_ptr<SftpEngineLink> link, SftpServerInfo info,
               QObject* parent = nullptr);
    // Closes the session.
    ~SftpClient() override;

    // Opens the "sftp" subsystem on a channel of the authenticated connection and greets the
    // server. The client fails its operations once the connection ends.
    static QCoro::Task<std::unique_ptr<SftpClient>> open(SshConnection& connection);

    // Lets large writes spread over more sessions of the connection (open() does this; null
    // keeps every write on this session).
    void spreadWritesOver(SshConnection* connection);
    // Large writes spread only when the greeting's round trip was at least this long
    // (kSpreadRoundTrip unless changed).
    void spreadWritesFrom(std::chrono::microseconds roundTrip) { m_spreadRoundTrip = roundTrip; }

    // What the server announced: its extensions ("posix-rename@openssh.com" -> "1").
    const SftpServerInfo& serverInfo() const { return m_info; }
    bool hasPosixRename() const { return m_info.hasPosixRename(); }

    // The absolute, canonical form of a path ("." is the folder the server starts in).
    QCoro::Task<QString> realPath(QString path);
    // Every entry of a folder with its attributes, "." and ".." included, in the server's order.
    QCoro::Task<QList<SftpEntry>> list(QString path);
    // The attributes of a path, following a final symbolic link.
    QCoro::Task<SftpAttributes> stat(QString path);
    // The attributes of a path itself, without following a final symbolic link.
    QCoro::Task<SftpAttributes> lstat(QString path);
    QCoro::Task<> makeDirectory(QString path);
    QCoro::Task<> remove(QString path);
    // The plain version 3 rename: servers refuse it onto an existing path.
    QCoro::Task<> rename(QString from, QString to);
    // posix-rename@openssh.com: replaces an existing target in one step. Only when
    // hasPosixRename().
    QCoro::Task<> posixRename(QString from, QString to);

    // Opens a file with explicit SftpOpen flags.
    QCoro::Task<SftpHandle> open(QString path, quint32 flags);
    QCoro::Task<SftpAttributes> fileStat(SftpHandle handle);
    // The next bytes of a file opened for reading, in file order; empty at its end. Reads run
    // ahead within a bounded window while the caller handles a chunk.
    QCoro::Task<QByteArray> read(SftpHandle handle);
    // Writes the bytes at the offset; completes once the server acknowledged all of them (they
    // go out as many pipelined requests, over the lanes when the file has them).
    QCoro::Task<> write(SftpHandle handle, quint64 offset, QByteArray bytes);
    QCoro::Task<> close(SftpHandle handle);

    // Ends the session at once: waiting operations fail.
    void close();
    bool isClosed() const { return m_closed; }
    // The session ended under the client (the connection closed or was lost).
    void linkEnded();

    // Sessions a written file is spread over, this client's own included.
    static constexpr int kWriteLanes = 3;
    // Writes smaller than this go over this client's own session only.
    static constexpr qsizetype kSpreadBytes = 1024 * 1024;
    // The round trip from which a channel's window caps a write below what a server takes in:
    // 2 MiB per 5 ms is about 400 MB/s.
    static constexpr std::chrono::milliseconds kSpreadRoundTrip{5};

signals:
    // The session ended: closed here or lost. Emitted once.
    void closed();

private:
    struct Lane {
        std::unique_ptr<SftpClient> client;
        SftpHandle handle;
    };
    // A file opened for writing here, and the lanes that write it too once a large write came.
    struct WrittenFile {
        QString path;
        bool lanesOpened = false;
        // Finished once the lanes are open (or refused).
        QFuture<void> lanesReady;
        std::vector<Lane> lanes;
    };

    template <typename T, typename Call> QCoro::Task<T> request(Call call);
    QCoro::Task<SftpHandle> rememberWritten(QCoro::Task<SftpHandle> opening, QString path);
    QCoro::Task<> spreadWrite(SftpHandle handle, quint64 offset, QByteArray bytes);
    QCoro::Task<> openLanes(QByteArray handle);
    static QCoro::Task<std::optional<Lane>> openLane(QPointer<SshConnection> connection,
                                                     QString path);
    QCoro::Task<> closeSpread(SftpHandle handle, std::vector<Lane> lanes);
    static QCoro::Task<> closeLane(Lane lane);
    QCoro::Task<> writeHere(SftpHandle handle, quint64 offset, QByteArray bytes, qsizetype from = 0,
                            qsizetype length = -1);
    QCoro::Task<> closeHere(SftpHandle handle);

    std::shared_ptr<SftpEngineLink> m_link;
    SftpServerInfo m_info;
    bool m_closed = false;
    struct PendingReply {
        std::function<bool()> settled;
        std::function<void()> fail;
    };
    std::vector<PendingReply> m_pending;
    // Where lanes come from; none for a client that is itself a lane, or not on a connection.
    QPointer<SshConnection> m_connection;
    std::chrono::microseconds m_spreadRoundTrip = kSpreadRoundTrip;
    std::map<QByteArray, WrittenFile> m_written;
};

} // namespace mirun
