#pragma once

// The machine's own OpenSSH server for tests (Linux): Debian's sshd on 127.0.0.1 with a free
// port, a fresh Ed25519 host key, its own configuration and a DEBUG2 log that tests can read (the
// client's key exchange proposal, authentication requests, global requests). The test
// accounts below are created on first use (shared by every test process, guarded by a lock).
//
// Each account allows exactly one authentication method, so a test can tell which one ran:
//   passwordUser   "password" with the account's password
//   keyboardUser   "keyboard-interactive" through PAM: two rounds, "Password: " (the account's
//                  password) then "STRESS Password: " (oneTimeCode()), then OpenSSH's final
//                  round without prompts
//   keyUser        "publickey" against the keys given to authorizeKey()
//
// These three accounts are a fixed set: made once per machine, then reused by every run and
// every test process (no run adds accounts, so none are left behind to remove). Their homes
// hold only what useradd puts there and the shells' history. scripts/remove-test-accounts
// removes them with the rest of the fixture's machine setup.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <sys/types.h>

namespace mirun::test {

class LocalSshd {
public:
    // Starts the server; throws std::runtime_error when it cannot. Extra settings (whole
    // sshd_config lines) apply to every account; the SFTP subsystem's command may carry options.
    explicit LocalSshd(QString extraSettings = {},
                       QString sftpSubsystem = QStringLiteral("internal-sftp"));
    ~LocalSshd();
    LocalSshd(const LocalSshd&) = delete;
    LocalSshd& operator=(const LocalSshd&) = delete;

    static QString passwordUser();
    static QString keyboardUser();
    static QString keyUser();
    // The account's password: random per machine, kept in a root-only file.
    static QString password(const QString& user);
    static QString oneTimeCode();

    static QString host() { return QStringLiteral("127.0.0.1"); }
    quint16 port() const { return m_port; }
    QString hostKeyType() const { return QStringLiteral("ssh-ed25519"); }
    // OpenSSH's SHA-256 form: "SHA256:" and 43 unpadded base64 characters.
    QString hostKeyFingerprint() const { return m_fingerprint; }

    // Adds an OpenSSH public key line to the user's authorized keys of this server.
    void authorizeKey(const QString& user, const QString& publicLine);

    // Stops the server and starts it again on the same port with a new host key.
    void restartWithNewHostKey();
    // SIGSTOP / SIGCONT for the listener and every connection process it started.
    void freeze();
    void thaw();
    // Kills every connection process (the connections drop without a goodbye); the listener
    // keeps accepting new ones.
    void dropConnections();
    // Stops the listener and its connection processes; the port then refuses connections.
    void stop();

    QString log() const;
    // How many authentication requests (any method, "none" included) reached the server.
    int authenticationRequests() const;
    // Waits until the log contains the text; false on time-out.
    bool waitForLog(const QString& text, int timeoutMs = 5000) const;

private:
    void writeHostKey();
    void writeConfig();
    void start();
    void signalAll(int signal) const;

    QString m_extraSettings;
    QString m_sftpSubsystem;
    QTemporaryDir m_dir;
    quint16 m_port = 0;
    pid_t m_pid = -1;
    QString m_fingerprint;
};

} // namespace mirun::test
