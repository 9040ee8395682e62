/*
 * Finds the channel by id on the worker's thread each time a function runs, so a channel that has
 * gone meanwhile is noticed there.
 */
#include "core/sftp/ssh_sftp_link.h"

#include "core/sftp/sftp_io_channel.h"
#include "core/ssh/ssh_io_worker.h"

namespace mirun {

SshSftpLink::SshSftpLink(std::shared_ptr<SshWorkerLink> link, quint64 channelId)
    : m_link(std::move(link))
    , m_channelId(channelId)
{}

bool SshSftpLink::post(std::function<void(SftpEngine*)> function)
{
    return m_link->post([id = m_channelId, function = std::move(function)](SshIoWorker& worker) {
        bool served = false;
        worker.serve<SftpIoChannel>(id, [&](SftpIoChannel& channel) {
            served = true;
            function(&channel.engine());
        });
        // The function still runs without a channel, with nullptr, so that the request behind it
        // can fail its reply.
        if (!served)
            function(nullptr);
    });
}

void SshSftpLink::close()
{
    m_link->post([id = m_channelId](SshIoWorker& worker) { worker.closeChannel(id); });
}

} // namespace mirun
