/*
 * Checks the "Forget saved password" button of the host form against an in-memory secure store. A
 * password is stored under an id made from the endpoint and a server fingerprint, so the form has
 * to look up the trusted fingerprint before it can tell which entry to delete. The tests therefore
 * write the trust document and passwords first, open the page, click the button, and then compare
 * the message and what is left in the store. The parameterized part makes single steps of that
 * path fail.
 */
#include "core/trust/trusted_hosts.h"
#include "support/qt_printers.h"
#include "ui/common/message_bar.h"
#include "ui/host_form/host_form_fixture.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::HostFormFixture;
using mirun::testing::settle;
using mirun::testing::StoreOperation;

const QString trustedKey = QStringLiteral("trusted-hosts.v1");
// A SHA-256 digest is 32 bytes, which takes 43 base64 characters without padding, so these have
// the shape of real fingerprints.
const QString fingerprint = QStringLiteral("SHA256:") + QString(43, QLatin1Char('A'));
const QString otherFingerprint = QStringLiteral("SHA256:") + QString(43, QLatin1Char('B'));

class ForgetPassword : public HostFormFixture {
protected:
    // Reads the stored document, adds one entry and writes it back, so entries from earlier calls
    // are kept. It also works on a store that has no document yet.
    void trust(const Endpoint& endpoint, const QString& print)
    {
        TrustedHosts document = TrustedHosts::fromText(secure->value(trustedKey));
        document.set(endpoint.trustId(), print);
        secure->set(trustedKey, document.toText());
    }

    // Clicks "Forget saved password" and waits for its message.
    QString forget(HostForm* form)
    {
        QTest::mouseClick(form->forgetButton(), Qt::LeftButton);
        // EXPECT is needed because ASSERT cannot be used in a function that returns a value. After
        // a timeout the returned text is empty, so the caller's comparison fails too. The wait
        // ends at any non-empty text, so a message already on show would be taken for the answer.
        EXPECT_TRUE(
            QTest::qWaitFor([this] { return !MessageBar::of(navigator)->text().isEmpty(); }, 5000));
        return MessageBar::of(navigator)->text();
    }

    const Host host = savedHost(QStringLiteral("root@web.example.com:2222"));
};

TEST_F(ForgetPassword, DeletesThePasswordSavedUnderTheTrustedFingerprintOnly)
{
    trust(host.endpoint, fingerprint);
    const QString saved = host.endpoint.passwordId(fingerprint);
    // The same account under another fingerprint, and another account on the same server.
    const QString stale = host.endpoint.passwordId(otherFingerprint);
    const QString otherUser =
        Endpoint(QStringLiteral("ops"), host.endpoint.host(), 2222).passwordId(fingerprint);
    // All three entries exist beforehand, so the two that survive show that the deletion was
    // narrow.
    for (const QString& key : {saved, stale, otherUser})
        secure->set(key, QStringLiteral("hunter2"));
    HostForm* form = openPage(host);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->forgetButton()->text(), QStringLiteral("Forget saved password"));

    const QString said = forget(form);

    EXPECT_EQ(said, QStringLiteral("Saved password cleared for root@web.example.com:2222."));
    EXPECT_FALSE(secure->value(saved).has_value());
    EXPECT_TRUE(secure->value(stale).has_value());
    EXPECT_TRUE(secure->value(otherUser).has_value());
    // Nothing else changed: the trust entry stays and the page stays open.
    EXPECT_TRUE(secure->value(trustedKey)->contains(fingerprint));
    EXPECT_EQ(navigator->currentPage()->objectName(), QStringLiteral("hostFormPage"));
}

