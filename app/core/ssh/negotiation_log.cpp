#include "core/ssh/negotiation_log.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

namespace mirun {

std::optional<QString> negotiatedHostKeyAlgorithm(std::string_view logLine)
{
    constexpr std::string_view marker = "Negotiated ";
    const size_t start = logLine.find(marker);
    if (start == std::string_view::npos)
        return std::nullopt;
    std::string_view methods = logLine.substr(start + marker.size());
    const size_t firstComma = methods.find(',');
    if (firstComma == std::string_view::npos)
        return std::nullopt;
    methods.remove_prefix(firstComma + 1);
    const std::string_view hostKey = methods.substr(0, methods.find(','));
    if (hostKey.empty() || hostKey.find_first_of(" \t\r\n") != std::string_view::npos)
        return std::nullopt;
    return QString::fromLatin1(hostKey.data(), static_cast<qsizetype>(hostKey.size()));
}

void NegotiationLog::listen()
{
    m_hostKeyAlgorithm.reset();
    ssh_set_log_callback(&NegotiationLog::received);
    ssh_set_log_userdata(this);
    // The line is logged at the debug level in some 0.10 releases and at info in others.
    ssh_set_log_level(SSH_LOG_DEBUG);
}

void NegotiationLog::stop()
{
    ssh_set_log_level(SSH_LOG_NOLOG);
    ssh_set_log_userdata(nullptr);
}

void NegotiationLog::received(int, const char*, const char* line, void* self)
{
    if (!self || !line)
        return;
    auto* log = static_cast<NegotiationLog*>(self);
    // A re-key negotiates again with the same host key; the first exchange is what was asked.
    if (!log->m_hostKeyAlgorithm)
        log->m_hostKeyAlgorithm = negotiatedHostKeyAlgorithm(line);
}

} // namespace mirun
