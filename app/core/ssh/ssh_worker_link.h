#pragma once

// Shared by the UI-side objects of one connection and its I/O worker: the way to reach the worker
// while it exists, and the amount of channel output queued towards the UI thread.

#include <QtGlobal>

#include <atomic>
#include <functional>
#include <mutex>

namespace mirun {

class SshIoWorker;

// Reading pauses while this much output waits for the UI thread, so a slow UI cannot make the
// queue grow without bound; the server then waits on the channel window. A terminal shows output
// a few milliseconds per frame (see OutputPacer), so this is a few frames' worth: more would only
// sit in memory while typing waits behind it.
inline constexpr qint64 kMaxUndelivered = 2 * 1024 * 1024;

struct SshWorkerLink {
    std::mutex mutex;
    SshIoWorker* worker = nullptr;
    std::atomic<qint64> undelivered{0};
    std::atomic_bool readingPaused{false};
    // The pause threshold; tests lower it.
    std::atomic<qint64> maxUndelivered{kMaxUndelivered};

    // Runs the function on the I/O thread; false when the worker is already gone.
    bool post(std::function<void(SshIoWorker&)> function);
    // The UI thread has taken `bytes` of channel output.
    void delivered(qint64 bytes);
};

} // namespace mirun
