#include "core/ssh/connection_failures.h"
#include "core/ssh/connector.h"
#include "core/ssh/identity_preparation.h"
#include "core/ssh/negotiation_log.h"
#include "core/storage/store_keys.h"
#include "core/trust/host_trust.h"
#include "support/await.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "support/sleep.h"
#include "support/sshd/sshd_packets.h"
#include "support/sshd/sshd_server.h"
#include "support/storage/memory_secure_store.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::sshdConnectionClosed;
using mirun::test::sshdPackets;
using mirun::test::SshdPackets;
using mirun::test::SshdServer;
using mirun::test::waitForLogCount;
using mirun::testing::await;
using mirun::testing::MemorySecureStore;
using mirun::testing::StoreOperation;

namespace {

// Answers the connection's dialogs the way a test scripts them, and records what was asked.
class ScriptedPrompts : public MobilePrompts {
public:
    QCoro::Task<bool> trust(Endpoint, QString keyType, QString fingerprint) override
    {
        trusted.append(keyType + u' ' + fingerprint);
        co_await dialogOpen();
        co_return trustAnswer;
    }

    QCoro::Task<std::optional<PasswordReply>> password(Endpoint endpoint, bool refused) override
    {
        passwordAsked.append(endpoint.username());
        passwordRefused.append(refused);
        co_await dialogOpen();
        co_return passwords.isEmpty() ? std::nullopt : passwords.takeFirst();
    }

    QCoro::Task<std::optional<QString>> passphrase(QString keyName) override
    {
        passphraseAsked.append(keyName);
        co_await dialogOpen();
        co_return passphraseAnswer;
    }

    QCoro::Task<std::optional<QStringList>> challenge(Endpoint,
                                                      KeyboardInteractiveRequest request) override
    {
        challenges.append(request);
        co_await dialogOpen();
        if (!answerChallenges)
            co_return std::nullopt;
        QStringList answers;
        for (const KeyboardInteractivePrompt& prompt : request.prompts)
            answers.append(prompt.text.contains(QStringLiteral("STRESS"))
                               ? SshdServer::oneTimeCode()
                               : SshdServer::password(SshdServer::keyboardUser()));
        co_return answers;
    }

    bool trustAnswer = true;
    QList<std::optional<PasswordReply>> passwords;
    std::optional<QString> passphraseAnswer;
    bool answerChallenges = true;
    // How long each dialog stays open before it is answered.
    int dialogMs = 0;
    std::function<void()> onDialog;

    QStringList trusted;
    QStringList passwordAsked;
    // Whether each password dialog was told that the server refused the previous password.
    QList<bool> passwordRefused;
    QStringList passphraseAsked;
    QList<KeyboardInteractiveRequest> challenges;

private:
    QCoro::Task<> dialogOpen()
    {
        if (onDialog)
            onDialog();
        if (dialogMs > 0)
            co_await mirun::testing::sleepFor(std::chrono::milliseconds(dialogMs));
    }
};

struct Fixture {
    explicit Fixture(QString serverSettings = {})
        : server(std::move(serverSettings))
        , store(std::make_shared<MemorySecureStore>())
        , vault(store)
        , trust(vault)
        , connector(trust, vault)
    {}

    Endpoint endpoint(const QString& user) const
    {
        return Endpoint(user, SshdServer::host(), server.port());
    }

    QCoro::Task<VerifiedConnection> connect(const QString& user, Identities identities = {})
    {
        attempt = std::make_shared<ConnectAttempt>();
        return connector.connect(endpoint(user), preferences, prompts, attempt,
                                 std::move(identities));
    }

    // The failure the connection ended with.
    std::exception_ptr failureOf(const QString& user, Identities identities = {})
    {
        try {
            await(connect(user, std::move(identities)));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }

    QString passwordKey(const QString& user) const
    {
        return endpoint(user).passwordId(server.hostKeyFingerprint());
    }

    SshdServer server;
    std::shared_ptr<MemorySecureStore> store;
    DeviceVault vault;
    HostTrust trust;
    Connector connector;
    Preferences preferences;
    ScriptedPrompts prompts;
    std::shared_ptr<ConnectAttempt> attempt;
};

template <typename Kind> bool is(const std::exception_ptr& failure)
{
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const Kind&) {
        return true;
    } catch (...) {
    }
    return false;
}

// The server noticed the client going away: a disconnect message or the socket closing.
bool serverSawTheClientLeave(const SshdServer& server)
{
    QDeadlineTimer deadline(5000);
    do {
        const QString log = server.log();
        if (log.contains(QStringLiteral("Received disconnect from 127.0.0.1")) ||
            log.contains(QStringLiteral("Connection closed by 127.0.0.1")))
            return true;
        QThread::msleep(5);
    } while (!deadline.hasExpired());
    return false;
}

PasswordReply typed(const QString& password, bool save = false)
{
    return PasswordReply{password, save};
}

QString pwSecret()
{
    return SshdServer::password(SshdServer::passwordUser());
}

} // namespace

