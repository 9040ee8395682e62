#pragma once

// A pause inside a test coroutine that lets the event loop run, for tests that need another
// task to go first. Header-only, so test executables need none of QCoro's compiled code
// (which the Windows build does not have). It resumes from a single-shot timer rather than
// awaiting QTimer::timeout through QCoro: that signal is private, Qt hands its slots a null
// QPrivateSignal argument, and QCoro's forwarding lambda binds a reference to it, which
// UndefinedBehaviorSanitizer rightly reports.

#include <QCoro/QCoroTask>
#include <QTimer>

#include <chrono>
#include <coroutine>

namespace mirun::testing {

inline QCoro::Task<> sleepFor(std::chrono::milliseconds duration)
{
    struct Pause {
        std::chrono::milliseconds duration;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) const
        {
            QTimer::singleShot(duration, [waiter] { waiter.resume(); });
        }
        void await_resume() const noexcept {}
    };
    co_await Pause{duration};
}

} // namespace mirun::testing
