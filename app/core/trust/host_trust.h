#pragma once

#include "core/models/endpoint.h"
#include "core/storage/device_vault.h"
#include "core/storage/serial_queue.h"
#include "core/trust/trust_failures.h"
#include "core/trust/trusted_hosts.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace mirun {

// Trust on first use for server host keys. For each server (host and port; the user name plays
// no part) it remembers the fingerprint the user accepted the first time, and checks every
// later connection against it. The Connector calls verify from the SSH host-key callback
// before any credential is sent; the trusted hosts screen lists and forgets entries.
//
// verify and forget each run as one unit in this store's own queue, so two read-change-write
// sequences on the stored document never interleave and no accepted server is lost when two
// connections are checked at once. The document lives in the secure store.
class HostTrust {
public:
    // Asks the user whether to trust an unknown server: (endpoint, key type, fingerprint).
    // Answers true only when the user chose to trust it. May fail (for example a cancelled
    // attempt); the failure reaches verify's caller and nothing is stored.
    using Question =
        std::function<QCoro::Task<bool>(Endpoint endpoint, QString keyType, QString fingerprint)>;

    explicit HostTrust(DeviceVault vault);

    // Completes when the server is trusted: already remembered with this fingerprint, or
    // accepted through ask and stored. Fails with InvalidFingerprint, HostKeyChanged (never
    // asking), TrustDeclined, DocumentError (stored document unreadable) or SecureStoreError.
    QCoro::Task<> verify(Endpoint endpoint, QString keyType, QString fingerprint, Question ask);

    // The remembered servers in stored order, read afresh (not queued).
    QCoro::Task<QList<TrustedHost>> entries() const;

    // Removes the entry only while it still holds exactly this fingerprint, so a key that
    // changed after the screen read it is not forgotten by mistake.
    QCoro::Task<> forget(QString trustId, QString fingerprint);

    // "SHA256:" followed by 43 characters of unpadded standard base64.
    static bool isFingerprint(const QString& text);

private:
    QCoro::Task<> verifyUnit(Endpoint endpoint, QString keyType, QString fingerprint, Question ask);
    QCoro::Task<> forgetUnit(QString trustId, QString fingerprint);
    QCoro::Task<TrustedHosts> read() const;

    DeviceVault m_vault;
    SerialQueue m_queue;
};

} // namespace mirun
