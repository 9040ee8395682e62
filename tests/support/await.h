#pragma once

// Runs a coroutine to its end from a test, on a nested event loop, and hands back its result
// or rethrows its failure. QCoro::waitFor never returns when the awaited task throws, so tests
// that expect a failure must use this instead.

#include <QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

namespace mirun::testing {

namespace detail {

template <typename T> struct AwaitState {
    QEventLoop loop;
    bool done = false;
    std::exception_ptr failure;
    std::conditional_t<std::is_void_v<T>, bool, std::optional<T>> value{};
};

template <typename T>
QCoro::Task<> runToEnd(std::shared_ptr<AwaitState<T>> state, QCoro::Task<T> task)
{
    try {
        if constexpr (std::is_void_v<T>)
            co_await task;
        else
            state->value.emplace(co_await task);
    } catch (...) {
        state->failure = std::current_exception();
    }
    state->done = true;
    state->loop.quit();
}

} // namespace detail

// Gives up (throwing std::runtime_error) after the time limit, so a hang fails one test
// instead of the whole run.
template <typename T>
T await(QCoro::Task<T> task, std::chrono::milliseconds limit = std::chrono::seconds(60))
{
    auto state = std::make_shared<detail::AwaitState<T>>();
    detail::runToEnd(state, std::move(task));
    if (!state->done) {
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &state->loop, &QEventLoop::quit);
        timer.start(limit);
        state->loop.exec();
    }
    if (!state->done)
        throw std::runtime_error("the awaited task did not finish in time");
    if (state->failure)
        std::rethrow_exception(state->failure);
    if constexpr (!std::is_void_v<T>)
        return std::move(*state->value);
}

} // namespace mirun::testing
