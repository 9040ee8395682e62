#pragma once

// How the session book gets an authenticated connection for a tab: identity preparation, the
// host-key check and authentication. The application gives the book a dialer built on the
// Connector; tests give it one that logs in to the test server directly. A dial fails with one
// of the connection failure kinds, which the book keeps on the tab.

#include "core/models/host.h"
#include "core/ssh/connect_attempt.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace mirun {

class SshConnection;

// A dial is cancelled through its attempt (closing the tab, reconnecting, shutting down): that
// closes its client, so whatever the dial or the shell opening waits for fails at once.
class SessionDialer {
public:
    virtual ~SessionDialer() = default;
    virtual QCoro::Task<std::unique_ptr<SshConnection>>
    dial(Host host, std::shared_ptr<ConnectAttempt> attempt) = 0;
};

} // namespace mirun