TEST(Connector, AsksTrustOnceAndThenNeverAgain)
{
    Fixture f;
    f.prompts.passwords = {typed(pwSecret()), typed(pwSecret())};

    const VerifiedConnection first = await(f.connect(SshdServer::passwordUser()));
    const VerifiedConnection second = await(f.connect(SshdServer::passwordUser()));

    EXPECT_EQ(f.prompts.trusted,
              QStringList{QStringLiteral("ssh-ed25519 ") + f.server.hostKeyFingerprint()});
    EXPECT_EQ(first.fingerprint, f.server.hostKeyFingerprint());
    EXPECT_EQ(second.fingerprint, f.server.hostKeyFingerprint());
    EXPECT_TRUE(first.client && !first.client->isClosed());
    EXPECT_TRUE(f.store->value(storeKeys::trustedHosts)
                    .value_or(QString())
                    .contains(f.server.hostKeyFingerprint()));
}

TEST(Connector, TrustQuestionNamesTheNegotiatedHostKeyAlgorithm)
{
    MIRUN_SKIP_ON_WINDOWS("the test sshd reads its RSA host key from this machine's files");
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    // A server whose only host-key algorithms are the RSA signatures over SHA-2: the key is
    // "ssh-rsa", the algorithm the exchange settles on is what the user is asked to compare.
    QTemporaryDir keys;
    const QString rsaKey = keys.filePath(QStringLiteral("host_rsa"));
    ASSERT_EQ(QProcess::execute(QStringLiteral("ssh-keygen"),
                                {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("rsa"),
                                 QStringLiteral("-b"), QStringLiteral("2048"), QStringLiteral("-N"),
                                 QString(), QStringLiteral("-f"), rsaKey}),
              0);
    QProcess fingerprint;
    fingerprint.start(QStringLiteral("ssh-keygen"),
                      {QStringLiteral("-l"), QStringLiteral("-E"), QStringLiteral("sha256"),
                       QStringLiteral("-f"), rsaKey + QStringLiteral(".pub")});
    ASSERT_TRUE(fingerprint.waitForFinished());
    const QString rsaFingerprint =
        QString::fromLatin1(fingerprint.readAllStandardOutput()).section(u' ', 1, 1);
    Fixture f(
        QStringLiteral("HostKey %1\nHostKeyAlgorithms rsa-sha2-512,rsa-sha2-256\n").arg(rsaKey));
    f.prompts.passwords = {typed(pwSecret())};

    const VerifiedConnection connection = await(f.connect(SshdServer::passwordUser()));

    EXPECT_TRUE(rsaFingerprint.startsWith(QStringLiteral("SHA256:")));
    EXPECT_EQ(f.prompts.trusted, QStringList{QStringLiteral("rsa-sha2-512 ") + rsaFingerprint});
    EXPECT_EQ(connection.fingerprint, rsaFingerprint);
}

