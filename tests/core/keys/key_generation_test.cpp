#include "core/keys/key_generation.h"
#include "core/keys/key_inspection.h"
#include "core/keys/pem_block.h"
#include "core/keys/ssh_wire.h"
#include "support/await.h"
#include "support/keys/ssh_keygen.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"

#include <QThread>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::keygenPublicLine;
using mirun::test::withoutComment;

namespace {

struct OpenSshBlob {
    QByteArray cipher;
    QByteArray kdf;
    QByteArray kdfOptions;
    std::uint32_t keyCount = 0;
    QByteArray publicBlob;
    QByteArray privateSection;
};

OpenSshBlob parseBlob(const QString& text)
{
    const QList<PemBlock> blocks = readPemBlocks(text.toUtf8());
    EXPECT_EQ(blocks.size(), 1);
    const QByteArray magic("openssh-key-v1", 15);
    EXPECT_TRUE(blocks.front().body.startsWith(magic));
    SshWireReader reader(blocks.front().body.mid(magic.size()));
    OpenSshBlob blob;
    blob.cipher = reader.readString();
    blob.kdf = reader.readString();
    blob.kdfOptions = reader.readString();
    blob.keyCount = reader.readUint32();
    blob.publicBlob = reader.readString();
    blob.privateSection = reader.readString();
    EXPECT_TRUE(reader.atEnd());
    return blob;
}

} // namespace

TEST(GeneratePrivateKey, OpenSshReadsTheKeyAndDerivesTheSamePublicLine)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    struct Case {
        std::optional<QString> passphrase;
        QString keygenPassphrase;
    };
    const Case cases[] = {
        {std::nullopt, QString()},
        {QString(), QString()},
        {QStringLiteral("correct horse"), QStringLiteral("correct horse")},
        {QStringLiteral("pässwörd ✓"), QStringLiteral("pässwörd ✓")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keygenPassphrase.toStdString());
        const QString text = generatePrivateKeyText(QStringLiteral("laptop"), c.passphrase);

        const auto fromOpenSsh = keygenPublicLine(text, c.keygenPassphrase);
        const InspectedKey inspected = readPrivateKey(QStringLiteral("laptop"), text, c.passphrase);

        ASSERT_EQ(fromOpenSsh.exitCode, 0) << fromOpenSsh.errors.toStdString();
        EXPECT_TRUE(fromOpenSsh.output.startsWith(QLatin1String("ssh-ed25519 ")));
        EXPECT_EQ(withoutComment(inspected.publicKey), withoutComment(fromOpenSsh.output));
        EXPECT_TRUE(inspected.publicKey.endsWith(QLatin1String(" laptop")));
        EXPECT_EQ(inspected.encrypted, c.passphrase && !c.passphrase->isEmpty());
    }
}

TEST(GeneratePrivateKey, EncryptedKeyOpensOnlyWithItsPassphrase)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    const QString text = generatePrivateKeyText(QStringLiteral("k"), QStringLiteral("right"));

    EXPECT_NE(keygenPublicLine(text, QStringLiteral("wrong")).exitCode, 0);
    EXPECT_NE(keygenPublicLine(text, QString()).exitCode, 0);
    EXPECT_EQ(keygenPublicLine(text, QStringLiteral("right")).exitCode, 0);
    EXPECT_THROW(readPrivateKey(QStringLiteral("k"), text, QStringLiteral("wrong")), KeyUnreadable);
    EXPECT_THROW(readPrivateKey(QStringLiteral("k"), text, std::nullopt), KeyUnreadable);
    EXPECT_TRUE(readPrivateKey(QStringLiteral("k"), text, QStringLiteral("right")).encrypted);
}

