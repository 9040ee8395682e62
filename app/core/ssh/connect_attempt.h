#pragma once

// One running connection of a session tab. Its owner cancels it (closing or reconnecting the
// tab, shutting down) and the Connector cancels it when the user dismisses a prompt. Cancelling
// closes the attempt's client at once, which ends whatever network step is waiting; every wait
// of the attempt checks the flag afterwards, so a cancelled attempt neither asks nor saves.

#include "core/ssh/ssh_connection.h"

#include <QPointer>

namespace mirun {

class ConnectAttempt {
public:
    bool cancelled() const { return m_cancelled; }
    // Sets cancelled for good and closes the client when there is one. Safe to call again.
    void cancel();

    // The attempt's client, while it is being connected (not owned). A client handed to an
    // attempt that is already cancelled is closed at once.
    SshConnection* client() const { return m_client; }
    void setClient(SshConnection* client);

private:
    bool m_cancelled = false;
    QPointer<SshConnection> m_client;
};

} // namespace mirun
