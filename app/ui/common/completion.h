#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

namespace mirun::ui {

// A one-shot value that a coroutine can await, independent of any QObject's lifetime: a
// dialog completes it when it closes (or is destroyed) and the awaiting flow resumes on the
// next turn of the event loop, never inside the dialog's own event handler.
template <typename T> class Completion {
public:
    Completion()
        : m_state(std::make_shared<State>())
    {}

    // The first value wins; later calls do nothing.
    void complete(T value) const
    {
        if (m_state->value)
            return;
        m_state->value.emplace(std::move(value));
        if (!m_state->waiter)
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [state = m_state] {
                if (auto waiter = std::exchange(state->waiter, {}))
                    waiter.resume();
            },
            Qt::QueuedConnection);
    }

    bool isComplete() const { return m_state->value.has_value(); }

    auto operator co_await() const
    {
        struct Awaiter {
            std::shared_ptr<State> state;
            bool await_ready() const noexcept { return state->value.has_value(); }
            void await_suspend(std::coroutine_handle<> waiter) noexcept { state->waiter = waiter; }
            T await_resume() { return *state->value; }
        };
        return Awaiter{m_state};
    }

private:
    struct State {
        std::optional<T> value;
        std::coroutine_handle<> waiter;
    };
    std::shared_ptr<State> m_state;
};

} // namespace mirun::ui
