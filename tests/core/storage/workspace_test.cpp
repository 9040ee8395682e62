/*
 * Exercises how a workspace is loaded, edited, saved and rolled back, against in-memory stores in
 * place of the platform's own. Two stores are shared by the fixture: one holds the whole workspace
 * as a single text, the other holds private key texts and the lock value. A test seeds the stores
 * or arms a failure, loads a workspace over them, changes it, and then compares memory with what
 * the stores hold. Seeding has to come before the load it is meant for, and failures are armed
 * just before the call they should hit. The store hooks also count calls and can hold a write
 * back, which is how the order of steps is checked.
 */
#include "core/keys/key_generation.h"
#include "core/keys/key_inspection.h"
#include "core/models/json_text.h"
#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/expect_failure.h"
#include "support/qt_printers.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using mirun::DeviceVault;
using mirun::Endpoint;
using mirun::Host;
using mirun::KeyInfo;
using mirun::Workspace;
using mirun::testing::await;
using mirun::testing::failsWith;
using mirun::testing::MemoryPreferencesStore;
using mirun::testing::MemorySecureStore;
using mirun::testing::StoreOperation;

namespace {

// The whole document lives under this one key of the preferences store, so a single value shows
// whether a save arrived.
const QString documentKey = QStringLiteral("workspace.v1");
// This key belongs to the secure store, not to the document, so lock changes must leave the
// preferences untouched.
const QString lockKey = QStringLiteral("biometric-lock");

class WorkspaceTest : public ::testing::Test {
protected:
    // Both stores are read from the fixture at the moment of the call, so a test may seed or
    // replace them first. Calling it again gives a new workspace over the same stores, much like a
    // restart of the program.
    std::unique_ptr<Workspace> load()
    {
        // The first argument is a function that opens the store, not the store itself, so that
        // opening can fail as part of the load.
        return await(Workspace::load([this] { return preferences; }, DeviceVault(secure)));
    }

    // host("a") gives root at a.example, port 22. Equal arguments give equal hosts, which lets
    // tests build expected values afresh. Leaving keyId out means no key at all, while QString()
    // means a key id that is present but empty; the two compare as different.
    Host host(const char* id, std::optional<QString> keyId = std::nullopt)
    {
        return Host{.id = QString::fromUtf8(id),
                    .endpoint = Endpoint("root", QStringLiteral("%1.example").arg(id), 22),
                    .keyId = std::move(keyId)};
    }

