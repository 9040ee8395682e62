#pragma once

// An SFTP request failed: the server's status code and message, or a reply that could not be
// read (status badMessage), or the SFTP channel ended (status connectionLost).

#include "core/failure.h"

namespace mirun {

class SftpFailure : public Failure {
public:
    SftpFailure(quint32 status, QString message)
        : Failure(std::move(message))
        , m_status(status)
    {}

    quint32 status() const noexcept { return m_status; }

    static SftpFailure malformed()
    {
        return {5, QStringLiteral("The server sent a malformed SFTP reply")};
    }
    static SftpFailure channelEnded() { return {7, QStringLiteral("The SFTP session ended")}; }

private:
    quint32 m_status;
};

} // namespace mirun
