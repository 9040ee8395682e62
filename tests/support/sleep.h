#pragma once

// A pause inside a test coroutine that lets the event loop run, for tests that need another
// task to go first. Built on a timer and QCoro's header-only signal awaiting, so test
// executables need none of QCoro's compiled code (which the Windows build does not have).

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>

namespace mirun::testing {

inline QCoro::Task<> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await qCoro(&timer, &QTimer::timeout);
}

} // namespace mirun::testing
