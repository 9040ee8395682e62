#pragma once

// The keepalive of an authenticated connection: a keepalive@openssh.com request every interval,
// sent from a timer on the I/O thread.

#include <QTimer>

#include <chrono>

namespace mirun {

class SshIoWorker;

class Keepalive {
public:
    Keepalive(SshIoWorker& worker, std::chrono::seconds interval);

    // One interval has passed: sends the next request.
    void step();

private:
    SshIoWorker& m_worker;
    QTimer m_timer;
};

} // namespace mirun