    // The fixture shares ownership of both stores with the workspace, so tests can still read them
    // and set their hooks after handing them over.
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
};

TEST_F(WorkspaceTest, LoadWithoutDocumentGivesStartValues)
{
    const auto workspace = load();

    EXPECT_TRUE(workspace->hosts().isEmpty());
    // Stops the test here if the list has another size, as at(0) below needs an element.
    ASSERT_EQ(workspace->snippets().size(), 1);
    EXPECT_EQ(workspace->snippets().at(0).name, QStringLiteral("Follow service logs"));
    EXPECT_TRUE(workspace->keys().isEmpty());
    EXPECT_EQ(workspace->preferences(), mirun::Preferences());
    EXPECT_FALSE(workspace->lockEnabled());
    EXPECT_TRUE(workspace->diagnostics().isEmpty());
    // Start values exist in memory only; a load must not store them on its own.
    EXPECT_TRUE(preferences->writes().isEmpty());
}

// The lock fails closed: a stored value it does not know keeps it on.
TEST_F(WorkspaceTest, LockIsOffOnlyWhenNothingIsStored)
{
    const struct {
        std::optional<QString> stored;
        bool enabled;
    } cases[] = {
        {std::nullopt, false},
        {QStringLiteral("on"), true},
        {QStringLiteral("off"), true},
        {QStringLiteral("ON"), true},
        {QStringLiteral(""), true},
        {QStringLiteral("true"), true},
        {QStringLiteral("\x01garbage"), true},
    };

    // Each case gets a new secure store, so the value of the case before cannot leak into the next
    // one.
    for (const auto& c : cases) {
        secure = std::make_shared<MemorySecureStore>();
        // For the first case the key is left absent, the one state that reads as unlocked.
        if (c.stored)
            secure->set(lockKey, *c.stored);
        EXPECT_EQ(load()->lockEnabled(), c.enabled) << c.stored.value_or("(none)").toStdString();
    }
}

TEST_F(WorkspaceTest, LoadReadsTheStoredDocument)
{
    // The values are picked to be lost by careless reading: a host without a key next to one with
    // an empty key id, an empty snippet list and a keepalive of 0. Each must come back as stored
    // and not be replaced by a start value.
    mirun::WorkspaceDocument stored;
    stored.hosts = {host("a"), host("b", QString())};
    // A stored empty list has to stay empty; the starting snippet is for a workspace that has no
    // document yet.
    stored.snippets = {};
    stored.keys = {KeyInfo{.id = QStringLiteral("k"),
                           .name = QStringLiteral("n"),
                           .publicKey = QStringLiteral("ssh-ed25519 AAAA n"),
                           .encrypted = false}};
    stored.preferences.keepalive = 0;
    preferences->set(documentKey, stored.encode());

    const auto workspace = load();

    EXPECT_EQ(workspace->document(), stored);
}

// The texts break at different depths: the root, the JSON syntax, the type of a list, a field of
// an entry, and repeated members. A load that repaired or replaced any of them would destroy what
// the user could still recover by hand.
TEST_F(WorkspaceTest, InvalidDocumentFailsTheLoadAndStaysStored)
{
    const char* documents[] = {
        "[]",
        "not json",
        "",
        R"({"hosts":3})",
        R"({"hosts":[{"id":"a","address":"no-user.example"}]})",
        R"({"hosts":[{"id":"a","address":"u@h","label":7}]})",
        R"({"snippets":[{"id":"s"}]})",
        R"({"keys":[{"id":"k","name":"n","publicKey":"p","encrypted":"no"}]})",
        R"({"settings":{"keepalive":"30"}})",
        // A repeated member would load with the last one winning.
        R"({"hosts":[{"id":"a","address":"u@h"}],"hosts":[]})",
        R"({"settings":{"timeout":20,"timeout":30}})",
        R"({"hosts":[{"id":"a","id":"b","address":"u@h"}]})",
    };

    for (const char* text : documents) {
        preferences->set(documentKey, QString::fromUtf8(text));
        EXPECT_THROW(load(), mirun::DocumentError) << text;
        EXPECT_EQ(preferences->value(documentKey), QString::fromUtf8(text));
    }
    // Half a character (a store that hands over UTF-16, such as the registry) would load as
    // U+FFFD.
    const QString halfCharacter =
        QStringLiteral(R"({"hosts":[{"id":"a","address":"u@h","label":")") + QChar(0xd800) +
        QStringLiteral(R"("}]})");
    // QChar(0xd800) is the first half of a surrogate pair with no second half. It has to be joined
    // on as UTF-16, since the UTF-8 literals above cannot carry it.
    preferences->set(documentKey, halfCharacter);
    EXPECT_THROW(load(), mirun::DocumentError);
    EXPECT_EQ(preferences->value(documentKey), halfCharacter);
    // set() does not count as a write, so the seeding above leaves this list empty and an entry
    // could only come from a load.
    EXPECT_TRUE(preferences->writes().isEmpty());
}

TEST_F(WorkspaceTest, StoreFailuresFailTheLoad)
{
    // Arms one failure only: the next read throws with this message and later reads work again, so
    // the second part of the test starts from a working preferences store.
    preferences->hooks().failNext(StoreOperation::read, QStringLiteral("settings unreadable"));
    EXPECT_TRUE(failsWith<mirun::PreferencesStoreError>([&] { load(); },
                                                        QStringLiteral("settings unreadable")));

    secure->hooks().failNext(StoreOperation::read, QStringLiteral("keyring locked"));
    EXPECT_TRUE(
        failsWith<mirun::SecureStoreError>([&] { load(); }, QStringLiteral("keyring locked")));

    // The return type must be spelled out. A lambda that only throws would deduce void and could
    // not be used as a function returning a store.
    const auto failingOpener = []() -> std::shared_ptr<mirun::PreferencesStore> {
        throw mirun::PreferencesStoreError(QStringLiteral("no settings storage"));
    };
    EXPECT_TRUE(failsWith<mirun::PreferencesStoreError>(
        [&] { await(Workspace::load(failingOpener, DeviceVault(secure))); },
        QStringLiteral("no settings storage")));
}