TEST(GeneratePrivateKey, WritesOpenSshArmourWithSeventyCharacterLines)
{
    const QString text = generatePrivateKeyText(QStringLiteral("c"), std::nullopt);

    QStringList lines = text.split(u'\n');

    ASSERT_TRUE(text.endsWith(u'\n'));
    EXPECT_EQ(lines.takeLast(), QString());
    EXPECT_EQ(lines.takeFirst(), QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----"));
    EXPECT_EQ(lines.takeLast(), QStringLiteral("-----END OPENSSH PRIVATE KEY-----"));
    ASSERT_GE(lines.size(), 2);
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(lines[i].size(), 70) << i;
    EXPECT_GT(lines.last().size(), 0);
    EXPECT_LE(lines.last().size(), 70);
    EXPECT_FALSE(text.contains(u':'));
}

TEST(GeneratePrivateKey, UnencryptedSectionHoldsCheckIntegersKeyCommentAndPadding)
{
    const QString comment = QStringLiteral("Zoë's key ✓");
    const OpenSshBlob blob = parseBlob(generatePrivateKeyText(comment, std::nullopt));

    SshWireReader publicReader(blob.publicBlob);
    SshWireReader section(blob.privateSection);
    const std::uint32_t check1 = section.readUint32();
    const std::uint32_t check2 = section.readUint32();
    const QByteArray type = section.readString();
    const QByteArray publicKey = section.readString();
    const QByteArray privateKey = section.readString();
    const QByteArray storedComment = section.readString();
    QByteArray padding;
    while (!section.atEnd())
        padding += section.readRaw(1);

    EXPECT_EQ(blob.cipher, "none");
    EXPECT_EQ(blob.kdf, "none");
    EXPECT_TRUE(blob.kdfOptions.isEmpty());
    EXPECT_EQ(blob.keyCount, 1u);
    EXPECT_EQ(publicReader.readString(), "ssh-ed25519");
    EXPECT_EQ(publicReader.readString(), publicKey);
    EXPECT_EQ(blob.privateSection.size() % 8, 0);
    EXPECT_EQ(check1, check2);
    EXPECT_EQ(type, "ssh-ed25519");
    EXPECT_EQ(publicKey.size(), 32);
    ASSERT_EQ(privateKey.size(), 64);
    EXPECT_EQ(privateKey.mid(32), publicKey);
    EXPECT_EQ(QString::fromUtf8(storedComment), comment);
    EXPECT_EQ(padding, QByteArray("\x01\x02\x03\x04\x05\x06\x07").left(padding.size()));
}

TEST(GeneratePrivateKey, EncryptedBlobNamesAes256CtrAndBcryptWith24Rounds)
{
    const OpenSshBlob blob =
        parseBlob(generatePrivateKeyText(QStringLiteral("c"), QStringLiteral("p")));

    SshWireReader options(blob.kdfOptions);
    const QByteArray salt = options.readString();
    const std::uint32_t rounds = options.readUint32();

    EXPECT_EQ(blob.cipher, "aes256-ctr");
    EXPECT_EQ(blob.kdf, "bcrypt");
    EXPECT_EQ(salt.size(), 16);
    EXPECT_EQ(rounds, 24u);
    EXPECT_TRUE(options.atEnd());
    EXPECT_EQ(blob.privateSection.size() % 16, 0);
}

TEST(GeneratePrivateKey, EveryKeyIsNew)
{
    const QString first = generatePrivateKeyText(QStringLiteral("same"), std::nullopt);
    const QString second = generatePrivateKeyText(QStringLiteral("same"), std::nullopt);

    EXPECT_NE(readPrivateKey(QStringLiteral("n"), first, std::nullopt).publicKey,
              readPrivateKey(QStringLiteral("n"), second, std::nullopt).publicKey);
}

TEST(GeneratePrivateKey, InBackgroundReturnsAKeyOpenSshReads)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    const QString text =
        mirun::testing::await(generatePrivateKey(QStringLiteral("bg"), QStringLiteral("pw")));

    EXPECT_EQ(keygenPublicLine(text, QStringLiteral("pw")).exitCode, 0);
    EXPECT_TRUE(isPrivateKeyEncrypted(text));
}
