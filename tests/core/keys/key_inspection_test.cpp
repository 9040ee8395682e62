#include "core/keys/key_generation.h"
#include "core/keys/key_inspection.h"
#include "core/keys/pem_block.h"
#include "core/keys/ssh_wire.h"
#include "support/await.h"
#include "support/keys/ssh_keygen.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::keygenPrivateKey;
using mirun::test::keygenPublicLine;
using mirun::test::withoutComment;

namespace {

const QString passphrase = QStringLiteral("s3cret phrase");

struct KeygenCase {
    const char* type;
    const char* format;
    bool encrypted;
    const char* expectedLabel;
    const char* expectedAlgorithm;
};

std::ostream& operator<<(std::ostream& out, const KeygenCase& c)
{
    return out << c.type << '/' << c.format << (c.encrypted ? "/encrypted" : "/plain");
}

const KeygenCase keygenCases[] = {
    {"ed25519", "RFC4716", false, "OPENSSH PRIVATE KEY", "ssh-ed25519"},
    {"ed25519", "RFC4716", true, "OPENSSH PRIVATE KEY", "ssh-ed25519"},
    {"rsa", "RFC4716", false, "OPENSSH PRIVATE KEY", "ssh-rsa"},
    {"rsa", "RFC4716", true, "OPENSSH PRIVATE KEY", "ssh-rsa"},
    {"ecdsa", "RFC4716", false, "OPENSSH PRIVATE KEY", "ecdsa-sha2-nistp256"},
    {"ecdsa", "RFC4716", true, "OPENSSH PRIVATE KEY", "ecdsa-sha2-nistp256"},
    {"rsa", "PEM", false, "RSA PRIVATE KEY", "ssh-rsa"},
    {"rsa", "PEM", true, "RSA PRIVATE KEY", "ssh-rsa"},
    {"ecdsa", "PEM", false, "EC PRIVATE KEY", "ecdsa-sha2-nistp256"},
    {"ecdsa", "PEM", true, "EC PRIVATE KEY", "ecdsa-sha2-nistp256"},
};

class InspectKeygenKey : public ::testing::TestWithParam<KeygenCase> {};

// One key of a generated text, unpadded: type, public key, private key and comment strings.
QByteArray unencryptedKeyFields(const QString& text, QByteArray* publicBlob)
{
    const QByteArray body = readPemBlocks(text.toUtf8()).front().body;
    SshWireReader reader(body.mid(15));
    reader.readString();
    reader.readString();
    reader.readString();
    reader.readUint32();
    *publicBlob = reader.readString();
    SshWireReader section(reader.readString());
    section.readUint32();
    section.readUint32();
    SshWireWriter fields;
    for (int i = 0; i < 4; ++i)
        fields.putString(section.readString());
    return fields.bytes();
}

// An OpenSSH container that holds two keys in one block.
QString twoKeysInOneBlock()
{
    QByteArray firstPublic;
    QByteArray secondPublic;
    const QByteArray first = unencryptedKeyFields(
        generatePrivateKeyText(QStringLiteral("a"), std::nullopt), &firstPublic);
    const QByteArray second = unencryptedKeyFields(
        generatePrivateKeyText(QStringLiteral("b"), std::nullopt), &secondPublic);
    SshWireWriter section;
    section.putUint32(7);
    section.putUint32(7);
    section.putRaw(first + second);
    for (char pad = 1; section.bytes().size() % 8 != 0; ++pad)
        section.putRaw(QByteArray(1, pad));
    SshWireWriter blob;
    blob.putRaw(QByteArray("openssh-key-v1", 15));
    blob.putString("none");
    blob.putString("none");
    blob.putString({});
    blob.putUint32(2);
    blob.putString(firstPublic);
    blob.putString(secondPublic);
    blob.putString(section.bytes());
    return QStringLiteral("-----BEGIN OPENSSH PRIVATE KEY-----\n") +
           QString::fromLatin1(blob.bytes().toBase64()) +
           QStringLiteral("\n-----END OPENSSH PRIVATE KEY-----\n");
}

} // namespace

