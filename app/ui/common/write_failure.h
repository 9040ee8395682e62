#pragma once

// How a screen tells the user that a change did not stay. The workspace has already taken a
// refused write back out of memory, so the screen shows what is stored; the user is told why.

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <exception>

namespace mirun::ui {

// The store's own sentence when it gave one, else "Preferences failed to save".
QString writeFailureText(const std::exception& error);

// Awaits `write`; when the store refuses it the failure is logged and shown at `position`.
QCoro::Task<> reportWriteFailure(QPointer<QWidget> position, QCoro::Task<> write);

} // namespace mirun::ui
