#pragma once

// OpenSSH's sftp-server run over a pipe, with the client's SftpEngine on the test's own thread:
// the whole client (engine, SftpClient, transfers) against the real server program, without an
// SSH connection. Extra arguments reach sftp-server (for example "-P posix-rename" to hide that
// extension). The server starts in `directory`.

#include "core/sftp/protocol/sftp_engine.h"
#include "core/sftp/protocol/sftp_transport.h"
#include "core/sftp/sftp_client.h"

#include <QObject>
#include <QProcess>

#include <functional>
#include <memory>
#include <optional>

namespace mirun::test {

class LocalSftpServer : public QObject, public SftpTransport {
    Q_OBJECT

public:
    explicit LocalSftpServer(QString directory, QStringList arguments = {});
    ~LocalSftpServer() override;

    // Greets the server and hands back a client on it; throws what the greeting failed with.
    std::unique_ptr<SftpClient> openClient();
    // The server process dies without a goodbye.
    void kill();

    // A filter between client and server: for each request (its type and the bytes after its
    // id) it may answer with a status code instead of passing the request on, as a server would
    // that refuses it.
    using Refusal = std::function<std::optional<quint32>(quint8 type, QByteArrayView body)>;
    void refuse(Refusal refusal) { m_refusal = std::move(refusal); }

    void send(QByteArray bytes) override;
    qint64 queuedBytes() const override;

private:
    class Link;
    QProcess m_process;
    std::unique_ptr<SftpEngine> m_engine;
    std::shared_ptr<Link> m_link;
    Refusal m_refusal;
};

} // namespace mirun::test
