#include "core/keys/key_inspection.h"

#include "core/background.h"
#include "core/keys/pem_block.h"
#include "core/keys/ssh_wire.h"

#include <libssh/libssh.h>
#include <memory>
#include <stdexcept>

namespace mirun {
namespace {

const QByteArray openSshLabel = "OPENSSH PRIVATE KEY";
const QByteArray rsaLabel = "RSA PRIVATE KEY";
const QByteArray ecLabel = "EC PRIVATE KEY";
const QByteArray openSshMagic = QByteArray("openssh-key-v1", 15); // with its NUL

struct OpenSshHeader {
    QByteArray cipher;
    std::uint32_t keyCount = 0;
};

OpenSshHeader readOpenSshHeader(const QByteArray& body)
{
    if (!body.startsWith(openSshMagic))
        throw KeyUnreadable(QStringLiteral("not an openssh-key-v1 container"));
    try {
        SshWireReader reader(body.mid(openSshMagic.size()));
        OpenSshHeader header;
        header.cipher = reader.readString();
        reader.readString(); // KDF name
        reader.readString(); // KDF options
        header.keyCount = reader.readUint32();
        return header;
    } catch (const std::out_of_range&) {
        throw KeyUnreadable(QStringLiteral("truncated openssh-key-v1 header"));
    }
}

// The one accepted block of the text; anything else is refused here.
PemBlock singleKeyBlock(const QString& privateText)
{
    QList<PemBlock> blocks;
    try {
        blocks = readPemBlocks(privateText.toUtf8());
    } catch (const std::invalid_argument& error) {
        throw KeyUnreadable(QString::fromUtf8(error.what()));
    }
    if (blocks.isEmpty())
        throw KeyUnreadable(QStringLiteral("no PEM block"));
    if (blocks.size() > 1)
        throw KeyUnreadable(QStringLiteral("more than one PEM block"));
    PemBlock block = blocks.takeFirst();
    if (block.label != openSshLabel && block.label != rsaLabel && block.label != ecLabel)
        throw KeyUnreadable(QStringLiteral("unsupported PEM label ") +
                            QString::fromUtf8(block.label));
    if (block.label == openSshLabel && readOpenSshHeader(block.body).keyCount != 1)
        throw KeyUnreadable(QStringLiteral("the text must hold exactly one key"));
    return block;
}

bool blockEncrypted(const PemBlock& block)
{
    if (block.label == openSshLabel)
        return readOpenSshHeader(block.body).cipher != "none";
    return block.hasHeader("DEK-Info");
}

// Without this, a missing passphrase makes the crypto backend ask on the controlling
// terminal, which would hang a worker thread.
int refusePassphrasePrompt(const char*, char*, size_t, int, int, void*)
{
    return -1;
}

struct KeyDeleter {
    void operator()(ssh_key key) const { ssh_key_free(key); }
};
using KeyHandle = std::unique_ptr<std::remove_pointer_t<ssh_key>, KeyDeleter>;

} // namespace

bool isPrivateKeyEncrypted(const QString& privateText)
{
    try {
        return blockEncrypted(singleKeyBlock(privateText));
    } catch (const KeyUnreadable&) {
        return false;
    }
}

bool privateKeyEncryption(const QString& privateText)
{
    return blockEncrypted(singleKeyBlock(privateText));
}

InspectedKey readPrivateKey(const QString& name, const QString& privateText,
                            const std::optional<QString>& passphrase)
{
    const PemBlock block = singleKeyBlock(privateText);

    const QByteArray passphraseUtf8 = passphrase ? passphrase->toUtf8() : QByteArray();
    ssh_key raw = nullptr;
    const int status = ssh_pki_import_privkey_base64(
        block.armoured.constData(), passphrase ? passphraseUtf8.constData() : nullptr,
        &refusePassphrasePrompt, nullptr, &raw);
    KeyHandle key(raw);
    if (status != SSH_OK || !key || !ssh_key_is_private(key.get()))
        throw KeyUnreadable(QStringLiteral("the key cannot be read with the given passphrase"));

    char* publicBase64 = nullptr;
    if (ssh_pki_export_pubkey_base64(key.get(), &publicBase64) != SSH_OK || !publicBase64)
        throw KeyUnreadable(QStringLiteral("the public key cannot be exported"));
    const QByteArray base64(publicBase64);
    ssh_string_free_char(publicBase64);

    // The algorithm name is the first string of the public blob itself, so it always matches
    // what the server will see (ecdsa-sha2-nistp256 rather than a generic "ecdsa").
    QByteArray algorithm;
    try {
        algorithm = SshWireReader(QByteArray::fromBase64(base64)).readString();
    } catch (const std::out_of_range&) {
        throw KeyUnreadable(QStringLiteral("the public key blob is damaged"));
    }

    InspectedKey inspected;
    inspected.publicKey =
        QString::fromLatin1(algorithm) + u' ' + QString::fromLatin1(base64) + u' ' + name;
    inspected.encrypted = blockEncrypted(block);
    return inspected;
}

QCoro::Task<InspectedKey> readPrivateKeyInBackground(QString name, QString privateText,
                                                     std::optional<QString> passphrase)
{
    return runInBackground(
        [name = std::move(name), text = std::move(privateText),
         passphrase = std::move(passphrase)] { return readPrivateKey(name, text, passphrase); });
}

QCoro::Task<KeyInfo> inspectPrivateKey(QString id, QString name, QString privateText,
                                       std::optional<QString> passphrase)
{
    return runInBackground([id = std::move(id), name = std::move(name),
                            text = std::move(privateText), passphrase = std::move(passphrase)] {
        const InspectedKey inspected = readPrivateKey(name, text, passphrase);
        return KeyInfo{id, name, inspected.publicKey, inspected.encrypted};
    });
}

} // namespace mirun
