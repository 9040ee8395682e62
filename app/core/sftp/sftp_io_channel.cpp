#include "core/sftp/sftp_io_channel.h"

#include "core/sftp/protocol/sftp_failure.h"
#include "core/ssh/ssh_io_worker.h"

#include <libssh/libssh.h>

namespace mirun {

namespace {

// Also the receive window the channel keeps open: twice the engine's read window, so that even
// just before a top-up (below) the window never caps the reads in flight on a long link.
constexpr qsizetype kReadBuffer = 2 * SftpEngine::kReadWindow;
// The library tops the receive window up to a read's size whenever the read asks for more than
// the window and the buffered bytes hold: asking for the whole buffer on every read sent the
// server a window adjustment for every packet it sent (a packet to encrypt, send and handle on
// both sides per 32 KiB). Reads ask for that much only once this many bytes were taken since
// the last top-up, and for no more than the window still covers in between.
constexpr qsizetype kTopUpAfter = kReadBuffer / 4;
constexpr qsizetype kWriteSlice = 256 * 1024;
// One step hands the engine at most this much, so other channels get their turn.
constexpr qint64 kStepBytes = 16 * 1024 * 1024;

ChannelSpec sftpSpec()
{
    ChannelSpec spec;
    spec.subsystem = "sftp";
    return spec;
}

std::exception_ptr endedFailure()
{
    return std::make_exception_ptr(SftpFailure::channelEnded());
}

} // namespace

SftpIoChannel::SftpIoChannel(SshIoWorker& worker, quint64 id,
                             CrossThreadReply<SftpServerInfo> started)
    : IoChannel(id)
    , m_worker(worker)
    , m_opening(sftpSpec())
    , m_started(std::move(started))
{}

SftpIoChannel::~SftpIoChannel()
{
    fail(endedFailure());
}

void SftpIoChannel::send(QByteArray bytes)
{
    if (m_sent > 0 && m_sent >= m_outgoing.size() / 2) {
        m_outgoing.remove(0, m_sent);
        m_sent = 0;
    }
    m_outgoing.append(bytes);
}

bool SftpIoChannel::flush()
{
    ssh_channel channel = m_opening.handle();
    while (m_sent < m_outgoing.size()) {
        const qsizetype slice = std::min<qsizetype>(m_outgoing.size() - m_sent, kWriteSlice);
        const int written =
            ssh_channel_write(channel, m_outgoing.constData() + m_sent, uint32_t(slice));
        if (written == SSH_ERROR)
            return false;
        if (written <= 0)
            break; // the server's window is full; its adjustment wakes us again
        m_sent += written;
        if (written < slice)
            break;
    }
    if (m_sent == m_outgoing.size()) {
        m_outgoing.clear();
        m_sent = 0;
    }
    return true;
}

bool SftpIoChannel::step()
{
    switch (m_opening.step(m_worker.session())) {
    case ChannelOpening::Progress::waiting:
        return true;
    case ChannelOpening::Progress::failed:
        fail(endedFailure());
        return false;
    case ChannelOpening::Progress::open:
        break;
    }
    if (m_started) {
        m_engine.start(*m_started);
        m_started.reset();
        m_readBuffer.resize(kReadBuffer);
    }
    ssh_channel channel = m_opening.handle();
    if (!flush())
        return end();
    qint64 handed = 0;
    while (handed < kStepBytes) {
        // Asking for a whole buffer also grows the receive window to its size.
        const bool topUp = m_takenSinceTopUp >= kTopUpAfter;
        const qsizetype ask = topUp ? m_readBuffer.size() : m_readBuffer.size() - kTopUpAfter;
        const int read =
            ssh_channel_read_timeout(channel, m_readBuffer.data(), uint32_t(ask), 0, 0);
        if (read == SSH_ERROR)
            return end();
        if (topUp)
            m_takenSinceTopUp = 0;
        if (read <= 0)
            break;
        m_takenSinceTopUp += read;
        m_engine.receive(QByteArrayView(m_readBuffer.constData(), read));
        handed += read;
        if (!flush())
            return end();
    }
    m_engine.pump();
    if (!flush())
        return end();
    if ((ssh_channel_is_eof(channel) || ssh_channel_is_closed(channel)) &&
        ssh_channel_poll(channel, 0) <= 0)
        return end();
    return true;
}

bool SftpIoChannel::end()
{
    fail(endedFailure());
    return false;
}

bool SftpIoChannel::hasPendingWork() const
{
    if (!m_opening.isOpen())
        return false;
    ssh_channel channel = m_opening.handle();
    return ssh_channel_poll(channel, 0) > 0 ||
           (queuedBytes() > 0 && ssh_channel_window_size(channel) > 0);
}

void SftpIoChannel::close()
{
    m_opening.close();
    fail(endedFailure());
}

void SftpIoChannel::fail(std::exception_ptr)
{
    // Callers see the session's end as one SFTP failure, whatever ended the connection.
    if (m_started) {
        m_started->fail(endedFailure());
        m_started.reset();
    }
    m_engine.fail(endedFailure());
    m_opening.release();
}

} // namespace mirun
