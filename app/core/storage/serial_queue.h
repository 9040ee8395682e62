#pragma once

#include <QCoroTask>

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace mirun {

// A one-shot signal that coroutines can wait for. Waiters are resumed from the event loop,
// never inside open(), so whoever opens the gate finishes its own step first.
class Gate {
public:
    bool isOpen() const { return m_open; }
    void open();

    auto operator co_await() noexcept
    {
        struct Awaiter {
            Gate& gate;
            bool await_ready() const noexcept { return gate.m_open; }
            void await_suspend(std::coroutine_handle<> waiter) { gate.m_waiters.push_back(waiter); }
            void await_resume() const noexcept {}
        };
        return Awaiter{*this};
    }

private:
    bool m_open = false;
    std::vector<std::coroutine_handle<>> m_waiters;
};

// Runs asynchronous units one after another on the UI thread: a unit starts when the previous
// one has finished, successfully or not. This is what keeps two read-change-write sequences on
// the same stored document from interleaving. Each caller sees its own unit's result or failure;
// a failed unit never blocks the next.
//
// A unit is a callable returning a QCoro::Task. Inside a coroutine, name it before handing it
// over (`auto unit = [...] {...}; co_await queue.run(std::move(unit));`): GCC 12 destroys a
// lambda written inside a co_await expression twice.
class SerialQueue {
public:
    SerialQueue()
        : m_tail(openGate())
    {}

    template <typename Unit> auto run(Unit unit) -> decltype(unit())
    {
        auto previous = m_tail;
        auto finished = std::make_shared<Gate>();
        m_tail = finished;
        // The unit and both gates live in this coroutine's frame, so the queue may go away
        // while units are still pending.
        struct OpenOnExit {
            std::shared_ptr<Gate> gate;
            ~OpenOnExit() { gate->open(); }
        } openOnExit{finished};
        co_await *previous;
        co_return co_await unit();
    }

    // True while no unit is running or waiting.
    bool isIdle() const { return m_tail->isOpen(); }

private:
    static std::shared_ptr<Gate> openGate()
    {
        auto gate = std::make_shared<Gate>();
        gate->open();
        return gate;
    }

    std::shared_ptr<Gate> m_tail;
};

} // namespace mirun
