#pragma once

// Shared by the UI-side objects of one connection and its I/O worker: the way to reach the worker
// while it exists, and the amount of channel output queued towards the UI thread.

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>

namespace mirun {

class SshIoWorker;

// Reading pauses while this much output waits for the UI thread, so a slow UI cannot make the
// queue grow without bound; the server then waits on the channel window. A terminal shows output
// a few milliseconds per frame (see OutputPacer), so this is a few frames' worth: more would only
// sit in memory while typing waits behind it.
inline constexpr qint64 kMaxUndelivered = 2 * 1024 * 1024;

// A batch of one channel's output on its way to the UI thread.
struct ChannelOutput {
    quint64 id = 0;
    QByteArray bytes;
    bool isErrorStream = false;
};

struct SshWorkerLink {
    std::mutex mutex;
    SshIoWorker* worker = nullptr;
    std::atomic<qint64> undelivered{0};
    std::atomic_bool readingPaused{false};
    // The pause threshold; tests lower it.
    std::atomic<qint64> maxUndelivered{kMaxUndelivered};

    // Output waiting for the UI thread, in the order it was read. The worker wakes the UI thread
    // only when the list was empty, and the UI thread takes it whole: during a flood that is one
    // event per connection per turn of the event loop rather than one per batch, so Qt never
    // delivers a backlog of hundreds of output events in one pass.
    std::mutex outputMutex;
    std::vector<ChannelOutput> output;

    // Queues output (I/O thread); true when the UI thread must be woken for it.
    bool queueOutput(ChannelOutput batch);
    // Everything queued so far (UI thread).
    std::vector<ChannelOutput> takeOutput();

    // Runs the function on the I/O thread; false when the worker is already gone.
    bool post(std::function<void(SshIoWorker&)> function);
    // The UI thread has taken `bytes` of channel output.
    void delivered(qint64 bytes);
};

} // namespace mirun
