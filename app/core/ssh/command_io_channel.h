#pragma once

// A command run to its end on an exec channel without a pseudo-terminal: its output and error
// output are collected on the I/O thread and handed over once, with the exit status.

#include "core/ssh/channel_opening.h"
#include "core/ssh/cross_thread_reply.h"
#include "core/ssh/io_channel.h"

#include <optional>

namespace mirun {

class SshIoWorker;

class CommandIoChannel : public IoChannel {
public:
    CommandIoChannel(SshIoWorker& worker, quint64 id, QByteArray command,
                     CrossThreadReply<ExecResult> completed);

    bool step() override;
    bool hasPendingWork() const override;
    quint64 arrivals() const override { return m_opening.arrivals(); }
    void close() override;
    void fail(std::exception_ptr failure) override;

private:
    bool failed();

    SshIoWorker& m_worker;
    ChannelOpening m_opening;
    std::optional<CrossThreadReply<ExecResult>> m_completed;
    ExecResult m_result;
};

} // namespace mirun
