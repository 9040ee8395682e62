#pragma once

// Opens one session channel without blocking, a step per call: the channel, then a
// pseudo-terminal when asked, then the shell, exec or subsystem request. Owns the library's
// channel handle for every channel kind, and counts what the server sends on it.

#include "core/ssh/libssh_handles.h"
#include "core/ssh/ssh_types.h"

#include <QByteArray>
#include <QtGlobal>

#include <memory>
#include <optional>

struct ssh_channel_callbacks_struct;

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

    explicit ChannelOpening(ChannelSpec spec);
    ~ChannelOpening();
    // The library keeps a pointer to this object while the channel lives.
    ChannelOpening(const ChannelOpening&) = delete;
    ChannelOpening& operator=(const ChannelOpening&) = delete;

    // Steps on; `open` once the server accepted the request, and from then on.
    Progress step(ssh_session_struct* session);
    bool isOpen() const { return m_stage == Stage::open && m_handle; }
    ssh_channel_struct* handle() const { return m_handle.get(); }
    // Sends the channel's close when it is open; the handle stays until release().
    void close();
    void release();
    // How many times the server's data, end of file or close reached the library's buffers for
    // this channel. The library takes them in whenever it reads the socket, during any call on
    // the session (reading another stream or channel, a flush): a count that moved since a
    // channel last read tells of output that no socket event will announce any more.
    quint64 arrivals() const { return m_arrivals; }

private:
    enum class Stage { opening, requestingPty, starting, open };

    ChannelSpec m_spec;
    Stage m_stage = Stage::opening;
    ChannelHandle m_handle;
    std::unique_ptr<ssh_channel_callbacks_struct> m_callbacks;
    quint64 m_arrivals = 0;
};

} // namespace mirun