TEST_P(InspectKeygenKey, ReadsTheKeyWithTheUsersNameAndTheEncryptedRule)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    const KeygenCase c = GetParam();
    const QString secret = c.encrypted ? passphrase : QString();
    const QString text =
        keygenPrivateKey(QString::fromLatin1(c.type), QString::fromLatin1(c.format), secret,
                         QStringLiteral("comment inside the file"));
    const auto reference = keygenPublicLine(text, secret);
    ASSERT_EQ(reference.exitCode, 0) << reference.errors.toStdString();

    const InspectedKey key = readPrivateKey(QStringLiteral("Work laptop"), text,
                                            c.encrypted ? std::optional(passphrase) : std::nullopt);

    EXPECT_TRUE(
        text.startsWith(QStringLiteral("-----BEGIN %1-----").arg(QLatin1String(c.expectedLabel))));
    EXPECT_TRUE(key.publicKey.startsWith(QLatin1String(c.expectedAlgorithm) + u' '));
    EXPECT_EQ(withoutComment(key.publicKey), withoutComment(reference.output));
    EXPECT_TRUE(key.publicKey.endsWith(QLatin1String(" Work laptop")));
    EXPECT_FALSE(key.publicKey.contains(QLatin1String("comment inside")));
    EXPECT_EQ(key.encrypted, c.encrypted);
    EXPECT_EQ(isPrivateKeyEncrypted(text), c.encrypted);
}

INSTANTIATE_TEST_SUITE_P(OpenSshAndPem, InspectKeygenKey, ::testing::ValuesIn(keygenCases));

TEST(InspectPrivateKey, EncryptedKeyRefusesAMissingOrWrongPassphrase)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    for (const KeygenCase& c : keygenCases) {
        if (!c.encrypted)
            continue;
        SCOPED_TRACE(::testing::PrintToString(c));
        const QString text = keygenPrivateKey(QString::fromLatin1(c.type),
                                              QString::fromLatin1(c.format), passphrase);

        for (const std::optional<QString>& wrong :
             {std::optional<QString>(), std::optional(QString()),
              std::optional(QStringLiteral("wrong"))}) {
            try {
                readPrivateKey(QStringLiteral("n"), text, wrong);
                ADD_FAILURE() << "accepted "
                              << wrong.value_or(QStringLiteral("<none>")).toStdString();
            } catch (const KeyUnreadable& failure) {
                EXPECT_EQ(
                    failure.message(),
                    QStringLiteral("Could not read the key. Check its format and passphrase."));
            }
        }
    }
}

TEST(InspectPrivateKey, RefusesPkcs8KeysWhichCarryAnotherLabel)
{
    MIRUN_SKIP_WITHOUT_PROGRAM("ssh-keygen");
    for (const char* type : {"rsa", "ecdsa"}) {
        for (const QString& secret : {QString(), passphrase}) {
            const QString text =
                keygenPrivateKey(QString::fromLatin1(type), QStringLiteral("PKCS8"), secret);
            ASSERT_EQ(keygenPublicLine(text, secret).exitCode, 0);

            EXPECT_THROW(readPrivateKey(QStringLiteral("n"), text, secret), KeyUnreadable) << type;
            EXPECT_FALSE(isPrivateKeyEncrypted(text));
        }
    }
}

