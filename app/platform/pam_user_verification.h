#pragma once

#include "platform/user_verification.h"

#include <functional>
#include <optional>

namespace mirun {

// What PAM asks during a verification, for the dialog that answers it.
struct PamPrompt {
    QString reason;  // why the application verifies the user
    QString message; // PAM's prompt text, for example "Password: "
    bool echo = false;
    QString alert{}; // after a refused answer: that it was refused; empty at first
};

// Verifies the current user with a PAM conversation. PAM runs on a thread of its own (modules
// may block for seconds); each prompt is answered on the UI thread by `ask`, which shows our
// own dialog and gives none when the user cancels. A mistyped password is asked for again, up
// to `maxAttempts` answers in all, as the system's own dialogs do; only then is it a refusal.
class PamUserVerification : public UserVerification {
public:
    using Asker = std::function<QCoro::Task<std::optional<QString>>(PamPrompt)>;

    static inline const QString defaultService = QStringLiteral("mirun");
    static constexpr int maxAttempts = 3;
    static inline const QString refusedAlert =
        QStringLiteral("That password was not accepted. Try again.");

    // `configDir` overrides /etc/pam.d (tests pass a folder with their own service file).
    explicit PamUserVerification(Asker ask, QString service = defaultService,
                                 QString configDir = {});

    QCoro::Task<QList<VerificationMethod>> enrolledMethods() override;
    QCoro::Task<bool> verify(QString reason) override;

    // The asker that shows the password dialog of the desktop.
    static Asker dialogAsker();

private:
    Asker m_ask;
    QString m_service;
    QString m_configDir;
};

} // namespace mirun
