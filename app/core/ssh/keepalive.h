#pragma once

// The keepalive of an authenticated connection: a keepalive@openssh.com request every interval,
// sent from a timer on the I/O thread. It also notices a hung link (a frozen server, a path that
// stopped forwarding with both sockets open): when several intervals pass in a row with nothing
// at all from the server, the connection counts as lost, as OpenSSH's ServerAliveCountMax does.

#include <QTimer>

#include <chrono>

namespace mirun {

class SshIoWorker;

class Keepalive {
public:
    // Silent intervals tolerated; the next one ends the connection.
    static constexpr int kMaxSilentIntervals = 3;

    Keepalive(SshIoWorker& worker, std::chrono::seconds interval);

    // Something arrived from the server.
    void heard() { m_silentIntervals = 0; }
    // One interval has passed: sends the next request. False once the server has been silent
    // for too long.
    bool step();

private:
    SshIoWorker& m_worker;
    QTimer m_timer;
    int m_silentIntervals = 0;
};

} // namespace mirun
