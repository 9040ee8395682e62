#pragma once

// The I/O side of an SshChannel: a session channel with a pseudo-terminal running the login shell
// or a command, its output streamed to the UI thread in batches (queued in SshWorkerLink, then
// channelEnded). Reading pauses while too much output waits for the UI thread (SshWorkerLink).

#include "core/ssh/channel_opening.h"
#include "core/ssh/cross_thread_reply.h"
#include "core/ssh/io_channel.h"

#include <optional>

namespace mirun {

class SshIoWorker;

class TerminalIoChannel : public IoChannel {
public:
    // `opened` resolves once the shell or command runs.
    TerminalIoChannel(SshIoWorker& worker, quint64 id, ChannelSpec spec,
                      CrossThreadReply<void> opened);

    // Output is read only once the UI thread holds the channel, so no batch can arrive before
    // anyone listens.
    void startReading() { m_reading = true; }
    void write(const QByteArray& bytes) { m_pendingInput += bytes; }
    void windowChange(PtySize size) { m_pendingResize = size; }

    bool step() override;
    bool hasPendingWork() const override;
    quint64 arrivals() const override { return m_opening.arrivals(); }
    void close() override;
    void fail(std::exception_ptr failure) override;

private:
    bool failed();
    bool lost();
    void settle(std::exception_ptr replyFailure, std::exception_ptr endFailure);

    SshIoWorker& m_worker;
    ChannelOpening m_opening;
    std::optional<CrossThreadReply<void>> m_opened;
    bool m_reading = false;
    QByteArray m_pendingInput;
    std::optional<PtySize> m_pendingResize;
};

} // namespace mirun
