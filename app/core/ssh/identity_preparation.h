#pragma once

// Before a connection opens its socket, the key it will offer is read from the secure store and
// decoded on the background worker, asking for its passphrase first when it is encrypted. So the
// passphrase dialog is never timed, and a wrong passphrase ends the attempt without contacting
// the server.

#include "core/models/key_info.h"
#include "core/ssh/connect_attempt.h"
#include "core/ssh/identity.h"
#include "core/ssh/mobile_prompts.h"
#include "core/storage/device_vault.h"

#include <QCoroTask>
#include <QList>

#include <memory>

namespace mirun {

// keyId: the host's key, else the preferred key; empty means no key (an empty list).
// Fails with IdentityUnavailable (key record or private text missing, text unreadable, wrong
// passphrase) or ConnectionCancelled (passphrase dialog dismissed, attempt cancelled).
QCoro::Task<Identities> prepareIdentities(QString keyId, QList<KeyInfo> keys, DeviceVault vault,
                                          MobilePrompts& prompts,
                                          std::shared_ptr<ConnectAttempt> attempt);

} // namespace mirun
