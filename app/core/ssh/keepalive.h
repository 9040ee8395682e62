#pragma once

// The keepalive of an authenticated connection: a keepalive@openssh.com request every interval,
// sent from a timer on the I/O thread. It also notices a hung link (a frozen server, a path that
// stopped forwarding with both sockets open): when several intervals pass in a row with nothing
// at all from the server, the connection counts as lost, as OpenSSH's ServerAliveCountMax does.
//
// What counts as hearing from the server is the library's own count of bytes read from the
// socket: replies are often read inside the library's calls (the keepalive's own, the pump after
// it), where no read notification ever fires, and an idle session would be taken for lost.

#include <QTimer>

#include <chrono>
#include <libssh/libssh.h>

namespace mirun {

class SshIoWorker;

class Keepalive {
public:
    // Silent intervals tolerated; the next one ends the connection.
    static constexpr int kMaxSilentIntervals = 3;

    Keepalive(SshIoWorker& worker, std::chrono::seconds interval);
    ~Keepalive();
    Keepalive(const Keepalive&) = delete;
    Keepalive& operator=(const Keepalive&) = delete;

    // One interval has passed: sends the next request. False once the server has been silent
    // for too long.
    bool step();

private:
    SshIoWorker& m_worker;
    QTimer m_timer;
    // Filled in by the library on every socket read and write of the session.
    ssh_counter_struct m_socketBytes{};
    quint64 m_bytesReadBefore = 0;
    int m_silentIntervals = 0;
};

} // namespace mirun
