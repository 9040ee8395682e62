#pragma once

// The application root: it holds the loaded Workspace, places the Scope above every screen,
// owns the navigator with the home screen at its root and wraps the lock gate around the
// navigator, so the lock covers every page and dialog.

#include "platform/platform_services.h"
#include "ui/common/navigator.h"

#include <QWidget>

#include <memory>

namespace mirun {
class SessionBook;
class Workspace;
} // namespace mirun

namespace mirun::ui {

class AppLifecycle;
class DialogPrompts;
class LockGate;
class Scope;

class MirunApp : public QWidget {
    Q_OBJECT

public:
    MirunApp(std::shared_ptr<Workspace> workspace, PlatformServices services,
             QWidget* parent = nullptr);
    ~MirunApp() override;

    Workspace* workspace() const { return m_workspace.get(); }
    // The open sessions; null only without a workspace.
    SessionBook* book() const { return m_book.get(); }
    Scope& scope() const { return *m_scope; }
    Navigator& navigator() const { return *m_navigator; }
    // The navigator's handle for code outside any screen (connection prompts).
    const NavigatorKey& navigatorKey() const { return m_navigatorKey; }
    LockGate& lockGate() const { return *m_gate; }
    AppLifecycle& lifecycle() const { return *m_lifecycle; }

private:
    // Follows the Workspace after each change it notifies.
    void rebuild();

    std::shared_ptr<Workspace> m_workspace;
    std::unique_ptr<DialogPrompts> m_prompts;
    // Declared after what it uses, so it disconnects every session before they go.
    std::unique_ptr<SessionBook> m_book;
    Scope* m_scope;
    Navigator* m_navigator;
    NavigatorKey m_navigatorKey;
    LockGate* m_gate;
    AppLifecycle* m_lifecycle;
};

} // namespace mirun::ui
