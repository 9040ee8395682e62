#include "core/ssh/keepalive.h"

#include "core/ssh/ssh_io_worker.h"

// ssh_send_keepalive is declared with the server functions but serves clients too.
#include <libssh/libssh.h>
#include <libssh/server.h>

namespace mirun {

Keepalive::Keepalive(SshIoWorker& worker, std::chrono::seconds interval)
    : m_worker(worker)
{
    ssh_set_counters(m_worker.session(), &m_socketBytes, nullptr);
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
        // Queued: either may end the connection, and with it this keepalive and its timer.
        if (step())
            QMetaObject::invokeMethod(&m_worker, &SshIoWorker::pump, Qt::QueuedConnection);
        else
            QMetaObject::invokeMethod(&m_worker, &SshIoWorker::serverSilent, Qt::QueuedConnection);
    });
    m_timer.start(std::chrono::duration_cast<std::chrono::milliseconds>(interval));
}

Keepalive::~Keepalive()
{
    ssh_set_counters(m_worker.session(), nullptr, nullptr);
}

bool Keepalive::step()
{
    if (m_socketBytes.in_bytes != m_bytesReadBefore)
        m_silentIntervals = 0;
    m_bytesReadBefore = m_socketBytes.in_bytes;
    if (++m_silentIntervals > kMaxSilentIntervals)
        return false;
    // Non-blocking, the library keeps a keepalive's reply pending until its next global request:
    // the first call settles the previous keepalive, the second sends the new one.
    ssh_send_keepalive(m_worker.session());
    ssh_send_keepalive(m_worker.session());
    return true;
}

} // namespace mirun