TEST(Connector, NegotiatedHostKeyAlgorithmIsReadFromTheLibrarysLine)
{
    struct Case {
        const char* line;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"ssh_kex_select_methods: Negotiated curve25519-sha256,rsa-sha2-512,aes256-gcm@openssh.com,"
         "aes256-gcm@openssh.com,aead-gcm,aead-gcm,none,none,,",
         QStringLiteral("rsa-sha2-512")},
        {"Negotiated curve25519-sha256,ssh-ed25519,aes128-ctr", QStringLiteral("ssh-ed25519")},
        {"ssh_kex_select_methods: Negotiated curve25519-sha256", std::nullopt},
        {"Negotiated curve25519-sha256,,aes128-ctr", std::nullopt},
        {"ssh_connect: libssh 0.10.6 (c) 2003-2023", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(negotiatedHostKeyAlgorithm(c.line), c.expected) << c.line;
}

TEST(Connector, DecliningTrustEndsTheAttemptWithoutAuthenticating)
{
    Fixture f;
    f.prompts.trustAnswer = false;

    const std::exception_ptr failure = f.failureOf(SshdServer::passwordUser());

    EXPECT_TRUE(is<TrustDeclined>(failure));
    EXPECT_EQ(connectionBannerText(failure), QStringLiteral("Server trust declined"));
    EXPECT_TRUE(f.prompts.passwordAsked.isEmpty());
    EXPECT_EQ(f.server.authenticationRequests(), 0);
    EXPECT_FALSE(f.store->value(storeKeys::trustedHosts).has_value());
}

TEST(Connector, ChangedHostKeyFailsBeforeAnyAuthenticationRequest)
{
    // DEBUG3 logs every packet the server receives, the service request included.
    Fixture f(QStringLiteral("LogLevel DEBUG3\n"));
    f.prompts.passwords = {typed(pwSecret(), true)};
    await(f.connect(SshdServer::passwordUser()));
    const QString remembered = f.server.hostKeyFingerprint();
    f.server.restartWithNewHostKey();
    const int requestsBefore = f.server.authenticationRequests();
    const SshdPackets before = sshdPackets(f.server.log());

    const std::exception_ptr failure = f.failureOf(SshdServer::passwordUser());
    // Only once the server has seen the whole connection is the count final.
    ASSERT_TRUE(waitForLogCount(f.server, sshdConnectionClosed, before.connectionsClosed + 1));
    const SshdPackets after = sshdPackets(f.server.log());

    ASSERT_TRUE(is<HostKeyChanged>(failure));
    try {
        std::rethrow_exception(failure);
    } catch (const HostKeyChanged& changed) {
        EXPECT_EQ(changed.remembered(), remembered);
        EXPECT_EQ(changed.presented(), f.server.hostKeyFingerprint());
    }
    EXPECT_EQ(connectionBannerText(failure), QStringLiteral("Host key changed"));
    EXPECT_EQ(f.server.authenticationRequests(), requestsBefore);
    EXPECT_GT(after.keyExchanges, before.keyExchanges);
    EXPECT_EQ(after.serviceRequests, before.serviceRequests);
    EXPECT_EQ(after.authenticationRequests, before.authenticationRequests);
    EXPECT_EQ(f.prompts.trusted.size(), 1);
    EXPECT_EQ(f.prompts.passwordAsked.size(), 1);
}

TEST(Connector, SavedPasswordIsUsedSilentlyNextTime)
{
    Fixture f;
    f.prompts.passwords = {typed(pwSecret(), true)};

    await(f.connect(SshdServer::passwordUser()));
    const std::optional<QString> saved = f.store->value(f.passwordKey(SshdServer::passwordUser()));
    await(f.connect(SshdServer::passwordUser()));

    EXPECT_EQ(saved, pwSecret());
    EXPECT_EQ(f.prompts.passwordAsked.size(), 1);
    EXPECT_EQ(f.prompts.passwordRefused, QList<bool>{false});
}

TEST(Connector, WrongSavedPasswordLeadsToTheDialogAndStaysSaved)
{
    Fixture f;
    f.prompts.trustAnswer = true;
    f.prompts.passwords = {typed(pwSecret())};
    // Trust first, so the saved password can be keyed by the accepted fingerprint.
    f.store->set(f.passwordKey(SshdServer::passwordUser()), QStringLiteral("stale"));

    const VerifiedConnection connection = await(f.connect(SshdServer::passwordUser()));

    EXPECT_EQ(f.prompts.passwordAsked.size(), 1);
    EXPECT_EQ(f.prompts.passwordRefused, QList<bool>{true});
    EXPECT_EQ(f.store->value(f.passwordKey(SshdServer::passwordUser())), QStringLiteral("stale"));
    EXPECT_TRUE(f.server.waitForLog(QStringLiteral("Failed password for mirun-pw")));
}

TEST(Connector, RequestedSaveIsDroppedWhenAuthenticationFails)
{
    Fixture f;
    f.prompts.passwords = {typed(QStringLiteral("wrong"), true), std::nullopt};

    const std::exception_ptr failure = f.failureOf(SshdServer::passwordUser());

    EXPECT_TRUE(is<ConnectionCancelled>(failure));
    EXPECT_EQ(f.prompts.passwordAsked.size(), 2);
    EXPECT_EQ(f.prompts.passwordRefused, (QList<bool>{false, true}));
    EXPECT_FALSE(f.store->value(f.passwordKey(SshdServer::passwordUser())).has_value());
}

TEST(Connector, KeyboardInteractiveAsksEachRoundWithPromptsOnly)
{
    Fixture f;

    const VerifiedConnection connection = await(f.connect(SshdServer::keyboardUser()));

    ASSERT_EQ(f.prompts.challenges.size(), 2);
    EXPECT_EQ(f.prompts.challenges[0].prompts.value(0).text, QStringLiteral("Password: "));
    EXPECT_EQ(f.prompts.challenges[1].prompts.value(0).text, QStringLiteral("STRESS Password: "));
    // OpenSSH ends a PAM conversation with a round without prompts; it was answered unseen.
    EXPECT_TRUE(
        f.server.waitForLog(QStringLiteral("Accepted keyboard-interactive/pam for mirun-kbd")));
    EXPECT_TRUE(f.prompts.passwordAsked.isEmpty());
}

TEST(Connector, DismissingADialogEndsTheAttemptAtOnce)
{
    struct Case {
        const char* name;
        QString user;
        std::function<void(ScriptedPrompts&)> arrange;
        QString banner;
    };
    const QList<Case> cases{
        {"trust", SshdServer::passwordUser(), [](ScriptedPrompts& p) { p.trustAnswer = false; },
         QStringLiteral("Server trust declined")},
        {"password", SshdServer::passwordUser(),
         [](ScriptedPrompts& p) { p.passwords = {std::nullopt}; },
         QStringLiteral("Connection cancelled")},
        {"challenge", SshdServer::keyboardUser(),
         [](ScriptedPrompts& p) { p.answerChallenges = false; },
         QStringLiteral("Connection cancelled")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.arrange(f.prompts);

        const std::exception_ptr failure = f.failureOf(c.user);

        EXPECT_EQ(connectionBannerText(failure), c.banner);
        EXPECT_TRUE(f.attempt->cancelled() || c.banner != QStringLiteral("Connection cancelled"));
        EXPECT_TRUE(serverSawTheClientLeave(f.server));
    }
}

TEST(Connector, TimeSpentInADialogIsNotCounted)
{
    Fixture f;
    // Each dialog stays open longer than the whole timeout.
    f.preferences.timeout = 3;
    f.prompts.dialogMs = 4000;
    f.prompts.passwords = {typed(pwSecret())};

    const VerifiedConnection connection = await(f.connect(SshdServer::passwordUser()));

    EXPECT_EQ(f.prompts.trusted.size(), 1);
    EXPECT_EQ(f.prompts.passwordAsked.size(), 1);
    EXPECT_FALSE(connection.client->isClosed());
}

TEST(Connector, UnreachableAndSilentServersEndAsUnreachable)
{
    const QString unreachable =
        QStringLiteral("Server unreachable. Check the address, port and network.");
    Fixture refused;
    refused.server.stop();
    Fixture silent;
    silent.preferences.timeout = 1;
    silent.server.freeze();

    const std::exception_ptr refusal = refused.failureOf(SshdServer::passwordUser());
    const std::exception_ptr silence = silent.failureOf(SshdServer::passwordUser());
    silent.server.thaw();

    EXPECT_TRUE(is<SocketFailure>(refusal));
    EXPECT_EQ(connectionBannerText(refusal), unreachable);
    ASSERT_TRUE(is<ConnectionTimedOut>(silence));
    EXPECT_EQ(connectionBannerText(silence), unreachable);
    try {
        std::rethrow_exception(silence);
    } catch (const ConnectionTimedOut& timedOut) {
        EXPECT_EQ(timedOut.message(), QStringLiteral("SSH negotiation"));
    }
}

TEST(Connector, CancellingClosesTheConnectionAtOnce)
{
    Fixture f;
    f.server.freeze();
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(200, [&f] { f.attempt->cancel(); });

    const std::exception_ptr failure = f.failureOf(SshdServer::passwordUser());
    f.server.thaw();

    EXPECT_TRUE(is<ConnectionCancelled>(failure));
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(connectionBannerText(failure), QStringLiteral("Connection cancelled"));
}

TEST(Connector, AllMethodsRejectedIsAnAuthenticationFailure)
{
    Fixture f;

    // The key account takes keys only, and none is offered.
    const std::exception_ptr failure = f.failureOf(SshdServer::keyUser());

    EXPECT_TRUE(is<AuthenticationFailed>(failure));
    EXPECT_EQ(connectionBannerText(failure),
              QStringLiteral("Authentication failed. Check the account, key or password."));
}

namespace {

struct GeneratedKey {
    KeyInfo info;
    QString privateText;
};

GeneratedKey generateKey(const QTemporaryDir& dir, const QString& passphrase)
{
    const QString path = dir.filePath(QStringLiteral("id"));
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".pub"));
    QProcess::execute(QStringLiteral("ssh-keygen"),
                      {QStringLiteral("-q"), QStringLiteral("-t"), QStringLiteral("ed25519"),
                       QStringLiteral("-N"), passphrase, QStringLiteral("-f"), path});
    QFile privateKey(path);
    QFile publicKey(path + QStringLiteral(".pub"));
    privateKey.open(QIODevice::ReadOnly);
    publicKey.open(QIODevice::ReadOnly);
    return {KeyInfo{QStringLiteral("00112233aabbccdd"), QStringLiteral("Deploy key"),
                    QString::fromUtf8(publicKey.readAll()).trimmed(), !passphrase.isEmpty()},
            QString::fromUtf8(privateKey.readAll())};
}

} // namespace

