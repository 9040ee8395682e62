#include "ui/settings/settings_body.h"

#include "core/storage/workspace.h"
#include "ui/common/write_failure.h"
#include "ui/root/scope.h"

#include <QEvent>

namespace mirun::ui {

void persistSettings(QWidget* position, Workspace* workspace)
{
    reportWriteFailure(position, workspace->persist());
}

SettingsBody::SettingsBody(QWidget* parent)
    : QWidget(parent)
{
    m_rebuild.setSingleShot(true);
    m_rebuild.setInterval(0);
    connect(&m_rebuild, &QTimer::timeout, this, [this] { rebuild(); });
}

Workspace* SettingsBody::workspace() const
{
    return m_scope ? m_scope->workspace() : nullptr;
}

void SettingsBody::scheduleRebuild()
{
    // A change may come from inside one of the body's own buttons; rebuilding later keeps that
    // button alive until its handler has returned.
    if (!m_rebuild.isActive())
        m_rebuild.start();
}

bool SettingsBody::event(QEvent* event)
{
    const bool handled = QWidget::event(event);
    // Bodies are made before they are placed under the application's Scope.
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        attachScope();
    return handled;
}

void SettingsBody::attachScope()
{
    Scope* scope = Scope::find(this);
    if (scope == m_scope)
        return;
    if (m_scope)
        disconnect(m_scope, nullptr, this, nullptr);
    m_scope = scope;
    if (m_scope)
        connect(m_scope, &Scope::changed, this, &SettingsBody::followWorkspace);
    followWorkspace();
}

void SettingsBody::followWorkspace()
{
    disconnect(m_workspaceConnection);
    if (Workspace* current = workspace())
        m_workspaceConnection =
            connect(current, &Workspace::changed, this, &SettingsBody::scheduleRebuild);
    scheduleRebuild();
}

} // namespace mirun::ui
