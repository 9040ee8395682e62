/*
 * Asks a non-blocking connect for its result without waiting, so a caller can repeat the question
 * until the socket settles.
 */
#include "core/ssh/connect_outcome.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>

namespace mirun {

ConnectOutcome connectOutcome(socket_t socket)
{
    pollfd watched{socket, POLLOUT, 0};
    if (::poll(&watched, 1, 0) <= 0)
        return {};
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
        error = errno;
    if (error == 0 && (watched.revents & (POLLERR | POLLHUP)) == 0)
        return {ConnectOutcome::State::connected, {}};
    // A hang-up can be flagged while SO_ERROR reads 0; ECONNRESET then supplies the text.
    return {ConnectOutcome::State::failed,
            QString::fromLocal8Bit(std::strerror(error != 0 ? error : ECONNRESET))};
}

} // namespace mirun