// The signal is checked before the write is awaited: listeners hear of a change when persist() is
// called, not when the store has answered.
TEST_F(WorkspaceTest, PersistNotifiesAtOnceAndWritesTheDocument)
{
    const auto workspace = load();
    // Connected after the load, so only signals from here on are counted.
    QSignalSpy changed(workspace.get(), &Workspace::changed);
    workspace->hosts().append(host("a"));

    auto write = workspace->persist();

    EXPECT_EQ(changed.count(), 1);
    await(std::move(write));
    EXPECT_EQ(preferences->value(documentKey), workspace->document().encode());
}

// Each persist() must take its text at the call. If the text were taken when the write starts, the
// queued writes would all hold the last state, with host b and the font size in each of them.
TEST_F(WorkspaceTest, WritesFollowCallOrderWithTheContentOfTheirMoment)
{
    const auto workspace = load();
    // Held writes reach the store but do not finish until release(), which keeps the second and
    // third waiting in the workspace.
    preferences->hooks().hold(StoreOperation::write);

    workspace->hosts().append(host("a"));
    auto first = workspace->persist();
    // Nothing changes between persist() and this line, so the text encoded here is the one the
    // write should carry.
    const QString firstText = workspace->document().encode();
    workspace->hosts().append(host("b"));
    auto second = workspace->persist();
    const QString secondText = workspace->document().encode();
    workspace->preferences().fontSize = 12.0;
    auto third = workspace->persist();
    const QString thirdText = workspace->document().encode();

    // Only the first write has reached the store; the others wait for it.
    EXPECT_EQ(preferences->hooks().calls(StoreOperation::write), 1);
    preferences->hooks().release(StoreOperation::write);
    // Awaited out of order on purpose: the third can only finish after the two before it, and the
    // earlier handles must still give their results afterwards.
    await(std::move(third));
    await(std::move(first));
    await(std::move(second));
    ASSERT_EQ(preferences->writes().size(), 3);
    EXPECT_EQ(preferences->writes().at(0).second, firstText);
    EXPECT_EQ(preferences->writes().at(1).second, secondText);
    EXPECT_EQ(preferences->writes().at(2).second, thirdText);
    EXPECT_EQ(preferences->value(documentKey), thirdText);
}

// A failure goes to the caller of that write alone. Each write carries the whole document, so the
// second one stores host a as well as host b and makes up for the one that was lost.
TEST_F(WorkspaceTest, FailedWriteDoesNotStopTheNext)
{
    const auto workspace = load();
    preferences->hooks().failNext(StoreOperation::write, QStringLiteral("disk full"));

    workspace->hosts().append(host("a"));
    auto failing = workspace->persist();
    workspace->hosts().append(host("b"));
    auto next = workspace->persist();

    EXPECT_TRUE(failsWith<mirun::PreferencesStoreError>([&] { await(std::move(failing)); },
                                                        QStringLiteral("disk full")));
    await(std::move(next));
    EXPECT_EQ(preferences->value(documentKey), workspace->document().encode());
    // The change stays in memory although its own write failed.
    EXPECT_EQ(workspace->hosts().size(), 2);
}

// A refused write differs from one that throws: the store has no message of its own to give, so
// the workspace reports its own error type with a fixed text.
TEST_F(WorkspaceTest, RefusedWriteFailsWithPreferencesFailedToSave)
{
    const auto workspace = load();
    preferences->refuseWrites(true);
    workspace->hosts().append(host("a"));

    EXPECT_TRUE(failsWith<mirun::PreferencesSaveFailed>(
        [&] { await(workspace->persist()); }, QStringLiteral("Preferences failed to save")));

    preferences->refuseWrites(false);
    // A refusal must not block later writes. The check compares the store with memory only; it
    // does not say whether host a is still there.
    await(workspace->persist());
    EXPECT_EQ(preferences->value(documentKey), workspace->document().encode());
}

