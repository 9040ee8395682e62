#pragma once

// What a client sent, read from an OpenSSH server's log at LogLevel DEBUG3, which names every
// packet the server receives. Tests use it to prove that nothing reached the server after a
// point: a blocked connection sends no service or authentication request.

#include "support/sshd/sshd_server.h"

#include <QString>

namespace mirun::test {

// What the server logs once a client's connection has ended, whichever side ended it.
inline const QString sshdConnectionClosed = QStringLiteral("Connection closed");

// Packets the server received, by type.
struct SshdPackets {
    int keyExchanges = 0;           // SSH_MSG_KEXINIT
    int serviceRequests = 0;        // SSH_MSG_SERVICE_REQUEST
    int authenticationRequests = 0; // SSH_MSG_USERAUTH_REQUEST
    int connectionsClosed = 0;
};

SshdPackets sshdPackets(const QString& log);

// Waits (running the event loop) until the log holds `text` at least `count` times.
bool waitForLogCount(const SshdServer& server, const QString& text, int count,
                     int timeoutMs = 30000);

} // namespace mirun::test
