#pragma once

// Opens one session channel without blocking, a step per call: the channel, then a
// pseudo-terminal when asked, then the shell, exec or subsystem request. Owns the library's
// channel handle for every channel kind.

#include "core/ssh/libssh_handles.h"
#include "core/ssh/ssh_types.h"

#include <QByteArray>

#include <optional>

namespace mirun {

// What a session channel is opened for.
struct ChannelSpec {
    std::optional<PtySize> pty;
    // Empty: the shell request; otherwise the exec request with this command.
    QByteArray command;
    // Not empty: the subsystem request with this name (such as "sftp") instead of shell or exec.
    QByteArray subsystem;
};

class ChannelOpening {
public:
    enum class Progress { waiting, open, failed };

    explicit ChannelOpening(ChannelSpec spec)
        : m_spec(std::move(spec))
    {}

    // Steps on; `open` once the server accepted the request, and from then on.
    Progress step(ssh_session_struct* session);
    bool isOpen() const { return m_stage == Stage::open && m_handle; }
    ssh_channel_struct* handle() const { return m_handle.get(); }
    // Sends the channel's close when it is open; the handle stays until release().
    void close();
    void release() { m_handle.reset(); }

private:
    enum class Stage { opening, requestingPty, starting, open };

    ChannelSpec m_spec;
    Stage m_stage = Stage::opening;
    ChannelHandle m_handle;
};

} // namespace mirun
