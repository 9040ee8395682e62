#pragma once

// Waiting on real sessions in tests: a real server answers in its own time, so tests let the
// event loop run until what they expect has happened (or give up after a generous limit).

#include <QString>

#include <functional>

namespace mirun {
class SessionTab;
}

namespace mirun::testing {

// Runs the event loop until the condition holds; false when it never did within the limit.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 60000);

// Everything the tab's terminal holds in its shown buffer, scrollback included.
QString sessionText(const SessionTab& tab);

} // namespace mirun::testing
