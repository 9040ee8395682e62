#include "core/ssh/terminal_io_channel.h"

#include "core/ssh/connection_failures.h"
#include "core/ssh/ssh_io_worker.h"

#include <libssh/libssh.h>

namespace mirun {

namespace {

// A flood of output costs one UI wake-up per batch, not per packet.
constexpr int kBatchBytes = 64 * 1024;

} // namespace

TerminalIoChannel::TerminalIoChannel(SshIoWorker& worker, quint64 id, ChannelSpec spec,
                                     CrossThreadReply<void> opened)
    : IoChannel(id)
    , m_worker(worker)
    , m_opening(std::move(spec))
    , m_opened(std::move(opened))
{}

bool TerminalIoChannel::failed()
{
    fail(std::make_exception_ptr(
        SshProtocolFailure(QString::fromUtf8(ssh_get_error(m_worker.session())))));
    return false;
}

bool TerminalIoChannel::step()
{
    const bool wasOpen = m_opening.isOpen();
    switch (m_opening.step(m_worker.session())) {
    case ChannelOpening::Progress::waiting:
        return true;
    case ChannelOpening::Progress::failed:
        return failed();
    case ChannelOpening::Progress::open:
        break;
    }
    if (!wasOpen && m_opened) {
        m_opened->resolve();
        m_opened.reset();
    }
    ssh_channel channel = m_opening.handle();

    if (m_pendingResize) {
        ssh_channel_change_pty_size(channel, m_pendingResize->columns, m_pendingResize->rows);
        m_pendingResize.reset();
    }
    while (!m_pendingInput.isEmpty()) {
        const int written = ssh_channel_write(
            channel, m_pendingInput.constData(),
            static_cast<uint32_t>(std::min<qsizetype>(m_pendingInput.size(), kBatchBytes)));
        if (written == SSH_ERROR)
            return failed();
        if (written <= 0)
            break; // the server's window is full; a window adjustment wakes us again
        m_pendingInput.remove(0, written);
    }

    if (!m_reading)
        return true;
    SshWorkerLink& link = m_worker.link();
    if (link.undelivered.load() > link.maxUndelivered) {
        // The flag goes up before the second look: a drain between a look and the flag would
        // otherwise see no flag to clear, send no wake-up, and leave reading paused for good.
        link.readingPaused = true;
        if (link.undelivered.load() > link.maxUndelivered)
            return true;
        link.readingPaused = false;
    }
    for (const bool errorStream : {false, true}) {
        QByteArray batch(kBatchBytes, Qt::Uninitialized);
        int length = 0;
        while (length < kBatchBytes) {
            const int read = ssh_channel_read_nonblocking(
                channel, batch.data() + length, static_cast<uint32_t>(kBatchBytes - length),
                errorStream);
            if (read <= 0)
                break;
            length += read;
        }
        if (length == 0)
            continue;
        batch.truncate(length);
        link.undelivered += length;
        if (link.queueOutput({id(), std::move(batch), errorStream}))
            emit m_worker.outputQueued();
    }
    if (ssh_channel_is_closed(channel) && ssh_channel_poll(channel, 0) <= 0 &&
        ssh_channel_poll(channel, 1) <= 0) {
        if (!ssh_is_connected(m_worker.session()))
            return lost();
        emit m_worker.channelEnded(id(), ssh_channel_get_exit_status(channel), nullptr);
        m_opening.release();
        return false;
    }
    return true;
}

// A channel also reads as closed once its connection is gone; that is no end of the shell.
bool TerminalIoChannel::lost()
{
    fail(std::make_exception_ptr(
        SocketFailure(QString::fromUtf8(ssh_get_error(m_worker.session())))));
    return false;
}

bool TerminalIoChannel::hasPendingWork() const
{
    ssh_channel channel = m_opening.handle();
    // The end counts too: a close that a flush took in would otherwise wait for a socket event
    // that never comes.
    return m_opening.isOpen() && m_reading &&
           (ssh_channel_poll(channel, 0) > 0 || ssh_channel_poll(channel, 1) > 0 ||
            ssh_channel_is_closed(channel));
}

void TerminalIoChannel::close()
{
    m_opening.close();
    settle(std::make_exception_ptr(ConnectionClosed()), nullptr);
}

void TerminalIoChannel::fail(std::exception_ptr failure)
{
    settle(failure, failure);
}

void TerminalIoChannel::settle(std::exception_ptr replyFailure, std::exception_ptr endFailure)
{
    if (m_opened)
        m_opened->fail(replyFailure);
    m_opened.reset();
    if (m_opening.isOpen())
        emit m_worker.channelEnded(id(), -1, endFailure);
    m_opening.release();
}

} // namespace mirun
