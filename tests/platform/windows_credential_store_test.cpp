#include "platform/chunked_secure_store.h"
#include "platform/windows_credential_store.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/storage/large_values.h"

#include <QRandomGenerator>

#include <windows.h>

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <wincred.h>

using namespace mirun;
using mirun::testing::await;

// The real Credential Manager (wine's, under scripts/windows). Every test files its entries
// under a service name of its own and deletes all of them afterwards, so running these on a
// real Windows machine leaves the user's "Mirun/..." credentials alone.

namespace {

QString testService()
{
    return QStringLiteral("MirunTests-%1")
        .arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
}

// A name from CredEnumerateW, read without assuming it is aligned: wine packs the entries and
// their strings back to back, so after a blob of an odd size a name starts at an odd address,
// which Qt's vectorised length search (it expects 2-byte alignment) misreads.
QString unalignedName(const wchar_t* name)
{
    std::wstring copy;
    const auto* bytes = reinterpret_cast<const char*>(name);
    for (wchar_t unit = 0;; bytes += sizeof unit) {
        std::memcpy(&unit, bytes, sizeof unit);
        if (unit == 0)
            break;
        copy.push_back(unit);
    }
    return QString::fromStdWString(copy);
}

// The credentials whose names start with prefix, with their blob sizes.
QMap<QString, qsizetype> credentialsUnder(const QString& prefix)
{
    QMap<QString, qsizetype> found;
    const std::wstring filter = (prefix + QLatin1Char('*')).toStdWString();
    DWORD count = 0;
    PCREDENTIALW* credentials = nullptr;
    if (!CredEnumerateW(filter.c_str(), 0, &count, &credentials))
        return found;
    for (DWORD i = 0; i < count; ++i) {
        // The entries themselves can be misaligned too, so each is copied out first.
        CREDENTIALW entry;
        std::memcpy(&entry, credentials[i], sizeof entry);
        found.insert(unalignedName(entry.TargetName), entry.CredentialBlobSize);
    }
    CredFree(credentials);
    return found;
}

class WindowsCredentials : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (const QString& name : credentialsUnder(service + QLatin1Char('/')).keys())
            CredDeleteW(name.toStdWString().c_str(), CRED_TYPE_GENERIC, 0);
        EXPECT_TRUE(credentialsUnder(service + QLatin1Char('/')).isEmpty());
    }

    const QString service = testService();
    std::shared_ptr<WindowsCredentialStore> credentials =
        std::make_shared<WindowsCredentialStore>(service);
    ChunkedSecureStore store{credentials, WindowsCredentialStore::maxValueBytes};
};

} // namespace

TEST(WindowsCredentialStore, OneCredentialHoldsWhatTheWindowsSdkAllows)
{
    // Windows 7 and later: CRED_MAX_CREDENTIAL_BLOB_SIZE is 5 * 512 bytes.
    EXPECT_EQ(WindowsCredentialStore::maxValueBytes, 2560);
}

TEST_F(WindowsCredentials, ValuesRoundTripAndMissingKeysReadAsNone)
{
    const QString value = QStringLiteral("on – ünïcødé ✓ 🔑");

    await(credentials->write(QStringLiteral("biometric-lock"), value));

    EXPECT_EQ(await(credentials->read(QStringLiteral("biometric-lock"))), value);
    EXPECT_EQ(await(credentials->read(QStringLiteral("never-written"))), std::nullopt);
    EXPECT_TRUE(credentialsUnder(service + QStringLiteral("/biometric-lock"))
                    .contains(service + QStringLiteral("/biometric-lock")));
}

TEST_F(WindowsCredentials, RemovingDeletesTheCredentialAndMissingIsNoError)
{
    await(credentials->write(QStringLiteral("password.x"), QStringLiteral("secret")));

    await(credentials->remove(QStringLiteral("password.x")));
    await(credentials->remove(QStringLiteral("password.x")));

    EXPECT_EQ(await(credentials->read(QStringLiteral("password.x"))), std::nullopt);
    EXPECT_TRUE(credentialsUnder(service + QLatin1Char('/')).isEmpty());
}

TEST_F(WindowsCredentials, OneCredentialRefusesMoreThanItsLimitItself)
{
    // Wine's CredWriteW takes far larger blobs than Windows does, so the limit must be ours.
    const QString atLimit(WindowsCredentialStore::maxValueBytes, QLatin1Char('a'));
    const QString overLimit = atLimit + QLatin1Char('a');
    const QString wideOverLimit =
        QString(WindowsCredentialStore::maxValueBytes / 2 - 1, QChar(0x00e9)) +
        QStringLiteral("abc");

    await(credentials->write(QStringLiteral("at-limit"), atLimit));

    EXPECT_EQ(await(credentials->read(QStringLiteral("at-limit"))), atLimit);
    EXPECT_THROW(await(credentials->write(QStringLiteral("over-limit"), overLimit)),
                 SecureStoreError);
    // 2,561 UTF-8 bytes in fewer than 2,560 characters.
    EXPECT_THROW(await(credentials->write(QStringLiteral("over-limit"), wideOverLimit)),
                 SecureStoreError);
    EXPECT_EQ(await(credentials->read(QStringLiteral("over-limit"))), std::nullopt);
}

TEST_F(WindowsCredentials, LargeValuesAreSplitIntoCredentialsWithinTheLimit)
{
    // Four parts at least: larger than any real key, so the splitting is not sized to one.
    const QString privateKey =
        mirun::testing::rsaLikePem(4 * WindowsCredentialStore::maxValueBytes);
    ASSERT_GT(privateKey.toUtf8().size(), 3 * WindowsCredentialStore::maxValueBytes);

    await(store.write(QStringLiteral("identity.0123456789abcdef"), privateKey));

    EXPECT_EQ(await(store.read(QStringLiteral("identity.0123456789abcdef"))), privateKey);
    const auto stored = credentialsUnder(service + QLatin1Char('/'));
    EXPECT_GE(stored.size(), 4);
    for (auto it = stored.begin(); it != stored.end(); ++it)
        EXPECT_LE(it.value(), WindowsCredentialStore::maxValueBytes) << it.key().toStdString();
}

TEST_F(WindowsCredentials, ASplitValueWithAMissingPartIsNotReadAtAll)
{
    const QString privateKey = mirun::testing::rsaLikePem(4096);
    await(store.write(QStringLiteral("identity.damaged"), privateKey));
    const auto parts = credentialsUnder(service + QStringLiteral("/identity.damaged#part-"));
    ASSERT_FALSE(parts.isEmpty());

    CredDeleteW(parts.lastKey().toStdWString().c_str(), CRED_TYPE_GENERIC, 0);

    EXPECT_THROW(await(store.read(QStringLiteral("identity.damaged"))), SecureStoreError);
}

TEST_F(WindowsCredentials, ReplacingASplitValueLeavesNoOldParts)
{
    await(store.write(QStringLiteral("identity.k"), mirun::testing::rsaLikePem(4096)));
    const QString smaller = QStringLiteral("short value");

    await(store.write(QStringLiteral("identity.k"), smaller));

    EXPECT_EQ(await(store.read(QStringLiteral("identity.k"))), smaller);
    EXPECT_EQ(credentialsUnder(service + QLatin1Char('/')).size(), 1);
}
