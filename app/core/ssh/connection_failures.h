#pragma once

// The ways a connection attempt can end, one type each, and the words the connection banner
// shows for them. The trust failures (HostKeyChanged, TrustDeclined) come from the host trust
// store; shell opening adds TmuxUnavailable.

#include "core/failure.h"

#include <exception>

namespace mirun {

// The attempt was cancelled, or the user dismissed a prompt.
class ConnectionCancelled : public Failure {
public:
    ConnectionCancelled()
        : Failure(QStringLiteral("Connection cancelled"))
    {}
};

// The selected key is missing or cannot be decoded (wrong passphrase included).
class IdentityUnavailable : public Failure {
public:
    IdentityUnavailable()
        : Failure(QStringLiteral("The selected key is unavailable"))
    {}
};

// tmux could not be started for the session.
class TmuxUnavailable : public Failure {
public:
    TmuxUnavailable()
        : Failure(QStringLiteral("tmux is unavailable"))
    {}
};

// A time limit ran out; the message names what was being waited for ("SSH negotiation").
class ConnectionTimedOut : public Failure {
public:
    using Failure::Failure;
};

// The TCP connection could not be made or broke; carries the operating system's message.
class SocketFailure : public Failure {
public:
    using Failure::Failure;
};

// Every allowed method was rejected, or the server closed the connection while authenticating.
class AuthenticationFailed : public Failure {
public:
    using Failure::Failure;
};

// The SSH library reported an error outside the cases above (for example no common algorithm).
class SshProtocolFailure : public Failure {
public:
    using Failure::Failure;
};

// The connection was closed by its owner (or ended) while an operation on it was waiting.
class ConnectionClosed : public Failure {
public:
    ConnectionClosed()
        : Failure(QStringLiteral("Connection closed"))
    {}
};

// The connection banner's text for a failure; "Shell disconnected" for none. A changed host key
// gets its own panel on screen; for it this returns the panel's title.
QString connectionBannerText(const std::exception_ptr& failure);

} // namespace mirun
