#pragma once

// One channel of a connection as its I/O thread serves it. SshIoWorker owns the connection's
// channels and, whenever the socket or a request from the UI thread wakes it, calls step() on
// each; a channel kind (shell, command, later SFTP) is a subclass that keeps its own state and
// its own replies to the UI thread.
//
// Adding a kind: subclass IoChannel, open the library channel with ChannelOpening (a shell, an
// exec or a subsystem request such as "sftp"), move bytes in step() without ever blocking, and
// settle every awaited CrossThreadReply in step() or fail(). A UI-thread request reaches it as a
// function posted through SshWorkerLink::post: the function calls worker.addChannel() or
// worker.serve<Kind>(id, ...) on the I/O thread and hands over a CrossThreadReply whose future the
// UI thread awaits with co_await (SshConnection::request shows the shape).

#include <QtGlobal>

#include <exception>

namespace mirun {

class IoChannel {
public:
    explicit IoChannel(quint64 id)
        : m_id(id)
    {}
    virtual ~IoChannel() = default;
    IoChannel(const IoChannel&) = delete;
    IoChannel& operator=(const IoChannel&) = delete;

    quint64 id() const { return m_id; }

    // Moves whatever can move now: opening steps, queued input, output the library holds.
    // Returns false once the channel is finished (its end reported); the worker then drops it.
    virtual bool step() = 0;
    // Whether step() has work that no socket event would announce: output or an end already
    // taken into the library's buffers (by a flush that read the socket, for example).
    virtual bool hasPendingWork() const = 0;
    // How often the server's data or end reached the library for this channel so far
    // (ChannelOpening::arrivals).
    virtual quint64 arrivals() const = 0;
    // The UI thread closed the channel: close it politely and settle what is awaited with
    // ConnectionClosed. The worker drops it afterwards.
    virtual void close() = 0;
    // The connection ended: settle what is awaited with this failure and release the library's
    // channel. The worker drops it afterwards.
    virtual void fail(std::exception_ptr failure) = 0;

private:
    quint64 m_id;
};

} // namespace mirun
