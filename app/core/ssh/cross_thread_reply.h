#pragma once

// The answer to one request handed to a connection's I/O thread. Either side may settle it (the
// I/O thread with the result, the UI thread with ConnectionClosed when the connection is closed
// under it); the first one wins and the other is ignored. The UI thread awaits its future.

#include <QFuture>
#include <QPromise>

#include <atomic>
#include <exception>
#include <memory>

namespace mirun {

template <typename T> class CrossThreadReply {
public:
    CrossThreadReply()
        : m_state(std::make_shared<State>())
    {
        m_state->promise.start();
    }

    QFuture<T> future() const { return m_state->promise.future(); }
    bool settled() const { return m_state->settled.load(); }

    template <typename U = T> void resolve(U&& value) const requires(!std::is_void_v<T>)
    {
        if (claim()) {
            m_state->promise.addResult(std::forward<U>(value));
            m_state->promise.finish();
        }
    }

    void resolve() const requires std::is_void_v<T>
    {
        if (claim())
            m_state->promise.finish();
    }

    void fail(std::exception_ptr failure) const
    {
        if (claim()) {
            m_state->promise.setException(std::move(failure));
            m_state->promise.finish();
        }
    }

private:
    bool claim() const { return !m_state->settled.exchange(true); }

    struct State {
        QPromise<T> promise;
        std::atomic_bool settled{false};
    };
    std::shared_ptr<State> m_state;
};

} // namespace mirun
