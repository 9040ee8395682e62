#pragma once

// A real OpenSSH server for tests: Debian's sshd on 127.0.0.1 with a free port, a fresh
// Ed25519 host key, its own configuration and a DEBUG2 log that tests can read (see
// posix_local_sshd.h for the accounts and how each one logs in).
//
// On Linux the server runs beside the test. A Windows test (under wine, which shares the
// Linux loopback) asks tests/sshd_broker, started on the Linux side, to run one for it: the
// broker's port is in the environment variable MIRUN_TEST_SSHD_BROKER.

#include <QString>

#include <memory>

namespace mirun::test {

class SshdServer {
public:
    // Starts the server; throws std::runtime_error when it cannot. Extra settings (whole
    // sshd_config lines) apply to every account and override the defaults ("LogLevel DEBUG3").
    // The SFTP subsystem's command may carry options ("internal-sftp -P posix-rename" hides that
    // extension).
    explicit SshdServer(QString extraSettings = {},
                        QString sftpSubsystem = QStringLiteral("internal-sftp"));
    ~SshdServer();
    SshdServer(const SshdServer&) = delete;
    SshdServer& operator=(const SshdServer&) = delete;

    static QString passwordUser() { return QStringLiteral("mirun-pw"); }
    static QString keyboardUser() { return QStringLiteral("mirun-kbd"); }
    static QString keyUser() { return QStringLiteral("mirun-key"); }
    // The account's password: random per machine, kept in a root-only file.
    static QString password(const QString& user);
    static QString oneTimeCode() { return QStringLiteral("424242"); }

    static QString host() { return QStringLiteral("127.0.0.1"); }
    quint16 port() const;
    QString hostKeyType() const { return QStringLiteral("ssh-ed25519"); }
    // OpenSSH's SHA-256 form: "SHA256:" and 43 unpadded base64 characters.
    QString hostKeyFingerprint() const;

    // Adds an OpenSSH public key line to the user's authorized keys of this server.
    void authorizeKey(const QString& user, const QString& publicLine);

    // Stops the server and starts it again on the same port with a new host key.
    void restartWithNewHostKey();
    // Stops (SIGSTOP) and resumes (SIGCONT) the listener and every connection process.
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

    class Backend;

private:
    std::unique_ptr<Backend> m_backend;
};

} // namespace mirun::test
