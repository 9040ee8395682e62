#pragma once

// How a session tab is named and described in the terminal screen's chrome: the tab's name,
// its status label and colour, and the shell note of the current connection. Shared by the
// header, the tab strip, the banner and the close dialog so they always agree.

#include "core/sessions/session_types.h"

#include <QColor>
#include <QString>

#include <optional>

namespace mirun {
class SessionTab;
}

namespace mirun::ui {

// The host's label, or the endpoint's host when the label is empty.
QString tabName(const SessionTab& tab);
QString statusLabel(SessionStatus status);
QColor statusColour(SessionStatus status);
// "New shell", "New tmux session" or "Reattached to tmux"; only while online with a known shell.
std::optional<QString> shellNote(const SessionTab& tab);
// A plain first shell says nothing new; a reconnection or a tmux session does.
bool shellNoteWorthShowing(const SessionTab& tab);
// The status line: the label, with the note when it is worth showing and there is room.
QString statusText(const SessionTab& tab, bool roomForNote);
// The status tooltip: the label, with the note whenever there is one.
QString statusToolTip(const SessionTab& tab);

} // namespace mirun::ui
