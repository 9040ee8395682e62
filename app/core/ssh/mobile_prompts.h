#pragma once

// Every question a connection asks the user, as modal dialogs over whatever page is on top.
// The Connector calls these during negotiation (through its timer's interact, so time spent in
// a dialog is never counted) and identity preparation asks for a key's passphrase. The screens
// layer implements it with the shared confirm and fields dialogs; tests answer it directly.

#include "core/models/endpoint.h"
#include "core/ssh/ssh_types.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace mirun {

// The answer of the password dialog.
struct PasswordReply {
    QString password;
    // "Save password on this device" was ticked.
    bool save = false;
};

class MobilePrompts {
public:
    virtual ~MobilePrompts() = default;

    // "Trust this server?": true only when "Trust and connect" was pressed.
    virtual QCoro::Task<bool> trust(Endpoint endpoint, QString keyType, QString fingerprint) = 0;
    // "Password for " + user name; none when cancelled. `refused`: the server has just turned
    // down the password this attempt offered (typed or saved).
    virtual QCoro::Task<std::optional<PasswordReply>> password(Endpoint endpoint, bool refused) = 0;
    // "Unlock private key"; none when cancelled.
    virtual QCoro::Task<std::optional<QString>> passphrase(QString keyName) = 0;
    // "Verify " + user name: one answer per prompt, in prompt order; none when cancelled.
    virtual QCoro::Task<std::optional<QStringList>>
    challenge(Endpoint endpoint, KeyboardInteractiveRequest request) = 0;
};

} // namespace mirun