TEST(InspectPrivateKey, RefusesTextsThatAreNotExactlyOneReadableKey)
{
    const QString good = generatePrivateKeyText(QStringLiteral("good"), std::nullopt);
    const QStringList goodLines = good.split(u'\n');
    const QString publicLine = readPrivateKey(QStringLiteral("good"), good, std::nullopt).publicKey;
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {"empty", QString()},
        {"garbage", QStringLiteral("this is not a key at all\n")},
        {"binary-ish", QString::fromLatin1(QByteArray(300, '\x7f'))},
        {"public key line", publicLine},
        {"public key block",
         QStringLiteral("-----BEGIN PUBLIC "
                        "KEY-----\nMCowBQYDK2VwAyEAGb9ECWmEzf6FQbrBZ9w7lshQhqowtrbLDFw4rXAxZuE=\n"
                        "-----END PUBLIC KEY-----\n")},
        {"two keys in two blocks",
         good + generatePrivateKeyText(QStringLiteral("other"), std::nullopt)},
        {"two keys in one block", twoKeysInOneBlock()},
        {"cut in half", good.left(good.size() / 2)},
        {"body lines missing",
         goodLines.first() + u'\n' + goodLines[1] + u'\n' + goodLines.last(2).join(u'\n')},
        {"end line missing", goodLines.mid(0, goodLines.size() - 2).join(u'\n')},
        {"bad base64", QString(good).replace(goodLines[1].left(10), QStringLiteral("!!!!!!!!!!"))},
        {"labels differ",
         QString(good).replace(QStringLiteral("END OPENSSH"), QStringLiteral("END RSA"))},
        {"markers only",
         QStringLiteral(
             "-----BEGIN OPENSSH PRIVATE KEY-----\n-----END OPENSSH PRIVATE KEY-----\n")},
        {"rsa label on ed25519 body",
         QString(good).replace(QStringLiteral("OPENSSH PRIVATE"), QStringLiteral("RSA PRIVATE"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            readPrivateKey(QStringLiteral("n"), c.text, std::nullopt);
            ADD_FAILURE() << "accepted";
        } catch (const KeyUnreadable& failure) {
            EXPECT_EQ(failure.message(), KeyUnreadable::text);
            EXPECT_FALSE(failure.detail().isEmpty());
        }
    }
}

TEST(InspectPrivateKey, AcceptsWindowsLineEndsAndSurroundingText)
{
    const QString good = generatePrivateKeyText(QStringLiteral("c"), QStringLiteral("pw"));
    const QString expected =
        readPrivateKey(QStringLiteral("n"), good, QStringLiteral("pw")).publicKey;

    const QString crlf = QString(good).replace(u'\n', QStringLiteral("\r\n"));
    const QString wrapped = QStringLiteral("my key:\n\n") + good + QStringLiteral("\n  \n");

    EXPECT_EQ(readPrivateKey(QStringLiteral("n"), crlf, QStringLiteral("pw")).publicKey, expected);
    EXPECT_EQ(readPrivateKey(QStringLiteral("n"), wrapped, QStringLiteral("pw")).publicKey,
              expected);
    EXPECT_TRUE(isPrivateKeyEncrypted(crlf));
}

TEST(InspectPrivateKey, InBackgroundCarriesTheFailureBack)
{
    const QString good = generatePrivateKeyText(QStringLiteral("c"), QStringLiteral("pw"));

    EXPECT_THROW(mirun::testing::await(
                     readPrivateKeyInBackground(QStringLiteral("n"), good, QStringLiteral("no"))),
                 KeyUnreadable);
    EXPECT_TRUE(mirun::testing::await(
                    readPrivateKeyInBackground(QStringLiteral("n"), good, QStringLiteral("pw")))
                    .encrypted);
}

TEST(InspectPrivateKey, MakesTheKeyRecordWithTheGivenIdAndName)
{
    const QString text = generatePrivateKeyText(QStringLiteral("comment"), QStringLiteral("pw"));

    const KeyInfo info = mirun::testing::await(inspectPrivateKey(QStringLiteral("0123456789abcdef"),
                                                                 QStringLiteral("Deploy key"), text,
                                                                 QStringLiteral("pw")));

    EXPECT_EQ(info.id, QStringLiteral("0123456789abcdef"));
    EXPECT_EQ(info.name, QStringLiteral("Deploy key"));
    EXPECT_TRUE(info.publicKey.startsWith(QStringLiteral("ssh-ed25519 ")));
    EXPECT_TRUE(info.publicKey.endsWith(QStringLiteral(" Deploy key")));
    EXPECT_TRUE(info.encrypted);
    EXPECT_THROW(mirun::testing::await(inspectPrivateKey(QStringLiteral("0123456789abcdef"),
                                                         QStringLiteral("n"), text,
                                                         QStringLiteral("wrong"))),
                 KeyUnreadable);
}
