/*
 * Posts the UI thread's requests to the I/O worker by channel id and passes the worker's output on
 * to signal listeners. Each delivered byte is reported to the link once: immediately, or for a
 * paced listener when it is taken. Output without a listener is held and flushed later from the
 * event loop. Once the channel is done, requests are dropped and further output is only
 * acknowledged.
 */
#include "core/ssh/ssh_channel.h"

#include "core/ssh/ssh_io_worker.h"
#include "core/ssh/terminal_io_channel.h"

#include <QMetaMethod>

#include <algorithm>
#include <utility>

namespace mirun {

SshChannel::SshChannel(std::shared_ptr<SshWorkerLink> link, quint64 id)
    : m_link(std::move(link))
    , m_id(id)
{}

SshChannel::~SshChannel()
{
    // Paced bytes never taken are given back here, or they would stay counted as undelivered on
    // the link that the whole connection shares.
    if (m_unacknowledged > 0)
        m_link->delivered(std::exchange(m_unacknowledged, 0));
    if (!m_done)
        m_link->post([id = m_id](SshIoWorker& worker) { worker.closeChannel(id); });
}

void SshChannel::write(QByteArray bytes)
{
    if (m_done || bytes.isEmpty())
        return;
    m_link->post([id = m_id, bytes = std::move(bytes)](SshIoWorker& worker) {
        worker.serve<TerminalIoChannel>(
            id, [&bytes](TerminalIoChannel& channel) { channel.write(bytes); });
    });
}

void SshChannel::windowChange(int columns, int rows, int pixelWidth, int pixelHeight)
{
    Q_UNUSED(pixelWidth);
    Q_UNUSED(pixelHeight);
    if (m_done)
        return;
    m_link->post([id = m_id, size = PtySize{columns, rows}](SshIoWorker& worker) {
        worker.serve<TerminalIoChannel>(
            id, [size](TerminalIoChannel& channel) { channel.windowChange(size); });
    });
}

void SshChannel::close()
{
    if (m_done)
        return;
    m_link->post([id = m_id](SshIoWorker& worker) { worker.closeChannel(id); });
    // Ends this side without waiting for the worker; -1 leaves the exit status empty.
    end(-1);
}

void SshChannel::outputTaken(qint64 bytes)
{
    // Clamped so that no byte is reported twice: with 100 outstanding, a claim of 150 reports 100.
    bytes = std::min(bytes, m_unacknowledged);
    if (bytes <= 0)
        return;
    m_unacknowledged -= bytes;
    m_link->delivered(bytes);
}

void SshChannel::deliver(const QByteArray& bytes, bool isErrorStream)
{
    // Counted before the emit below, so a slot that calls outputTaken() directly finds these bytes
    // outstanding.
    if (m_paced && !m_done)
        m_unacknowledged += bytes.size();
    else
        m_link->delivered(bytes.size());
    if (m_done)
        return;
    const QMetaMethod signal =
        QMetaMethod::fromSignal(isErrorStream ? &SshChannel::errorOutput : &SshChannel::output);
    QByteArray& pending = isErrorStream ? m_pendingErrorOutput : m_pendingOutput;
    // Keep order: while earlier bytes wait for their listener, later ones queue behind them.
    if (!isSignalConnected(signal) || !pending.isEmpty()) {
        pending.append(bytes);
        return;
    }
    if (isErrorStream)
        emit errorOutput(bytes);
    else
        emit output(bytes);
}

void SshChannel::connectNotify(const QMetaMethod& signal)
{
    const bool waiting =
        (signal == QMetaMethod::fromSignal(&SshChannel::output) && !m_pendingOutput.isEmpty()) ||
        (signal == QMetaMethod::fromSignal(&SshChannel::errorOutput) &&
         !m_pendingErrorOutput.isEmpty());
    if (!waiting || m_flushScheduled)
        return;
    // Not from inside connect(): the listener may still be setting itself up.
    m_flushScheduled = true;
    QMetaObject::invokeMethod(this, &SshChannel::flushPending, Qt::QueuedConnection);
}

void SshChannel::flushPending()
{
    // Cleared before emitting, so a listener connected from within a slot can schedule another
    // flush.
    m_flushScheduled = false;
    if (isSignalConnected(QMetaMethod::fromSignal(&SshChannel::output)) &&
        !m_pendingOutput.isEmpty())
        emit output(std::exchange(m_pendingOutput, {}));
    if (isSignalConnected(QMetaMethod::fromSignal(&SshChannel::errorOutput)) &&
        !m_pendingErrorOutput.isEmpty())
        emit errorOutput(std::exchange(m_pendingErrorOutput, {}));
}

void SshChannel::end(int exitStatus, std::exception_ptr failure)
{
    if (m_done)
        return;
    m_done = true;
    m_failure = std::move(failure);
    if (exitStatus >= 0)
        m_exitStatus = exitStatus;
    // Emitted after the fields are set, so slots can read the exit status and failure.
    emit done();
}

} // namespace mirun