// With no later write waiting, a failed save must not leave memory ahead of the store. Host a is
// saved first so that there is a stored state to return to.
TEST_F(WorkspaceTest, RefusedLastWriteTakesMemoryBackToWhatIsStored)
{
    const auto workspace = load();
    await(workspace->saveHost(host("a")));
    const QString stored = preferences->value(documentKey).value();
    int notices = 0;
    QObject::connect(workspace.get(), &Workspace::changed, [&] { ++notices; });
    preferences->refuseWrites(true);

    // Changed directly and never persisted on its own. The undo covers the whole document, so this
    // edit goes back together with host b.
    workspace->preferences().keepalive = 5;
    EXPECT_TRUE(
        failsWith<mirun::PreferencesSaveFailed>([&] { await(workspace->saveHost(host("b"))); },
                                                QStringLiteral("Preferences failed to save")));

    // Listeners hear of the change and of its undoing: nothing unsaved is left on screen.
    EXPECT_EQ(notices, 2);
    EXPECT_EQ(workspace->document().encode(), stored);
    EXPECT_FALSE(workspace->isSaved(host("b")));
    EXPECT_EQ(preferences->value(documentKey), stored);
}

// Here a second save is already queued when the first one fails. Undoing host a at that point
// would also pull it from under the later change, so memory is kept and the next write stores both
// hosts.
TEST_F(WorkspaceTest, RefusedWriteFollowedByAStoredOneKeepsBothChanges)
{
    const auto workspace = load();
    preferences->hooks().failNext(StoreOperation::write, QStringLiteral("disk full"));

    auto failing = workspace->saveHost(host("a"));
    auto next = workspace->saveHost(host("b"));

    EXPECT_TRUE(failsWith<mirun::PreferencesStoreError>([&] { await(std::move(failing)); },
                                                        QStringLiteral("disk full")));
    await(std::move(next));
    EXPECT_TRUE(workspace->isSaved(host("a")));
    EXPECT_TRUE(workspace->isSaved(host("b")));
    EXPECT_EQ(preferences->value(documentKey), workspace->document().encode());
}

// Saving an id that exists removes the old entry and appends the new one: a, b, c becomes b, c, a
// with the new label. The size stays 3, so no duplicate is left behind.
TEST_F(WorkspaceTest, SaveHostReplacesByIdAndMovesToTheEnd)
{
    const auto workspace = load();
    // Placed in memory without a save; the saveHost() below stores these hosts too, since it
    // writes the full document.
    workspace->hosts() = {host("a"), host("b"), host("c")};
    Host edited = host("a");
    edited.label = QStringLiteral("edited");

    await(workspace->saveHost(edited));

    ASSERT_EQ(workspace->hosts().size(), 3);
    EXPECT_EQ(workspace->hosts().at(0).id, QStringLiteral("b"));
    EXPECT_EQ(workspace->hosts().at(1).id, QStringLiteral("c"));
    EXPECT_EQ(workspace->hosts().at(2), edited);
    EXPECT_TRUE(workspace->isSaved(host("c")));
    EXPECT_FALSE(workspace->isSaved(host("d")));
    EXPECT_EQ(preferences->value(documentKey), workspace->document().encode());
}

// The key text is generated with "inside" but added as "laptop". The public key must end with the
// name given to addKey(), not with the text the private key was made with.
TEST_F(WorkspaceTest, AddKeyStoresThePrivateTextAndTheRecord)
{
    const auto workspace = load();
    const QString privateText =
        mirun::generatePrivateKeyText(QStringLiteral("inside"), std::nullopt);

    const KeyInfo key =
        await(workspace->addKey(QStringLiteral("laptop"), privateText, std::nullopt));

    EXPECT_EQ(workspace->keys(), QList<KeyInfo>{key});
    EXPECT_TRUE(key.publicKey.startsWith(QStringLiteral("ssh-ed25519 ")));
    EXPECT_TRUE(key.publicKey.endsWith(QStringLiteral(" laptop")));
    EXPECT_FALSE(key.encrypted);
    EXPECT_EQ(key.name, QStringLiteral("laptop"));
    // The private text is kept unchanged in the secure store under "identity." and the key's id;
    // the document carries only the record.
    EXPECT_EQ(secure->value(QStringLiteral("identity.") + key.id), privateText);
    EXPECT_EQ(preferences->value(documentKey), workspace->document().encode());
}

