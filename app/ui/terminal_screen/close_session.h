#pragma once

// The question asked before a session tab is closed: the tab's name and server, and whether the
// remote shell ends with it or a tmux session lives on.

#include <QCoro/QCoroTask>
#include <QString>

class QWidget;

namespace mirun {
class SessionTab;
}

namespace mirun::ui {

QString closeSessionTitle();
QString closeSessionBody(const SessionTab& tab);
// True when the user chose "Close".
QCoro::Task<bool> confirmCloseSession(QWidget* position, const SessionTab& tab);

} // namespace mirun::ui
