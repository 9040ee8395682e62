#include "core/ssh/keepalive.h"

#include "core/ssh/ssh_io_worker.h"

// ssh_send_keepalive is declared with the server functions but serves clients too.
#include <libssh/libssh.h>
#include <libssh/server.h>

namespace mirun {

Keepalive::Keepalive(SshIoWorker& worker, std::chrono::seconds interval)
    : m_worker(worker)
{
    QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { step(); });
    m_timer.start(interval);
}

void Keepalive::step()
{
    // Non-blocking, the library keeps a keepalive's reply pending until its next global request:
    // the first call settles the previous keepalive, the second sends the new one.
    ssh_send_keepalive(m_worker.session());
    ssh_send_keepalive(m_worker.session());
    // Queued: serving may end the connection, and with it this keepalive and its timer.
    QMetaObject::invokeMethod(&m_worker, &SshIoWorker::pump, Qt::QueuedConnection);
}

} // namespace mirun
