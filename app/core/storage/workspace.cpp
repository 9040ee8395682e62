#include "core/storage/workspace.h"

#include "core/keys/key_inspection.h"
#include "core/models/text_helpers.h"
#include "core/storage/store_keys.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <exception>

namespace mirun {

Q_LOGGING_CATEGORY(lcWorkspace, "mirun.storage")

namespace {

const QString lockOn = QStringLiteral("on");

} // namespace

PreferencesSaveFailed::PreferencesSaveFailed()
    : Failure(QStringLiteral("Preferences failed to save"))
{}

Workspace::Workspace(std::shared_ptr<PreferencesStore> store, DeviceVault vault)
    : m_vault(std::move(vault))
    , m_trust(std::make_unique<HostTrust>(m_vault))
    , m_store(std::move(store))
{}

Workspace::~Workspace() = default;

QCoro::Task<std::unique_ptr<Workspace>> Workspace::load(StoreOpener openStore, DeviceVault vault)
{
    std::shared_ptr<PreferencesStore> store = openStore();
    std::unique_ptr<Workspace> workspace(new Workspace(store, vault));

    // Nothing is written while loading, so a document that cannot be read stays exactly as it
    // is for the next attempt (or for the user to rescue).
    // GCC 12 miscompiles some co_await expressions inside conditions, so results are named.
    const std::optional<QString> text = co_await store->read(storeKeys::workspace);
    if (text)
        workspace->m_records = WorkspaceDocument::decode(*text);
    workspace->m_stored = workspace->m_records;

    const std::optional<QString> lock = co_await vault.read(storeKeys::biometricLock);
    // Fails closed: only an absent value means off; anything present but unknown locks.
    if (lock && *lock != lockOn)
        qCWarning(lcWorkspace) << "unknown stored lock value; the lock stays on";
    workspace->m_lockEnabled = lock.has_value();
    co_return workspace;
}

QCoro::Task<> Workspace::writeDocument(std::shared_ptr<PreferencesStore> store, QString text)
{
    const bool saved = co_await store->write(storeKeys::workspace, std::move(text));
    if (!saved)
        throw PreferencesSaveFailed();
}

QCoro::Task<> Workspace::persist()
{
    // Encoded now: changes made while earlier writes are still queued belong to later writes.
    QString text = m_records.encode();
    const quint64 sequence = ++m_lastQueuedWrite;
    emit changed();
    QCoro::Task<> write = m_writes.run(
        [store = m_store, text = std::move(text)] { return writeDocument(store, text); });
    return settleWrite(std::move(write), m_records, sequence);
}

QCoro::Task<> Workspace::settleWrite(QCoro::Task<> write, WorkspaceDocument written,
                                     quint64 sequence)
{
    QPointer<Workspace> self(this);
    try {
        co_await std::move(write);
    } catch (...) {
        if (self && sequence == m_lastQueuedWrite) {
            m_records = m_stored;
            emit changed();
        }
        throw;
    }
    // Writes finish in the order they were queued, so the last one to succeed is what the
    // store holds.
    if (self)
        m_stored = std::move(written);
}

QCoro::Task<> Workspace::saveHost(Host host)
{
    m_records.hosts.removeIf([&](const Host& saved) { return saved.id == host.id; });
    m_records.hosts.append(std::move(host));
    return persist();
}

bool Workspace::isSaved(const Host& host) const
{
    return std::any_of(m_records.hosts.begin(), m_records.hosts.end(),
                       [&](const Host& saved) { return saved.id == host.id; });
}

QCoro::Task<KeyInfo> Workspace::addKey(QString name, QString privateText,
                                       std::optional<QString> passphrase)
{
    const QString id = newId();
    const KeyInfo key = co_await inspectPrivateKey(id, name, privateText, std::move(passphrase));

    co_await m_vault.write(storeKeys::identity(id), privateText);

    m_records.keys.append(key);
    std::exception_ptr failure;
    try {
        co_await persist();
        co_return key;
    } catch (...) {
        failure = std::current_exception();
    }

    // The key was not saved: take it back out so the list and the secure store agree with
    // the document, then report the write's failure, not any trouble while undoing.
    // A refused last write has taken the record out already.
    if (m_records.keys.removeIf([&](const KeyInfo& saved) { return saved.id == id; }) > 0)
        emit changed();
    try {
        co_await m_vault.write(storeKeys::identity(id), std::nullopt);
    } catch (const std::exception&) {
    }
    std::rethrow_exception(failure);
}

QCoro::Task<> Workspace::removeKey(KeyInfo key)
{
    co_await m_vault.write(storeKeys::identity(key.id), std::nullopt);

    m_records.keys.removeIf([&](const KeyInfo& saved) { return saved.id == key.id; });
    for (Host& host : m_records.hosts) {
        if (host.keyId == key.id) {
            Host keyless = host;
            keyless.keyId = std::nullopt;
            host = std::move(keyless);
        }
    }
    if (m_records.preferences.preferredKey == key.id)
        m_records.preferences.preferredKey = std::nullopt;
    co_await persist();
}

QCoro::Task<> Workspace::setLock(bool on)
{
    co_await m_vault.write(storeKeys::biometricLock,
                           on ? std::optional<QString>(lockOn) : std::nullopt);
    m_lockEnabled = on;
    emit changed();
}

void Workspace::log(Diagnostic kind)
{
    m_diagnostics.prepend(diagnosticLine(kind, std::chrono::system_clock::now()));
    while (m_diagnostics.size() > maxDiagnostics)
        m_diagnostics.removeLast();
    emit changed();
}

} // namespace mirun
