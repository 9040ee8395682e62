#pragma once

// What the home screen does with sessions and saved servers: Quick Connect, opening a new
// session for a host and showing a tab in the terminal screen, and the saved-server actions of
// a host tile. Every operation takes the screen position it runs from and reads the Workspace
// and the SessionBook through the Scope above it.

#include "core/models/host.h"

#include <QCoro/QCoroTask>

class QWidget;

namespace mirun {
class SessionTab;
}

namespace mirun::ui {

struct HomeTexts {
    static inline const QString removeTitle = QStringLiteral("Remove server?");
    static inline const QString removeAction = QStringLiteral("Remove");
};

// Asks for an unsaved Host with the Quick Connect dialog and, while `context` still exists,
// opens a session for it.
QCoro::Task<> quick(QWidget* context);
// Adds a session for the host to the SessionBook (which starts connecting) and opens it. Null
// when there is no session book.
SessionTab* newConnection(QWidget* context, Host host);
// Selects the tab and pushes the terminal screen above the current page.
void openTab(QWidget* context, SessionTab* tab);

// Saves "Duplicate"'s copy of the host.
void duplicateHost(QWidget* context, const Host& host);
// Saves the host with its favourite flag inverted; the id stays, so it replaces the host.
void toggleFavorite(QWidget* context, const Host& host);
// Asks "Remove server?" and, when confirmed, removes every host with this id and persists. Open
// sessions of the host, its saved password and its trusted key stay.
QCoro::Task<> deleteHost(QWidget* context, Host host);
// Opens the host form for the host and waits until it is closed.
QCoro::Task<> editSavedHost(QWidget* context, Host host);
// Opens the host form for a new server.
QCoro::Task<> addServer(QWidget* context);

} // namespace mirun::ui
