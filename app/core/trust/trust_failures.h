#pragma once

#include "core/failure.h"

#include <QString>

// How a host-key check can fail. The Connector lets these reach the session tab as they are,
// and the connection banner words each of them.

namespace mirun {

// The server presented a key other than the one the user trusted before. Nothing was sent to
// it; the connection stays blocked until the user forgets the old fingerprint.
class HostKeyChanged : public Failure {
public:
    HostKeyChanged(QString remembered, QString presented);

    const QString& remembered() const noexcept { return m_remembered; }
    const QString& presented() const noexcept { return m_presented; }

private:
    QString m_remembered;
    QString m_presented;
};

// The user did not accept an unknown server's key.
class TrustDeclined : public Failure {
public:
    TrustDeclined();
};

// The trusted hosts kept on this device could not be read (a damaged document, a secure store
// that refused), so no key can be checked: the connection is blocked before authentication.
// The message carries the reason.
class TrustStoreUnreadable : public Failure {
public:
    using Failure::Failure;
};

// The fingerprint handed over is not "SHA256:" followed by 43 unpadded base64 characters.
class InvalidFingerprint : public Failure {
public:
    InvalidFingerprint();
};

} // namespace mirun
