#pragma once

// Turns an endpoint into an authenticated SSH connection for one session tab. It opens the TCP
// socket under the connection timeout, has the connection negotiate the transport, checks the
// server's host key with the host trust store before any authentication message is sent, then
// authenticates: public key with each identity, password (the saved one once, silently, then
// the dialog) and keyboard-interactive, as far as the server allows each method. Every dialog
// goes through MobilePrompts with the negotiation timer stopped while it is open.
//
// The Connector keeps no state between calls. It fails with ConnectionCancelled, TrustDeclined,
// HostKeyChanged, ConnectionTimedOut, SocketFailure, AuthenticationFailed or the error as
// reported (connection_failures.h maps each to its banner text).

#include "core/models/endpoint.h"
#include "core/models/preferences.h"
#include "core/ssh/connect_attempt.h"
#include "core/ssh/identity.h"
#include "core/ssh/mobile_prompts.h"
#include "core/ssh/ssh_connection.h"
#include "core/storage/device_vault.h"

#include <QCoroTask>

#include <memory>

namespace mirun {

class HostTrust;

// The result of a connection: the authenticated client, owned by the caller from now on, and
// the host-key fingerprint that was accepted.
struct VerifiedConnection {
    std::unique_ptr<SshConnection> client;
    QString fingerprint;
};

class Connector {
public:
    // The trust store checks host keys; the vault keeps saved passwords.
    Connector(HostTrust& trust, DeviceVault vault);

    QCoro::Task<VerifiedConnection> connect(Endpoint endpoint, Preferences preferences,
                                            MobilePrompts& prompts,
                                            std::shared_ptr<ConnectAttempt> attempt,
                                            Identities identities);

private:
    HostTrust& m_trust;
    DeviceVault m_vault;
};

} // namespace mirun
