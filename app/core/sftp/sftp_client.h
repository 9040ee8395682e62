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

#include "core/sftp/protocol/sftp_types.h"

#include <QCoroTask>
#include <QObject>

#include <functional>
#include <memory>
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
    // go out as many pipelined requests).
    QCoro::Task<> write(SftpHandle handle, quint64 offset, QByteArray bytes);
    QCoro::Task<> close(SftpHandle handle);

    // Ends the session at once: waiting operations fail.
    void close();
    bool isClosed() const { return m_closed; }
    // The session ended under the client (the connection closed or was lost).
    void linkEnded();

signals:
    // The session ended: closed here or lost. Emitted once.
    void closed();

private:
    template <typename T, typename Call> QCoro::Task<T> request(Call call);

    std::shared_ptr<SftpEngineLink> m_link;
    SftpServerInfo m_info;
    bool m_closed = false;
    struct PendingReply {
        std::function<bool()> settled;
        std::function<void()> fail;
    };
    std::vector<PendingReply> m_pending;
};

} // namespace mirun
