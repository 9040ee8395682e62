#pragma once

// The "Key manager" page: the private keys stored on this device, with ways to generate a new
// Ed25519 key, import an OpenSSH or PEM key file, copy a key's public key and remove a key.
// Its only state is the busy flag of an add (generate or import) under way; the list comes
// from the Workspace and follows its changes.

#include "core/models/key_info.h"
#include "ui/settings/settings_body.h"

#include <QCoro/QCoroTask>

class QLabel;
class QBoxLayout;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace mirun::ui {

class KeyManager : public SettingsBody {
    Q_OBJECT

public:
    static inline const QString generateTitle = QStringLiteral("Generate Ed25519 key");
    static inline const QString importTitle = QStringLiteral("Import OpenSSH key");
    static inline const QString identitiesTitle = QStringLiteral("Identities");
    static inline const QString emptyText =
        QStringLiteral("Generate or import a private key to use it with a server.");
    static inline const QString protectedSuffix = QStringLiteral(" \u00b7 passphrase protected");
    static inline const QString copyText = QStringLiteral("Copy public key");
    static inline const QString removeText = QStringLiteral("Remove private key");
    static inline const QString copiedMessage = QStringLiteral("Public key copied.");
    static inline const QString failureMessage =
        QStringLiteral("Could not read the key. Check its format and passphrase.");
    static inline const QString differMessage = QStringLiteral("The passphrases differ.");
    static inline const QString removeFailedMessage = QStringLiteral("Could not remove the key.");

    explicit KeyManager(QWidget* parent = nullptr);

    bool busy() const { return m_busy; }
    QPushButton* generateButton() const { return m_generate; }
    QPushButton* importButton() const { return m_import; }
    QProgressBar* progress() const { return m_progress; }
    QLabel* emptyLabel() const { return m_empty; }
    // The key panels shown now, in the list's order.
    QList<QWidget*> keyPanels() const { return m_panels; }

    QCoro::Task<> generateKey();
    QCoro::Task<> importKey();
    void copyPublicKey(const KeyInfo& key);
    QCoro::Task<> removeKey(KeyInfo key);

    // The subtitle of a key's panel: its type, and whether a passphrase protects it.
    static QString subtitleFor(const KeyInfo& key);

protected:
    void rebuild() override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> addKey(bool generate);
    void setBusy(bool busy);
    QWidget* keyPanel(const KeyInfo& key);

    bool m_busy = false;
    QPushButton* m_generate;
    QPushButton* m_import;
    QBoxLayout* m_buttons;
    QProgressBar* m_progress;
    QLabel* m_empty;
    QVBoxLayout* m_list;
    QList<QWidget*> m_panels;
    QList<KeyInfo> m_shownKeys;
    bool m_built = false;
};

} // namespace mirun::ui
