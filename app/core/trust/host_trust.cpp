#include "core/trust/host_trust.h"

#include "core/storage/store_keys.h"

#include <QLoggingCategory>
#include <QRegularExpression>

namespace mirun {

Q_LOGGING_CATEGORY(lcTrust, "mirun.trust")

HostTrust::HostTrust(DeviceVault vault)
    : m_vault(std::move(vault))
{}

bool HostTrust::isFingerprint(const QString& text)
{
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("SHA256:[A-Za-z0-9+/]{43}")));
    return pattern.match(text).hasMatch();
}

QCoro::Task<> HostTrust::verify(Endpoint endpoint, QString keyType, QString fingerprint,
                                Question ask)
{
    // Checked before queueing: a malformed fingerprint touches no store.
    if (!isFingerprint(fingerprint))
        throw InvalidFingerprint();
    // The unit is named, not written inside the co_await: GCC 12 destroys a closure temporary
    // of a co_await expression twice.
    auto unit = [this, endpoint, keyType, fingerprint, ask] {
        return verifyUnit(endpoint, keyType, fingerprint, ask);
    };
    co_await m_queue.run(std::move(unit));
}

QCoro::Task<> HostTrust::verifyUnit(Endpoint endpoint, QString keyType, QString fingerprint,
                                    Question ask)
{
    TrustedHosts hosts;
    // A store this device cannot read is this device's trouble, not the server's: it gets its
    // own failure so the user is told which side to look at.
    try {
        hosts = co_await read();
    } catch (const Failure& unreadable) {
        qCWarning(lcTrust) << "trusted hosts unreadable:" << unreadable.message();
        throw TrustStoreUnreadable(unreadable.message());
    }
    const QString trustId = endpoint.trustId();
    if (const auto remembered = hosts.fingerprintFor(trustId)) {
        if (*remembered == fingerprint)
            co_return;
        qCWarning(lcTrust) << "host key changed for" << endpoint.authority();
        throw HostKeyChanged(*remembered, fingerprint);
    }
    // The question has no time limit and this store may be gone when it is answered: the
    // write goes through the frame's own handle on the secure store.
    DeviceVault vault = m_vault;
    if (!co_await ask(endpoint, keyType, fingerprint))
        throw TrustDeclined();
    hosts.set(trustId, fingerprint);
    co_await vault.write(storeKeys::trustedHosts, hosts.toText());
    qCInfo(lcTrust) << "trusted" << endpoint.authority() << keyType << fingerprint;
}

QCoro::Task<QList<TrustedHost>> HostTrust::entries() const
{
    const TrustedHosts hosts = co_await read();
    co_return hosts.entries();
}

QCoro::Task<> HostTrust::forget(QString trustId, QString fingerprint)
{
    auto unit = [this, trustId, fingerprint] { return forgetUnit(trustId, fingerprint); };
    co_await m_queue.run(std::move(unit));
}

QCoro::Task<> HostTrust::forgetUnit(QString trustId, QString fingerprint)
{
    TrustedHosts hosts = co_await read();
    if (!hosts.removeIfHolds(trustId, fingerprint))
        co_return;
    co_await m_vault.write(storeKeys::trustedHosts, hosts.toText());
}

QCoro::Task<TrustedHosts> HostTrust::read() const
{
    const auto text = co_await m_vault.read(storeKeys::trustedHosts);
    co_return TrustedHosts::fromText(text);
}

} // namespace mirun
