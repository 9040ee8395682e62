#pragma once

// Where an SftpEngine sends its packets: the SFTP channel of an SSH connection, or in tests a
// pipe to a local sftp-server. Sending never blocks; the transport keeps what it cannot pass on
// yet and reports how much that is, so the engine can hold back further writes.

#include <QByteArray>

namespace mirun {

class SftpTransport {
public:
    virtual ~SftpTransport() = default;

    virtual void send(QByteArray bytes) = 0;
    // Bytes handed to send() that have not left yet.
    virtual qint64 queuedBytes() const = 0;
};

} // namespace mirun
