/*
 * Generates a private key, saves it to a file and has the ssh program log in with it to a test
 * server. The login runs twice, before and after the server is given the public key read back from
 * the same text, so only that authorization can explain a different result.
 */
#include "core/keys/key_generation.h"
#include "core/keys/key_inspection.h"
#include "support/await.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "support/sshd/sshd_server.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using mirun::test::SshdServer;

namespace {

// OpenSSH's client logging in with only the given private key file and running one command.
QString sshWithKey(const SshdServer& server, const QString& keyPath)
{
    QProcess ssh;
    ssh.setStandardInputFile(QProcess::nullDevice());
    // IdentitiesOnly keeps keys held by an agent out of the login, and BatchMode makes ssh fail
    // instead of prompting for a password.
    ssh.start(QStringLiteral("ssh"),
              {QStringLiteral("-F"), QStringLiteral("/dev/null"), QStringLiteral("-o"),
               QStringLiteral("StrictHostKeyChecking=no"), QStringLiteral("-o"),
               QStringLiteral("UserKnownHostsFile=/dev/null"), QStringLiteral("-o"),
               QStringLiteral("BatchMode=yes"), QStringLiteral("-o"),
               QStringLiteral("IdentitiesOnly=yes"), QStringLiteral("-o"),
               QStringLiteral("ConnectTimeout=5"), QStringLiteral("-i"), keyPath,
               QStringLiteral("-p"), QString::number(server.port()),
               SshdServer::keyUser() + QStringLiteral("@127.0.0.1"),
               QStringLiteral("echo logged-in")});
    ssh.waitForFinished(20000);
    // A refused login reports on standard error, so it yields an empty string here.
    return QString::fromUtf8(ssh.readAllStandardOutput()).trimmed();
}

} // namespace

TEST(GeneratedKey, LogsInToARealServerOnceAuthorized)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh");
    SshdServer server;
    QTemporaryDir dir;
    const QString keyPath = dir.filePath(QStringLiteral("generated"));
    const QString text =
        mirun::testing::await(mirun::generatePrivateKey(QStringLiteral("e2e key"), std::nullopt));
    QFile file(keyPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.toUtf8());
    file.close();
    // ssh ignores a private key file that group or others can read.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    const mirun::InspectedKey inspected =
        mirun::readPrivateKey(QStringLiteral("e2e key"), text, std::nullopt);

    // Without this first attempt, a server that accepts any key would pass too.
    const QString before = sshWithKey(server, keyPath);
    server.authorizeKey(SshdServer::keyUser(), inspected.publicKey);
    const QString after = sshWithKey(server, keyPath);

    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(after, QStringLiteral("logged-in"));
}
