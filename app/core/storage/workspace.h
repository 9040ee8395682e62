#pragma once

#include "core/models/host.h"
#include "core/models/key_info.h"
#include "core/models/preferences.h"
#include "core/models/snippet.h"
#include "core/models/workspace_document.h"
#include "core/storage/device_vault.h"
#include "core/storage/diagnostic.h"
#include "core/storage/preferences_store.h"
#include "core/storage/serial_queue.h"
#include "core/trust/host_trust.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace mirun {

// The preferences store refused to save the workspace document.
class PreferencesSaveFailed : public Failure {
public:
    PreferencesSaveFailed();
};

// The in-memory home of everything the user keeps: saved servers, snippets, key records,
// preferences, the app-lock switch, the host trust store and this run's diagnostics. One per
// process, made by load and owned by the application root; screens reach it through the
// application scope.
//
// Every change follows one pattern: change a list or the preferences in place, then persist,
// which tells every listener at once (changed()) and queues a write of the whole document to
// the preferences store. Writes reach the store one at a time in call order, so the last
// change is what stays stored. Secrets (private keys, the lock switch, trusted fingerprints)
// go to the secure store through the DeviceVault instead.
class Workspace : public QObject {
    Q_OBJECT

public:
    using StoreOpener = std::function<std::shared_ptr<PreferencesStore>()>;

    // Opens the preferences store, reads the workspace document and the lock switch. Any
    // failure (a store that cannot be read, a document that is not valid) fails the whole load
    // and leaves the stored text as it was.
    static QCoro::Task<std::unique_ptr<Workspace>> load(StoreOpener openStore, DeviceVault vault);

    ~Workspace() override;

    // The record lists and the preferences, to be changed in place and then persisted. Hosts,
    // key records and snippets are replaced by id, never edited.
    QList<Host>& hosts() { return m_records.hosts; }
    const QList<Host>& hosts() const { return m_records.hosts; }
    QList<Snippet>& snippets() { return m_records.snippets; }
    const QList<Snippet>& snippets() const { return m_records.snippets; }
    QList<KeyInfo>& keys() { return m_records.keys; }
    const QList<KeyInfo>& keys() const { return m_records.keys; }
    Preferences& preferences() { return m_records.preferences; }
    const Preferences& preferences() const { return m_records.preferences; }

    bool lockEnabled() const { return m_lockEnabled; }
    // This run's events, newest first, at most 40. Never stored.
    const QStringList& diagnostics() const { return m_diagnostics; }
    HostTrust& trust() { return *m_trust; }
    const DeviceVault& vault() const { return m_vault; }

    // The document as it would be written now.
    const WorkspaceDocument& document() const { return m_records; }

    // Encodes the document now, notifies listeners, and queues the write. The returned task
    // completes with this write: it fails with PreferencesSaveFailed when the store did not
    // save, or with the store's own error. A failed write never holds up later ones.
    //
    // When a write fails and no later write is queued, the lists and preferences go back to
    // what was last stored and listeners are told again, so the screens never show as saved
    // what the store refused. A later queued write carries the change and decides instead.
    QCoro::Task<> persist();

    // Removes every Host with the same id, appends this one (an edited Host moves to the end)
    // and persists.
    QCoro::Task<> saveHost(Host host);
    bool isSaved(const Host& host) const;

    // Inspects the private text on a background worker, stores it under "identity." and the
    // new id, appends the record and persists. Nothing is kept when the key cannot be read
    // (KeyUnreadable); when the document write fails, the record and the stored text are
    // removed again and the write's failure is passed on.
    QCoro::Task<KeyInfo> addKey(QString name, QString privateText,
                                std::optional<QString> passphrase);

    // Deletes the stored private text (a failure there changes nothing), drops the record,
    // turns Hosts and the preferred key that used it to "none" and persists.
    QCoro::Task<> removeKey(KeyInfo key);

    // Writes or deletes the lock switch, then updates lockEnabled and notifies. The document
    // is not written.
    QCoro::Task<> setLock(bool on);

    // Records an event at the front of diagnostics (dropping the oldest beyond 40) and
    // notifies.
    void log(Diagnostic kind);

    static constexpr int maxDiagnostics = 40;

signals:
    void changed();

private:
    Workspace(std::shared_ptr<PreferencesStore> store, DeviceVault vault);

    static QCoro::Task<> writeDocument(std::shared_ptr<PreferencesStore> store, QString text);
    QCoro::Task<> settleWrite(QCoro::Task<> write, WorkspaceDocument written, quint64 sequence);

    // Starts with the default snippet and default preferences.
    WorkspaceDocument m_records;
    // What the preferences store holds as far as this run knows: the loaded document, then the
    // content of each write that succeeded.
    WorkspaceDocument m_stored;
    quint64 m_lastQueuedWrite = 0;
    bool m_lockEnabled = false;
    QStringList m_diagnostics;
    DeviceVault m_vault;
    std::unique_ptr<HostTrust> m_trust;
    std::shared_ptr<PreferencesStore> m_store;
    SerialQueue m_writes;
};

} // namespace mirun
