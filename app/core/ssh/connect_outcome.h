#pragma once

#include <QString>

#include <libssh/libssh.h>

namespace mirun {

// How a non-blocking TCP connect stands. The SSH library finds a failed connect only through
// poll()'s error flags, which its poll on Windows (select()) never raises: Windows marks the
// socket "exceptional" instead, so the library would wait on such a socket for good. The worker
// asks here first and fails the connection itself.
struct ConnectOutcome {
    enum class State { pending, connected, failed };
    State state = State::pending;
    QString error; // the operating system's message, when failed
};

// Looks without waiting. After a failure the socket's pending error has been taken.
ConnectOutcome connectOutcome(socket_t socket);

} // namespace mirun
