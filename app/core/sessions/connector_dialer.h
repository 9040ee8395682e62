#pragma once

// The application's dialer: it prepares the host's identity (asking for its passphrase before any
// socket opens), then has the Connector open, verify and authenticate the connection with the
// workspace's trust store, saved passwords, keys and preferences as they are at dial time.

#include "core/sessions/session_dialer.h"
#include "core/ssh/mobile_prompts.h"

#include <memory>

namespace mirun {

class Workspace;

class ConnectorDialer : public SessionDialer {
public:
    // Neither is owned; both outlive the dialer.
    ConnectorDialer(Workspace& workspace, MobilePrompts& prompts);

    QCoro::Task<std::unique_ptr<SshConnection>>
    dial(Host host, std::shared_ptr<ConnectAttempt> attempt) override;

private:
    Workspace& m_workspace;
    MobilePrompts& m_prompts;
    // Expires with the dialer: a dial that resumes after it checks this before anything else.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace mirun
