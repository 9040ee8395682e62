/*
 * Checks the keychain store against a running keychain, from small passwords to large keys and
 * damaged entries. Most tests go through KeychainSecureStore alone; the damage test uses the
 * keychain library beside it to plant and inspect raw bytes, and the last test puts
 * ChunkedSecureStore on top. All of them share one keychain, so each test uses keys of its own,
 * and several remove what they wrote.
 */
#include "platform/chunked_secure_store.h"
#include "platform/keychain_secure_store.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/storage/large_values.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::testing::await;

// These run against the real Secret Service of the private keyring session.

namespace {

// The store and the direct library jobs must use the same service name, or they would not see each
// other's entries.
const QString service = QStringLiteral("Mirun tests");

struct KeychainSample {
    const char* name;
    QString value;
};

// Each value can break in its own way: quotes and backslashes by escaping, a leading byte order
// mark by a decoder that drops it, the long key by a size limit.
std::vector<KeychainSample> keychainSamples()
{
    return {
        {"password", QStringLiteral("correct horse battery staple")},
        {"unicode password", QStringLiteral("pässwörd ❯ 密码 😀 \"quoted\" \\ back")},
        {"lock switch", QStringLiteral("on")},
        {"leading byte order mark", QStringLiteral("\uFEFFstarts with a BOM")},
        {"rsa private key", mirun::testing::rsaLikePem(16 * 1024)},
        {"trusted hosts", QStringLiteral(R"({"[\"example.com\",22]":"SHA256:)") +
                              QString(43, u'A') + QStringLiteral(R"("})")},
    };
}

// Runs a keychain job to its end; the store's own jobs only ever write UTF-8 text, so stored
// damage is made with the library directly.
void runJob(QKeychain::Job& job, const QString& key)
{
    // The job lives on the caller's stack and is read after it finishes, so it must not delete
    // itself.
    job.setAutoDelete(false);
    // Without a keychain the job has to fail here instead of falling back to unencrypted storage.
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    // Connected before the start, so the end of the job cannot be missed and leave the loop
    // running.
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    loop.exec();
    ASSERT_EQ(job.error(), QKeychain::NoError) << job.errorString().toStdString();
}

} // namespace

TEST(KeychainSecureStore, AnEntryThatIsNotUtf8FailsClearlyAndStaysAsItIs)
{
    KeychainSecureStore store(service);
    const QString key = QStringLiteral("trusted-hosts.v1");
    // The bytes 0xff and 0xfe never occur in UTF-8, so this entry cannot be decoded.
    const QByteArray damaged = "{\"[\\\"example.com\\\",22]\":\"SHA256:\xff\xfe\"}";
    QKeychain::WritePasswordJob write(service);
    write.setBinaryData(damaged);
    runJob(write, key);

    try {
        await(store.read(key));
        ADD_FAILURE() << "damaged bytes were read as text";
    } catch (const SecureStoreError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("The secure store entry %1 is not UTF-8 text.").arg(key));
    }

    // Read back with the library, since the store refuses the entry; equal bytes show that the
    // failed read neither repaired nor deleted it.
    QKeychain::ReadPasswordJob read(service);
    runJob(read, key);
    EXPECT_EQ(read.binaryData(), damaged);
    await(store.remove(key));
}

TEST(KeychainSecureStore, RoundTripsSmallAndLargeValues)
{
    KeychainSecureStore store(service);

    for (const auto& sample : keychainSamples()) {
        SCOPED_TRACE(sample.name);
        const QString key = QStringLiteral("identity.") + QString::fromLatin1(sample.name);

        await(store.write(key, sample.value));

        EXPECT_EQ(await(store.read(key)), sample.value);
    }
}

// The entry is removed before anything is compared, so a failed expectation leaves nothing behind.
TEST(KeychainSecureStore, OverwritesAndDeletes)
{
    KeychainSecureStore store(service);
    const QString key = QStringLiteral("password.overwritten");

    await(store.write(key, QStringLiteral("first")));
    await(store.write(key, QStringLiteral("second")));
    const auto overwritten = await(store.read(key));
    await(store.remove(key));

    EXPECT_EQ(overwritten, QStringLiteral("second"));
    EXPECT_EQ(await(store.read(key)), std::nullopt);
}

TEST(KeychainSecureStore, MissingEntriesReadAsNoneAndDeleteQuietly)
{
    KeychainSecureStore store(service);

    EXPECT_EQ(await(store.read(QStringLiteral("identity.never-written"))), std::nullopt);
    EXPECT_NO_THROW(await(store.remove(QStringLiteral("identity.never-written"))));
}

TEST(KeychainSecureStore, ServicesDoNotSeeEachOthersEntries)
{
    KeychainSecureStore ours(service);
    KeychainSecureStore other(QStringLiteral("Someone else"));

    await(ours.write(QStringLiteral("biometric-lock"), QStringLiteral("on")));

    EXPECT_EQ(await(other.read(QStringLiteral("biometric-lock"))), std::nullopt);
}

// The Windows arrangement (values split to fit one credential) over the real keychain.
TEST(KeychainSecureStore, CarriesSplitValuesWithTheWindowsEntryLimit)
{
    auto keychain = std::make_shared<KeychainSecureStore>(service);
    // 1280 is the most that one entry may hold here, far below the size of the key, so the value
    // has to be split.
    ChunkedSecureStore store(keychain, 1280);
    const QString key = QStringLiteral("identity.split");
    const QString pem = mirun::testing::rsaLikePem(16 * 1024);

    await(store.write(key, pem));
    const auto read = await(store.read(key));
    const auto head = await(keychain->read(key)).value_or(QString());
    // The second field of the head, between its first two colons, is part of the part names. A
    // head starting "c:ab12:" would give "identity.split#part-ab12-0".
    const QString firstPart =
        key + QStringLiteral("#part-") + head.section(u':', 1, 1) + QStringLiteral("-0");
    // Looked up before the removal: without proof that the part was there, its absence at the end
    // would show nothing.
    const auto firstPartBefore = await(keychain->read(firstPart));
    await(store.remove(key));

    EXPECT_EQ(read, pem);
    EXPECT_TRUE(head.startsWith(QStringLiteral("c:"))) << head.toStdString();
    EXPECT_TRUE(firstPartBefore.has_value());
    EXPECT_EQ(await(store.read(key)), std::nullopt);
    EXPECT_EQ(await(keychain->read(firstPart)), std::nullopt);
}
