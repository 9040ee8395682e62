/*
 * Checks that the preferences file gives back exactly the text that was stored, and that a file
 * the store cannot vouch for is left untouched. Tests prepare a file in a temporary folder, open
 * it with openIni(), and compare both the store's answers and the raw bytes on disk. Reading and
 * writing report trouble differently: read() throws PreferencesStoreError, while write() returns
 * false. None is kept for storage that holds nothing yet.
 */
#include "platform/settings_preferences_store.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::testing::await;

namespace {

// The one key used throughout; the damage cases spell it out again in their file contents, so the
// two must agree.
const QString key = QStringLiteral("workspace.v1");

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// The file is closed on return, so its bytes are all on disk before a store opens it.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(SettingsPreferencesStore, KeepsAnyTextAcrossReopening)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mirun.ini"));
    // Texts that QSettings would otherwise read back as something else, or mangle.
    const QStringList texts = {
        QStringLiteral(R"({"hosts":[{"label":"a, b","address":"x"}],"settings":{}})"),
        QStringLiteral("@Variant(not really)"),
        QStringLiteral("@@twice"),
        QStringLiteral("a, b, c"),
        QStringLiteral("line one\nline two\r\n\ttabbed ; # = [x]"),
        QStringLiteral("back\\slash \"quoted\" 'single'"),
        QStringLiteral("ünïcödé ❯ 服务器 😀"),
        QStringLiteral("   padded   "),
        QString(),
    };

    // All texts go through the same file, so each one also has to replace the one before it.
    for (const auto& text : texts) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(await(SettingsPreferencesStore::openIni(path)->write(key, text)));

        // A second store reads the text after the first is gone. The empty text at the end must
        // come back as a text: none would not compare equal to it.
        EXPECT_EQ(await(SettingsPreferencesStore::openIni(path)->read(key)), text);
    }
}

TEST(SettingsPreferencesStore, MissingOrBlankStorageReadsAsNoneAndIsWritten)
{
    // No file, a file of zero bytes, and a file of blanks and line breaks only. All three count as
    // unused storage, which may be written, unlike the damaged files further down.
    const std::optional<QByteArray> contents[] = {std::nullopt, QByteArray(), "\n  \r\n\t\n"};

    for (const auto& content : contents) {
        SCOPED_TRACE(content.value_or("(no file)").toStdString());
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Mirun.ini"));
        if (content)
            writeFile(path, *content);
        auto store = SettingsPreferencesStore::openIni(path);

        EXPECT_EQ(await(store->read(key)), std::nullopt);
        EXPECT_TRUE(await(store->write(key, QStringLiteral("{}"))));
        EXPECT_EQ(await(SettingsPreferencesStore::openIni(path)->read(key)), QStringLiteral("{}"));
    }
}

TEST(SettingsPreferencesStore, ReportsAFailedSaveAndSavesOnceTheFolderIsUsableAgain)
{
    QTemporaryDir folder;
    // A file where the settings folder should be: even root cannot create the folder.
    const QString blocker = folder.filePath(QStringLiteral("config"));
    writeFile(blocker, "not a folder");
    // The path leads through "config", which is a file for now, so neither the folder nor the
    // settings file can be created.
    const QString path = blocker + QStringLiteral("/Mirun/Mirun.ini");
    auto store = SettingsPreferencesStore::openIni(path);

    const bool savedWhileBlocked = await(store->write(key, QStringLiteral("{\"a\":1}")));
    // The blocker has to go first, as a folder cannot be made under a name that a file still
    // holds.
    QFile::remove(blocker);
    QDir().mkpath(blocker + QStringLiteral("/Mirun"));
    // The same store object saves again, so the earlier failure must not stick to it. The new
    // value differs, so the read at the end shows that the second save arrived and not the first
    // one late.
    const bool savedAfterwards = await(store->write(key, QStringLiteral("{\"a\":2}")));

    EXPECT_FALSE(savedWhileBlocked);
    EXPECT_TRUE(savedAfterwards);
    EXPECT_EQ(await(SettingsPreferencesStore::openIni(path)->read(key)),
              QStringLiteral("{\"a\":2}"));
}

