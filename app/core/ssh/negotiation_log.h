#pragma once

// libssh 0.10 names the algorithms a key exchange settled on only in its log, in one line:
// "Negotiated <kex>,<host key>,<cipher>,...". The host-key algorithm (rsa-sha2-512 for an RSA
// key, say) is what the trust question names, so the I/O thread listens to that log while it
// negotiates. libssh's log level and callback are per thread, and an I/O thread serves one
// session, so no other connection's lines arrive here.

#include <QString>

#include <optional>
#include <string_view>

namespace mirun {

// The host-key algorithm of a "Negotiated ..." line; none for any other line.
std::optional<QString> negotiatedHostKeyAlgorithm(std::string_view logLine);

class NegotiationLog {
public:
    // Starts listening on the calling thread; call before the session connects.
    void listen();
    // Stops listening: nothing more is logged on this thread.
    void stop();
    const std::optional<QString>& hostKeyAlgorithm() const { return m_hostKeyAlgorithm; }

private:
    static void received(int priority, const char* function, const char* line, void* self);

    std::optional<QString> m_hostKeyAlgorithm;
};

} // namespace mirun