TEST_F(ForgetPassword, WithoutATrustedEntryNothingIsDeletedAndItStillSaysCleared)
{
    // Trust is recorded for port 22 while the host uses 2222, so no fingerprint is found for it
    // and there is no password id to delete.
    trust(Endpoint(QStringLiteral("root"), QStringLiteral("web.example.com"), 22), fingerprint);
    const QString unrelated =
        Endpoint(QStringLiteral("root"), QStringLiteral("web.example.com"), 22)
            .passwordId(fingerprint);
    secure->set(unrelated, QStringLiteral("hunter2"));
    HostForm* form = openPage(host);
    ASSERT_NE(form, nullptr);
    // The hook's counter may already have moved, so only the difference across the click matters:
    // no remove call at all, not merely one that finds nothing.
    const int removesBefore = secure->hooks().calls(StoreOperation::remove);

    const QString said = forget(form);

    EXPECT_EQ(said, QStringLiteral("Saved password cleared for root@web.example.com:2222."));
    EXPECT_EQ(secure->hooks().calls(StoreOperation::remove), removesBefore);
    EXPECT_TRUE(secure->value(unrelated).has_value());
}

TEST_F(ForgetPassword, WorksOnTheHostAsOpenedNotOnTheTypedAddress)
{
    trust(host.endpoint, fingerprint);
    const QString saved = host.endpoint.passwordId(fingerprint);
    secure->set(saved, QStringLiteral("hunter2"));
    HostForm* form = openPage(host);
    ASSERT_NE(form, nullptr);
    // Edits the fields without saving; both the message and the deletion must still follow the
    // endpoint the page was opened with.
    type(form->addressField(), QStringLiteral("other.example.com"));
    type(form->portField(), QString());

    const QString said = forget(form);

    EXPECT_EQ(said, QStringLiteral("Saved password cleared for root@web.example.com:2222."));
    EXPECT_FALSE(secure->value(saved).has_value());
}

struct StoreFault {
    const char* name;
    // A plain function pointer, so the lambdas in the table cannot capture; they get the store as
    // an argument.
    void (*arrange)(mirun::testing::MemorySecureStore& store);
};

// Covers the delete, the content of the trust document and the reading of it. An unreadable
// document is an error, unlike a missing entry, which still counts as cleared.
const StoreFault storeFaults[] = {
    {"DeleteFails",
     [](mirun::testing::MemorySecureStore& store) {
         store.hooks().failNext(StoreOperation::remove);
     }},
    {"TrustDocumentUnreadable",
     [](mirun::testing::MemorySecureStore& store) {
         store.set(trustedKey, QStringLiteral("[1,2]"));
     }},
    {"TrustReadFails",
     [](mirun::testing::MemorySecureStore& store) {
         store.hooks().failNext(StoreOperation::read);
     }},
};

class ForgetPasswordFault : public ForgetPassword,
                            public ::testing::WithParamInterface<StoreFault> {};

TEST_P(ForgetPasswordFault, IsReportedAndKeepsThePassword)
{
    trust(host.endpoint, fingerprint);
    const QString saved = host.endpoint.passwordId(fingerprint);
    secure->set(saved, QStringLiteral("hunter2"));
    HostForm* form = openPage(host);
    ASSERT_NE(form, nullptr);
    // Arranged after the page is open, so that the one-shot failure hits the click and is not used
    // up while the form loads.
    GetParam().arrange(*secure);

    const QString said = forget(form);

    EXPECT_EQ(said, QStringLiteral("Could not clear the saved password."));
    EXPECT_TRUE(secure->value(saved).has_value());
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, ForgetPasswordFault, ::testing::ValuesIn(storeFaults),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ForgetPassword, IsOfferedOnlyWhenEditingAnExistingHost)
{
    HostForm* added = openPage();
    ASSERT_NE(added, nullptr);
    // The button is not created at all here, so code that uses it must allow for null.
    EXPECT_EQ(added->forgetButton(), nullptr);
    navigator->pop();
    settle();

    QuickConnectDialog* dialog = openQuickConnect();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->form()->forgetButton(), nullptr);
    dialog->dismiss();
}

} // namespace
} // namespace mirun::ui
