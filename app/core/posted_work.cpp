#include "core/posted_work.h"

#include <QCoreApplication>
#include <QEvent>

namespace mirun {

void finishPostedWork()
{
    // Each round settles what the previous one woke; a handful covers the deepest chain here
    // (a screen's deletion completes a dialog, whose flow ends and deletes its own page).
    constexpr int rounds = 6;
    for (int round = 0; round < rounds; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace mirun
