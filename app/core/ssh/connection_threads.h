#pragma once

// Every connection's I/O thread, so the application can wind them all down before it exits. A
// thread otherwise goes by itself once its worker ends, through the event loop, which no longer
// runs after the application's loop has returned. UI thread only.

#include <QDeadlineTimer>

#include <memory>

class QThread;

namespace mirun {

struct SshWorkerLink;

class ConnectionThreads {
public:
    // The thread of a new connection; it is deleted here or by the connection once finished.
    static void add(QThread* thread, std::shared_ptr<SshWorkerLink> link);
    // The thread has finished and is about to be deleted by its connection.
    static void remove(QThread* thread);
    // Ends every connection, lets the UI thread settle what that wakes (replies, queued
    // signals, deferred deletions) and waits for every thread until the deadline; the threads
    // that ended are deleted. False when some thread was still running at the deadline (a name
    // lookup cannot be interrupted); it is left alone.
    static bool joinAll(QDeadlineTimer deadline);
    // The one deadline for winding down when the application quits (about 2 s), started at its
    // first use, so several parts joining at quit share it.
    static QDeadlineTimer quitDeadline();
};

} // namespace mirun