// The text is parsed before anything is stored, so a bad key leaves no trace in either store or in
// the list.
TEST_F(WorkspaceTest, UnreadableKeyStoresNothing)
{
    const auto workspace = load();

    EXPECT_THROW(
        await(workspace->addKey(QStringLiteral("bad"), QStringLiteral("not a key"), std::nullopt)),
        mirun::KeyUnreadable);

    EXPECT_TRUE(workspace->keys().isEmpty());
    EXPECT_TRUE(secure->values().isEmpty());
    EXPECT_TRUE(preferences->writes().isEmpty());
}

// The private text is stored before the document. When the document is then refused, the record
// leaves the list and the private text is deleted again, or a secret would remain that no record
// points to.
TEST_F(WorkspaceTest, AddKeyUndoesItselfWhenTheDocumentWriteFails)
{
    const auto workspace = load();
    QSignalSpy changed(workspace.get(), &Workspace::changed);
    preferences->refuseWrites(true);
    const QString privateText = mirun::generatePrivateKeyText(QStringLiteral("k"), std::nullopt);

    EXPECT_TRUE(failsWith<mirun::PreferencesSaveFailed>(
        [&] { await(workspace->addKey(QStringLiteral("k"), privateText, std::nullopt)); },
        QStringLiteral("Preferences failed to save")));

    EXPECT_TRUE(workspace->keys().isEmpty());
    EXPECT_TRUE(secure->values().isEmpty());
    // An empty store could also mean that nothing was ever put there; the one remove call shows
    // that the undo really ran.
    EXPECT_EQ(secure->hooks().calls(StoreOperation::remove), 1);
    // Listeners saw the key come and go.
    EXPECT_EQ(changed.count(), 2);
}

// The secure store comes first, so its failure ends the call before the document is touched. The
// other order could leave a stored record whose private text does not exist.
TEST_F(WorkspaceTest, AddKeyChangesNothingWhenTheSecureStoreFails)
{
    const auto workspace = load();
    secure->hooks().failNext(StoreOperation::write, QStringLiteral("keyring locked"));
    const QString privateText = mirun::generatePrivateKeyText(QStringLiteral("k"), std::nullopt);

    EXPECT_TRUE(failsWith<mirun::SecureStoreError>(
        [&] { await(workspace->addKey(QStringLiteral("k"), privateText, std::nullopt)); },
        QStringLiteral("keyring locked")));

    EXPECT_TRUE(workspace->keys().isEmpty());
    EXPECT_TRUE(preferences->writes().isEmpty());
}

// Hosts a and c use the removed key and fall back to no key. Host b with another key, host d with
// an empty id and host e without one must stay exactly as they were.
TEST_F(WorkspaceTest, RemoveKeyClearsItsUsers)
{
    const auto workspace = load();
    const KeyInfo key{.id = QStringLiteral("k1"), .name = QStringLiteral("one")};
    const KeyInfo other{.id = QStringLiteral("k2"), .name = QStringLiteral("two")};
    workspace->keys() = {key, other};
    workspace->hosts() = {host("a", QStringLiteral("k1")), host("b", QStringLiteral("k2")),
                          host("c", QStringLiteral("k1")), host("d", QString()), host("e")};
    workspace->preferences().preferredKey = QStringLiteral("k1");
    secure->set(QStringLiteral("identity.k1"), QStringLiteral("private one"));
    secure->set(QStringLiteral("identity.k2"), QStringLiteral("private two"));

    await(workspace->removeKey(key));

    EXPECT_EQ(workspace->keys(), QList<KeyInfo>{other});
    const QList<Host> expected = {host("a"), host("b", QStringLiteral("k2")), host("c"),
                                  host("d", QString()), host("e")};
    EXPECT_EQ(workspace->hosts(), expected);
    EXPECT_EQ(workspace->preferences().preferredKey, std::nullopt);
    EXPECT_EQ(secure->value(QStringLiteral("identity.k1")), std::nullopt);
    EXPECT_EQ(secure->value(QStringLiteral("identity.k2")), QStringLiteral("private two"));
    EXPECT_EQ(preferences->value(documentKey), workspace->document().encode());
}