TEST(SettingsPreferencesStore, ADamagedFileGivesAClearErrorAndIsNotWrittenOver)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mirun.ini"));
    // The section header is never closed and the last line has no equals sign.
    const QByteArray damaged = "[General\nworkspace.v1={\"hosts\":[]}\nno equals sign here\n";
    writeFile(path, damaged);
    auto store = SettingsPreferencesStore::openIni(path);

    try {
        await(store->read(key));
        ADD_FAILURE() << "a damaged file was read";
    } catch (const PreferencesStoreError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("The preferences at %1 are damaged.").arg(path));
    }
    // The refusal to write is what protects the user's data: saving over the file would destroy
    // whatever could still be recovered by hand.
    EXPECT_FALSE(await(store->write(key, QStringLiteral("{}"))));

    EXPECT_EQ(fileBytes(path), damaged);
}

TEST(SettingsPreferencesStore, StorageThatIsNotItsOwnFailsClearlyAndIsNotWrittenOver)
{
    // Files QSettings can parse, but whose workspace would load as something else than what
    // was stored: silently changed text, or nothing at all while other content sits there.
    struct Case {
        const char* name;
        // The whole file as raw bytes, compared again after the failed read and write.
        QByteArray bytes;
        // A piece of the expected message, so each case must fail for its own reason and not just
        // fail somehow.
        const char* says;
    };
    // The first four fail as UTF-8: the cut-off one, for example, opens a three-byte character
    // with 0xe6 and ends one byte short. The others are valid text with a section or key that the
    // store does not know, or with no workspace at all.
    const Case cases[] = {
        {"stray bytes in the text", "[General]\nworkspace.v1={\"hosts\":\"\xff\xfe\"}\n",
         "are not UTF-8 text"},
        {"a cut-off character at the end", "[General]\nworkspace.v1={}\n\xe6\x9c",
         "are not UTF-8 text"},
        {"an encoded surrogate", "[General]\nworkspace.v1=\"\xed\xa0\x80\"\n",
         "are not UTF-8 text"},
        {"an overlong form", "[General]\nworkspace.v1=\"\xc0\xaf\"\n", "are not UTF-8 text"},
        {"a damaged section name", "[Generbl]\nworkspace.v1={}\n", "which this program did not"},
        {"a renamed key", "[General]\nworkspace.v2={}\n", "which this program did not write"},
        {"another key beside ours", "[General]\nworkspace.v1={}\nother=1\n",
         "\"other\", which this program did not write"},
        {"a section and nothing else", "[General]\n", "hold no workspace but are not empty"},
    };

    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.name);
        // A new folder for each case, so no file or store state carries over.
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("Mirun.ini"));
        writeFile(path, damaged.bytes);
        auto store = SettingsPreferencesStore::openIni(path);

        try {
            await(store->read(key));
            ADD_FAILURE() << "read as the program's own";
        } catch (const PreferencesStoreError& error) {
            // The message has to name the file, so that the user can find it.
            EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
            EXPECT_TRUE(error.message().contains(QString::fromUtf8(damaged.says)))
                << error.message().toStdString();
        }
        EXPECT_FALSE(await(store->write(key, QStringLiteral("{}"))));

        EXPECT_EQ(fileBytes(path), damaged.bytes);
    }
}

// The line parses without error but yields the two entries "a" and "b", so the store has to check
// the type and must not join them into a guess at the text.
TEST(SettingsPreferencesStore, AValueThatIsNotATextGivesAClearError)
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Mirun.ini"));
    // What a hand edit without quotes leaves: QSettings reads a list.
    writeFile(path, "[General]\nworkspace.v1=a, b\n");

    EXPECT_THROW(await(SettingsPreferencesStore::openIni(path)->read(key)), PreferencesStoreError);
    // Reading must not tidy up the file either: the hand edit stays as it was.
    EXPECT_EQ(fileBytes(path), QByteArray("[General]\nworkspace.v1=a, b\n"));
}
