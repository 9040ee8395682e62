/*
 * Opens the preferences and secure stores as the application does and checks where their contents
 * end up. Values are written through one store object and read through a newly opened one, so they
 * cannot come from the first object's memory. The search through the config folder then shows that
 * the preferences file is there and holds no secret.
 */
#include "platform/platform_stores.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/storage/large_values.h"

#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::testing::await;

// The stores the application really opens. Tests run in a throw-away home (see the keyring
// wrapper), so the config folder here is private to the run.

namespace {

// Every file under the user's config folder that contains needle.
QStringList filesContaining(const QByteArray& needle)
{
    QStringList found;
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    // Hidden files and subfolders are included, so a secret in a dot file would be found as well.
    QDirIterator files(config, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // Files that cannot be opened are passed over without a failure.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(needle))
            found.append(file.fileName());
    }
    return found;
}

} // namespace

TEST(PlatformStores, SecretsGoToTheKeychainAndNeverToThePreferencesFile)
{
    auto preferences = openPreferencesStore();
    auto secure = openSecureStore();
    const QString password = QStringLiteral("s3cret-pässword-Ωmega");
    const QString privateKey = mirun::testing::rsaLikePem(4096);

    ASSERT_TRUE(await(
        preferences->write(QStringLiteral("workspace.v1"), QStringLiteral(R"({"hosts":[]})"))));
    await(secure->write(QStringLiteral("password.example"), password));
    await(secure->write(QStringLiteral("identity.0123456789abcdef"), privateKey));

    EXPECT_EQ(await(openSecureStore()->read(QStringLiteral("password.example"))), password);
    EXPECT_EQ(await(openSecureStore()->read(QStringLiteral("identity.0123456789abcdef"))),
              privateKey);
    // This also proves that the search works: were it looking in the wrong folder, the two empty
    // results below would mean nothing.
    EXPECT_EQ(filesContaining("workspace.v1").size(), 1);
    EXPECT_TRUE(filesContaining(password.toUtf8()).isEmpty());
    // A 64-byte piece from inside the key is enough, so a file holding only part of the key is
    // caught too.
    EXPECT_TRUE(filesContaining(privateKey.toUtf8().mid(40, 64)).isEmpty());
}

TEST(PlatformStores, PreferencesLiveInTheUsersConfigFolder)
{
    auto preferences = openPreferencesStore();

    ASSERT_TRUE(await(preferences->write(QStringLiteral("workspace.v1"), QStringLiteral("{}"))));

    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    EXPECT_TRUE(QFile::exists(config + QStringLiteral("/Mirun/Mirun.ini")));
    EXPECT_EQ(await(openPreferencesStore()->read(QStringLiteral("workspace.v1"))),
              QStringLiteral("{}"));
}
