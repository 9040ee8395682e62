#pragma once

// Reading a private-key text the user imports or generates, to make its public record. The
// private text itself is stored elsewhere exactly as given; this only checks that it is one
// readable key of an accepted kind and derives what the key list shows: the public line and
// whether the key is protected by a passphrase. The SSH library does the actual key parsing
// and decryption; the PEM armour and the OpenSSH container header are read here first so that
// kinds we do not accept are refused before the library sees them.

#include "core/failure.h"
#include "core/models/key_info.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

namespace mirun {

// The text is not one readable key of an accepted kind, or the passphrase does not open it.
// The message is the sentence the key manager shows; detail says why, for logs and tests,
// and never holds key material.
class KeyUnreadable : public Failure {
public:
    static inline const QString text =
        QStringLiteral("Could not read the key. Check its format and passphrase.");

    explicit KeyUnreadable(QString detail)
        : Failure(text)
        , m_detail(std::move(detail))
    {}

    const QString& detail() const noexcept { return m_detail; }

private:
    QString m_detail;
};

// What the key list needs to know about a private key.
struct InspectedKey {
    QString publicKey; // "<algorithm> <base64 public blob> <name>"
    bool encrypted = false;
};

// Whether the text is protected by a passphrase: an OpenSSH key whose cipher is not "none",
// or a PEM key with a DEK-Info header. A text that is not a key of an accepted kind counts as
// not encrypted; reading it will fail with its own message later. Cheap: no key derivation.
bool isPrivateKeyEncrypted(const QString& privateText);

// The same test for a text that must be one key of an accepted kind: throws KeyUnreadable when
// it is not (a public key, a certificate, any other text), before anything else is asked.
bool privateKeyEncryption(const QString& privateText);

// Reads the key and builds its public line with `name` as the comment. Blocking, and slow for
// encrypted keys (the key derivation): call it on a worker thread. Throws KeyUnreadable.
InspectedKey readPrivateKey(const QString& name, const QString& privateText,
                            const std::optional<QString>& passphrase);

// readPrivateKey on a background worker; the caller's event loop keeps running meanwhile.
QCoro::Task<InspectedKey> readPrivateKeyInBackground(QString name, QString privateText,
                                                     std::optional<QString> passphrase);

// The public record of a key the user imports or generates: the given id and name, the public
// line and the encrypted flag. Runs on a background worker; fails with KeyUnreadable. This is
// the inspection Workspace::addKey runs before it stores anything.
QCoro::Task<KeyInfo> inspectPrivateKey(QString id, QString name, QString privateText,
                                       std::optional<QString> passphrase);

} // namespace mirun
