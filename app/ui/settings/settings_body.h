#pragma once

// The base of the settings screens' bodies: finds the Scope above it once it is placed, and
// rebuilds (once per turn of the event loop) whenever the Workspace reports a change, so every
// body shows what is stored now. Bodies read the Workspace and the platform services from here.

#include "ui/root/scope.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace mirun {
class Workspace;
}

namespace mirun::ui {

// Saves the workspace after a settings change. A write the store refuses is taken back out of
// memory (the body rebuilds to what is stored) and the user is told at `position`.
void persistSettings(QWidget* position, Workspace* workspace);

class SettingsBody : public QWidget {
    Q_OBJECT

public:
    explicit SettingsBody(QWidget* parent = nullptr);

    Workspace* workspace() const;
    Scope* scope() const { return m_scope; }

protected:
    // Brings the body up to date with the Workspace (which may be null).
    virtual void rebuild() = 0;
    // Asks for a rebuild on the next turn of the event loop.
    void scheduleRebuild();

    bool event(QEvent* event) override;

private:
    void attachScope();
    void followWorkspace();

    QPointer<Scope> m_scope;
    QMetaObject::Connection m_workspaceConnection;
    QTimer m_rebuild;
};

} // namespace mirun::ui
