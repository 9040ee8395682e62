#pragma once

// The connection questions as the application's own dialogs, opened over whatever page is on
// top of the navigator when the question comes, whichever screen started the connection. With
// no navigator (the window is gone) every question counts as dismissed.

#include "core/ssh/mobile_prompts.h"
#include "ui/common/navigator.h"

namespace mirun::ui {

class DialogPrompts : public MobilePrompts {
public:
    static inline const QString trustTitle = QStringLiteral("Trust this server?");
    static inline const QString trustAction = QStringLiteral("Trust and connect");
    static inline const QString saveLabel = QStringLiteral("Save password on this device");
    static inline const QString refusedPassword =
        QStringLiteral("The server did not accept that password.");

    // Keeps its own copy of the key: the application's may go first.
    explicit DialogPrompts(NavigatorKey navigator)
        : m_navigator(std::move(navigator))
    {}

    QCoro::Task<bool> trust(Endpoint endpoint, QString keyType, QString fingerprint) override;
    QCoro::Task<std::optional<PasswordReply>> password(Endpoint endpoint, bool refused) override;
    QCoro::Task<std::optional<QString>> passphrase(QString keyName) override;
    QCoro::Task<std::optional<QStringList>> challenge(Endpoint endpoint,
                                                      KeyboardInteractiveRequest request) override;

private:
    const NavigatorKey m_navigator;
};

} // namespace mirun::ui
