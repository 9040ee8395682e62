#pragma once

// The app lock, wrapped around the navigator so that it covers every page and every dialog.
// While covered, the content stays alive (sessions keep running) but is hidden: it is not
// painted and cannot take the keyboard focus; the lock screen lies on top.

#include "platform/user_verification.h"
#include "ui/root/app_lifecycle.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

namespace mirun::ui {

class LockScreen;

class LockGate : public QWidget {
    Q_OBJECT

public:
    static inline const QString unlockReason =
        QStringLiteral("Unlock Mirun to access your servers");
    static inline const QString cancelledMessage =
        QStringLiteral("Unlock was cancelled. Try again.");
    static inline const QString unavailableMessage = QStringLiteral(
        "Windows Hello is unavailable. Check your Windows sign-in settings and retry.");

    LockGate(QWidget* content, std::shared_ptr<UserVerification> verification,
             QWidget* parent = nullptr);

    // The Workspace's lock setting, given again at every rebuild of the root.
    void setLockEnabled(bool enabled);
    bool lockEnabled() const { return m_lockEnabled; }

    // No value until the lock setting is first seen on; then true until a successful unlock.
    std::optional<bool> locked() const { return m_locked; }
    bool unlocking() const { return m_unlocking; }
    bool obscured() const { return m_obscured; }
    std::optional<QString> lockMessage() const { return m_lockMessage; }
    bool covered() const { return m_covered; }

    QWidget* content() const { return m_content; }
    LockScreen* lockScreen() const { return m_lockScreen; }

    // A lifecycle change, ignored entirely while the setting is off or an unlock runs.
    void handleLifecycle(AppLifecycleState state);
    // Asks OS user verification; a second call while one runs does nothing.
    QCoro::Task<> unlock();

signals:
    void stateChanged();

private:
    void rebuild();

    QWidget* m_content;
    LockScreen* m_lockScreen;
    std::shared_ptr<UserVerification> m_verification;
    QPointer<QWidget> m_focusBeforeCover;
    bool m_lockEnabled = false;
    std::optional<bool> m_locked;
    bool m_unlocking = false;
    bool m_obscured = false;
    std::optional<QString> m_lockMessage;
    bool m_covered = false;
};

} // namespace mirun::ui
