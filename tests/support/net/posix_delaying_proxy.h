#pragma once

// A TCP proxy on 127.0.0.1 that holds every byte for a fixed time in each direction, to stand in
// for a long link (this kernel has no netem). A 10 ms delay each way makes a 20 ms round trip.
// It runs on threads of its own (one per connection), so the process it serves keeps its own
// event loop free; it reads as fast as it can and never limits bandwidth itself. Its threads run
// on the server's processors when MIRUN_SSHD_CPUS names them (support/server_processors.h).

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <list>
#include <thread>

namespace mirun::test {

class DelayingProxy {
public:
    DelayingProxy(quint16 targetPort, std::chrono::milliseconds oneWayDelay);
    ~DelayingProxy();
    DelayingProxy(const DelayingProxy&) = delete;
    DelayingProxy& operator=(const DelayingProxy&) = delete;

    quint16 port() const { return m_port; }

private:
    void accept();
    void relay(int client);

    quint16 m_targetPort;
    std::chrono::milliseconds m_delay;
    int m_listener = -1;
    quint16 m_port = 0;
    std::atomic_bool m_stopping{false};
    std::thread m_acceptor;
    std::list<std::thread> m_relays;
};

} // namespace mirun::test