TEST(Connector, EncryptedKeyAsksItsPassphraseBeforeConnecting)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    Fixture f;
    QTemporaryDir dir;
    const GeneratedKey key = generateKey(dir, QStringLiteral("correct horse"));
    f.server.authorizeKey(SshdServer::keyUser(), key.info.publicKey);
    f.store->set(storeKeys::identity(key.info.id), key.privateText);
    auto attempt = std::make_shared<ConnectAttempt>();

    f.prompts.passphraseAnswer = QStringLiteral("wrong");
    const std::exception_ptr wrong = [&]() -> std::exception_ptr {
        try {
            await(prepareIdentities(key.info.id, {key.info}, f.vault, f.prompts, attempt));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    }();
    const bool contactedBeforeRightAnswer =
        f.server.log().contains(QStringLiteral("Connection from"));
    f.prompts.passphraseAnswer = QStringLiteral("correct horse");
    const Identities identities =
        await(prepareIdentities(key.info.id, {key.info}, f.vault, f.prompts, attempt));
    const VerifiedConnection connection = await(f.connect(SshdServer::keyUser(), identities));

    EXPECT_EQ(connectionBannerText(wrong),
              QStringLiteral("Could not unlock the selected key. Check the key and passphrase."));
    EXPECT_FALSE(contactedBeforeRightAnswer);
    EXPECT_EQ(f.prompts.passphraseAsked,
              (QStringList{QStringLiteral("Deploy key"), QStringLiteral("Deploy key")}));
    EXPECT_TRUE(f.server.waitForLog(QStringLiteral("Accepted publickey for mirun-key")));
}