// The preferred id k2 is not in the key list at all. Removal only compares ids and does not tidy
// up a preference that points elsewhere.
TEST_F(WorkspaceTest, RemoveKeyKeepsAnotherPreferredKey)
{
    const auto workspace = load();
    const KeyInfo key{.id = QStringLiteral("k1")};
    workspace->keys() = {key};
    workspace->preferences().preferredKey = QStringLiteral("k2");

    await(workspace->removeKey(key));

    EXPECT_EQ(workspace->preferences().preferredKey, QStringLiteral("k2"));
}

// The private text is deleted first. If that fails, the record, the host that uses it and the
// preferred key must all remain, as the key is still in the secure store.
TEST_F(WorkspaceTest, RemoveKeyChangesNothingWhenTheSecureStoreFails)
{
    const auto workspace = load();
    const KeyInfo key{.id = QStringLiteral("k1")};
    workspace->keys() = {key};
    workspace->hosts() = {host("a", QStringLiteral("k1"))};
    workspace->preferences().preferredKey = QStringLiteral("k1");
    // A copy, not a reference, so it keeps the state from before the attempt.
    const mirun::WorkspaceDocument before = workspace->document();
    secure->hooks().failNext(StoreOperation::remove, QStringLiteral("keyring locked"));

    EXPECT_THROW(await(workspace->removeKey(key)), mirun::SecureStoreError);

    EXPECT_EQ(workspace->document(), before);
    EXPECT_TRUE(preferences->writes().isEmpty());
}

// Switching off deletes the entry instead of storing "off", because any stored value reads as
// locked on the next load.
TEST_F(WorkspaceTest, SetLockWritesOnAndDeletesWhenOff)
{
    const auto workspace = load();
    QSignalSpy changed(workspace.get(), &Workspace::changed);

    await(workspace->setLock(true));
    EXPECT_TRUE(workspace->lockEnabled());
    EXPECT_EQ(secure->value(lockKey), QStringLiteral("on"));

    await(workspace->setLock(false));
    EXPECT_FALSE(workspace->lockEnabled());
    EXPECT_FALSE(secure->values().contains(lockKey));
    EXPECT_EQ(secure->hooks().calls(StoreOperation::write), 1);
    EXPECT_EQ(secure->hooks().calls(StoreOperation::remove), 1);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(preferences->writes().isEmpty());
}

// The flag may change only after the store has accepted the value; otherwise the screen would show
// a lock that is gone after the next start.
TEST_F(WorkspaceTest, SetLockFailureKeepsTheSetting)
{
    const auto workspace = load();
    QSignalSpy changed(workspace.get(), &Workspace::changed);
    secure->hooks().failNext(StoreOperation::write, QStringLiteral("keyring locked"));

    EXPECT_THROW(await(workspace->setLock(true)), mirun::SecureStoreError);

    EXPECT_FALSE(workspace->lockEnabled());
    EXPECT_EQ(changed.count(), 0);
}

// 1 + 39 + 1 entries make 41, one more than the log keeps. The newest goes to the front, so the
// connectionStarted entry falls off the end and a transferCompleted entry becomes the last.
TEST_F(WorkspaceTest, LogKeepsTheNewestFortyFirst)
{
    const auto workspace = load();
    QSignalSpy changed(workspace.get(), &Workspace::changed);

    workspace->log(mirun::Diagnostic::connectionStarted);
    for (int i = 0; i < 39; ++i)
        workspace->log(mirun::Diagnostic::transferCompleted);
    workspace->log(mirun::Diagnostic::hostKeyBlocked);

    ASSERT_EQ(workspace->diagnostics().size(), 40);
    // Only the tail is compared, since the part in front of the name is not fixed by the test.
    EXPECT_TRUE(workspace->diagnostics().first().endsWith(QStringLiteral("Z  hostKeyBlocked")));
    EXPECT_TRUE(workspace->diagnostics().last().endsWith(QStringLiteral("Z  transferCompleted")));
    // Each entry signals once, also the one that pushes the oldest out, but none of them causes a
    // write.
    EXPECT_EQ(changed.count(), 41);
    EXPECT_TRUE(preferences->writes().isEmpty());
}

} // namespace
