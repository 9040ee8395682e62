#pragma once

// The SFTP channel kind of a connection's I/O thread: a session channel with the "sftp"
// subsystem, carrying one SftpEngine. step() writes the engine's queued requests as far as the
// server's window allows and feeds the engine everything the channel received. The channel asks
// for a receive window as large as its read buffer, so pipelined reads are not capped by the
// library's default window on a long link.

#include "core/sftp/protocol/sftp_engine.h"
#include "core/sftp/protocol/sftp_transport.h"
#include "core/ssh/channel_opening.h"
#include "core/ssh/cross_thread_reply.h"
#include "core/ssh/io_channel.h"

#include <optional>

namespace mirun {

class SshIoWorker;

class SftpIoChannel : public IoChannel, private SftpTransport {
public:
    SftpIoChannel(SshIoWorker& worker, quint64 id, CrossThreadReply<SftpServerInfo> started);
    ~SftpIoChannel() override;

    SftpEngine& engine() { return m_engine; }

    bool step() override;
    bool hasPendingWork() const override;
    quint64 arrivals() const override { return m_opening.arrivals(); }
    void close() override;
    void fail(std::exception_ptr failure) override;

private:
    void send(QByteArray bytes) override;
    qint64 queuedBytes() const override { return m_outgoing.size() - m_sent; }
    // False when the library failed.
    bool flush();
    bool end();

    SshIoWorker& m_worker;
    ChannelOpening m_opening;
    std::optional<CrossThreadReply<SftpServerInfo>> m_started;
    QByteArray m_outgoing;
    qsizetype m_sent = 0;
    QByteArray m_readBuffer;
    // Bytes read since the receive window was last topped up to the buffer's size.
    qint64 m_takenSinceTopUp = 0;
    // Declared last: it fails its replies (and may call send()) while the rest still exists.
    SftpEngine m_engine{*this};
};

} // namespace mirun
