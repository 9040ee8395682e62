#pragma once

// The body of the home screen's Settings tab: three groups of rows ("Connection", "Security",
// "App") that edit the user's Preferences and the app lock, and lead to the secondary pages.
// Every change is saved at once; there is no apply step.

#include "core/models/preferences.h"
#include "ui/settings/settings_body.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

namespace mirun::ui {

class DropDownBox;
class LinkRow;
class SettingRow;
class SwitchRow;
class Value;

class SettingsPage : public SettingsBody {
    Q_OBJECT

public:
    static inline const QString keepaliveTitle = QStringLiteral("Keepalive interval");
    static inline const QString timeoutTitle = QStringLiteral("Connection timeout");
    static inline const QString preferredKeyTitle = QStringLiteral("Preferred key");
    static inline const QString noKeyText = QStringLiteral("None");
    static inline const QString lockTitle = QStringLiteral("Windows Hello app lock");
    static inline const QString lockSetUpFirst =
        QStringLiteral("Set up Windows Hello in Windows sign-in settings first.");
    static inline const QString lockUnavailable = QStringLiteral("Windows Hello was unavailable.");
    static inline const QString enableLockReason = QStringLiteral("Enable Mirun app lock");
    static inline const QString disableLockReason = QStringLiteral("Turn off Mirun app lock");
    // The preferred-key drop-down's widest share of the window.
    static constexpr qreal preferredKeyShare = 0.34;

    // A whole number of seconds a number dialog accepts.
    struct SecondsRange {
        int minimum;
        int maximum;
    };
    static constexpr SecondsRange keepaliveRange{0, 600};
    static constexpr SecondsRange timeoutRange{3, 180};
    // The number in `text` when it is a whole number within `range`.
    static std::optional<int> parseSeconds(const QString& text, SecondsRange range);
    static QString rangeNote(SecondsRange range);
    static QString rangeMessage(SecondsRange range);

    explicit SettingsPage(QWidget* parent = nullptr);

    SettingRow* keepaliveRow() const { return m_keepalive; }
    SettingRow* timeoutRow() const { return m_timeout; }
    DropDownBox* preferredKey() const { return m_preferredKey; }
    SwitchRow* lockSwitch() const { return m_lock; }
    // The link row with this title, or null.
    LinkRow* link(const QString& title) const;

    QCoro::Task<> editKeepalive();
    QCoro::Task<> editTimeout();
    // Asks user verification, then switches the lock to `on`.
    QCoro::Task<> switchLock(bool on);

protected:
    void rebuild() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    QCoro::Task<> editSeconds(QString title, SecondsRange range, int Preferences::*field);
    void choosePreferredKey(int index);
    void fitPreferredKey();

    SettingRow* m_keepalive;
    Value* m_keepaliveValue;
    SettingRow* m_timeout;
    Value* m_timeoutValue;
    DropDownBox* m_preferredKey;
    SwitchRow* m_lock;
    QList<LinkRow*> m_links;
    QPointer<QWidget> m_window;
    bool m_lockBusy = false;
};

} // namespace mirun::ui