TEST(Connector, IdentityPreparationFailures)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    Fixture f;
    QTemporaryDir dir;
    const GeneratedKey plain = generateKey(dir, QString());
    f.store->set(storeKeys::identity(plain.info.id), plain.privateText);
    KeyInfo missingText = plain.info;
    missingText.id = QStringLiteral("ffffffffffffffff");
    KeyInfo encrypted = plain.info;
    encrypted.encrypted = true;
    f.prompts.passphraseAnswer = std::nullopt;
    auto attempt = std::make_shared<ConnectAttempt>();
    auto failureOf = [&](const QString& keyId, const QList<KeyInfo>& keys) -> std::exception_ptr {
        try {
            await(prepareIdentities(keyId, keys, f.vault, f.prompts, attempt));
        } catch (...) {
            return std::current_exception();
        }
        return nullptr;
    };

    const Identities none =
        await(prepareIdentities(QString(), {plain.info}, f.vault, f.prompts, attempt));
    const Identities decoded =
        await(prepareIdentities(plain.info.id, {plain.info}, f.vault, f.prompts, attempt));

    EXPECT_TRUE(none.isEmpty());
    EXPECT_EQ(decoded.size(), 1);
    EXPECT_TRUE(is<IdentityUnavailable>(failureOf(plain.info.id, {})));
    EXPECT_TRUE(is<IdentityUnavailable>(failureOf(missingText.id, {missingText})));
    EXPECT_TRUE(is<ConnectionCancelled>(failureOf(encrypted.id, {encrypted})));
    f.store->set(
        storeKeys::identity(plain.info.id),
        QStringLiteral(
            "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----\n"));
    EXPECT_TRUE(is<IdentityUnavailable>(failureOf(plain.info.id, {plain.info})));
    // A secure store that cannot be read is the key's failure, with the key's banner text.
    f.store->hooks().failNext(StoreOperation::read, QStringLiteral("keyring locked"));
    const std::exception_ptr unreadable = failureOf(plain.info.id, {plain.info});
    EXPECT_TRUE(is<IdentityUnavailable>(unreadable));
    EXPECT_EQ(connectionBannerText(unreadable),
              QStringLiteral("Could not unlock the selected key. Check the key and passphrase."));
    attempt->cancel();
    f.store->set(storeKeys::identity(plain.info.id), plain.privateText);
    EXPECT_TRUE(is<ConnectionCancelled>(failureOf(plain.info.id, {plain.info})));
}
