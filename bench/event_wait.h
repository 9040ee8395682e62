#pragma once

// How the benchmarks wait on the UI thread for something to happen.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <functional>

namespace mirun::bench {

// Runs the event loop until `condition` holds. The thread sleeps between events, as the
// application's event loop does: a loop that polls for events without waiting keeps the UI
// thread on the processor all the time, and on a loaded machine the scheduler then makes it wait
// behind the other busy threads, which is a stall the application would not have.
inline bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QTimer look; // wakes the loop to look at the condition again
    look.setTimerType(Qt::PreciseTimer);
    look.start(1);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return condition();
}

} // namespace mirun::bench
