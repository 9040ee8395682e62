#pragma once

// Dialers for session books in tests: one that fails at once like an unreachable server, and one
// that logs in to the test sshd with its password account (as the Connector would once the host
// key is trusted).

#include "core/sessions/session_dialer.h"

namespace mirun::test {

class SshdServer;

class UnreachableDialer : public SessionDialer {
public:
    QCoro::Task<std::unique_ptr<SshConnection>>
    dial(Host host, std::shared_ptr<ConnectAttempt> attempt) override;
};

// Counts its dials.
class PasswordDialer : public SessionDialer {
public:
    // keepaliveSeconds 0 sends no keepalives.
    explicit PasswordDialer(const SshdServer& server, int keepaliveSeconds = 0)
        : m_server(server)
        , m_keepaliveSeconds(keepaliveSeconds)
    {}

    QCoro::Task<std::unique_ptr<SshConnection>>
    dial(Host host, std::shared_ptr<ConnectAttempt> attempt) override;

    int dials = 0;

private:
    const SshdServer& m_server;
    int m_keepaliveSeconds;
};

} // namespace mirun::test
