#pragma once

// The SftpEngineLink of a client on an SSH connection: requests travel to the connection's I/O
// thread and reach the engine of the client's SftpIoChannel there.

#include "core/sftp/sftp_engine_link.h"

#include <QtGlobal>

#include <memory>

namespace mirun {

struct SshWorkerLink;

class SshSftpLink : public SftpEngineLink {
public:
    SshSftpLink(std::shared_ptr<SshWorkerLink> link, quint64 channelId);

    bool post(std::function<void(SftpEngine*)> function) override;
    void close() override;

private:
    std::shared_ptr<SshWorkerLink> m_link;
    quint64 m_channelId;
};

} // namespace mirun
