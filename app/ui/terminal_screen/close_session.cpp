/*
 * Words the question from the tab's name, server and tmux setting, then waits for the dialog's
 * answer.
 */
#include "ui/terminal_screen/close_session.h"

#include "core/sessions/session_tab.h"
#include "ui/common/confirm_dialog.h"
#include "ui/terminal_screen/session_presentation.h"

namespace mirun::ui {

QString closeSessionTitle()
{
    return QStringLiteral("Close this session?");
}

QString closeSessionBody(const SessionTab& tab)
{
    const QString consequence =
        tab.host().tmux ? QStringLiteral("The remote tmux session can continue on the server.")
                        : QStringLiteral("The remote shell will close.");
    return tabName(tab) + QStringLiteral(" · ") + tab.host().endpoint.authority() +
           QLatin1Char('\n') + consequence;
}

// The tab is held by reference and read only while the question is built, before the co_await.
// Reading it afterwards would require the tab to outlive the open dialog.
QCoro::Task<bool> confirmCloseSession(QWidget* position, const SessionTab& tab)
{
    QCoro::Task<bool> asking =
        confirm(position, closeSessionTitle(), closeSessionBody(tab), QStringLiteral("Close"));
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

} // namespace mirun::ui
