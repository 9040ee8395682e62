/*
 * Turns a tab's state into the words and colours shown for it. The status line and the tooltip
 * both start from statusLabel() and add the text of shellNote(), but only the status line also
 * asks shellNoteWorthShowing().
 */
#include "ui/terminal_screen/session_presentation.h"

#include "core/sessions/session_tab.h"

namespace mirun::ui {
namespace {

const QString separator = QStringLiteral(" · ");

} // namespace

QString tabName(const SessionTab& tab)
{
    return tab.host().name();
}

QString statusLabel(SessionStatus status)
{
    switch (status) {
    case SessionStatus::connecting:
        return QStringLiteral("Connecting");
    case SessionStatus::online:
        return QStringLiteral("Connected");
    case SessionStatus::offline:
        return QStringLiteral("Offline");
    }
    // Reached only by a value outside the enumerators; the label is then empty.
    return {};
}

QColor statusColour(SessionStatus status)
{
    switch (status) {
    case SessionStatus::connecting:
        return QColor::fromRgba(0xFFFFBC54);
    case SessionStatus::online:
        return QColor::fromRgba(0xFF71DF85);
    case SessionStatus::offline:
        return QColor::fromRgba(0xFFA8A8AA);
    }
    return {};
}

std::optional<QString> shellNote(const SessionTab& tab)
{
    // A shell still recorded on a tab that is not online gives no note.
    if (tab.status() != SessionStatus::online || !tab.shell())
        return std::nullopt;
    switch (*tab.shell()) {
    case ShellKind::fresh:
        return QStringLiteral("New shell");
    case ShellKind::newTmux:
        return QStringLiteral("New tmux session");
    case ShellKind::attachedTmux:
        return QStringLiteral("Reattached to tmux");
    }
    return std::nullopt;
}

// The shellNote() check comes first because it guarantees that tab.shell() holds a value to
// dereference. A fresh shell in generation 1 gives false, so the line reads "Connected" while the
// tooltip reads "Connected · New shell"; in generation 2 both carry the note.
bool shellNoteWorthShowing(const SessionTab& tab)
{
    if (!shellNote(tab))
        return false;
    return tab.generation() >= 2 || *tab.shell() != ShellKind::fresh;
}

QString statusText(const SessionTab& tab, bool roomForNote)
{
    const QString label = statusLabel(tab.status());
    if (roomForNote && shellNoteWorthShowing(tab))
        return label + separator + *shellNote(tab);
    return label;
}

QString statusToolTip(const SessionTab& tab)
{
    const QString label = statusLabel(tab.status());
    if (const std::optional<QString> note = shellNote(tab))
        return label + separator + *note;
    return label;
}

} // namespace mirun::ui
