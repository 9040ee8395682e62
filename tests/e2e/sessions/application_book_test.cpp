// The session book as the application builds it: the Connector over a real Workspace, with the
// connection questions asked by the application's own dialogs over a navigator, against a real
// OpenSSH server. The test answers the dialogs by pressing their buttons, as a person would.

#include "core/keys/key_generation.h"
#include "core/sessions/session_book.h"
#include "core/ssh/connection_failures.h"
#include "core/storage/workspace.h"
#include "core/trust/trust_failures.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "support/sessions/session_waits.h"
#include "support/sshd/sshd_server.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/navigator.h"
#include "ui/common/text_field.h"
#include "ui/root/dialog_prompts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::SshdServer;
using mirun::testing::await;
using mirun::testing::MemoryPreferencesStore;
using mirun::testing::MemorySecureStore;
using mirun::testing::sessionText;
using mirun::testing::waitUntil;

namespace {

// The members depend on each other in declaration order: the workspace loads from the two stores,
// the key wraps the navigator, the prompts take the key, and the book gets the workspace and the
// prompts. Destruction runs in reverse, so the book goes first, while what it was built from still
// exists. Keep that order when adding a member.
struct App {
    SshdServer server;
    std::shared_ptr<MemoryPreferencesStore> preferences =
        std::make_shared<MemoryPreferencesStore>();
    std::shared_ptr<MemorySecureStore> secure = std::make_shared<MemorySecureStore>();
    // Loading is awaited inside the initializer, so later members get a finished workspace. The
    // lambda reads preferences through this, which works because that member is declared above and
    // already built.
    std::unique_ptr<Workspace> workspace =
        await(Workspace::load([this] { return preferences; }, DeviceVault(secure)));
    ui::Navigator navigator;
    // Attached before the prompts take their copy of it, as the application root does.
    ui::NavigatorKey navigatorKey = keyFor(navigator);
    ui::DialogPrompts prompts{navigatorKey};
    SessionBook book{*workspace, prompts};
    // Every dialog that opened, by title, in order.
    QStringList asked;

    App()
    {
        navigator.resize(900, 640);
        // An empty page is enough as the root: the tests look only at the modal routes above it.
        navigator.setRoot(new QWidget);
        navigator.show();
    }

    // Static because it runs while the App is still being built and needs nothing but the
    // navigator it is given.
    static ui::NavigatorKey keyFor(ui::Navigator& navigator)
    {
        ui::NavigatorKey key;
        key.attach(&navigator);
        return key;
    }

    Host host(const QString& user) const
    {
        Host host{QStringLiteral("00000000000000e2"),
                  Endpoint(user, SshdServer::host(), server.port())};
        // The tests that log in with a stored key overwrite this with the id that addKey returned.
        host.keyId = QString();
        return host;
    }

    // Waits for the next dialog and returns it, recording its title.
    template <typename Dialog> Dialog* nextDialog()
    {
        // The last open route in the list decides. If it is of another type, qobject_cast gives
        // null and the wait goes on, so asking for a FormDialog while a ConfirmDialog is on top
        // does not return the wrong one.
        Dialog* found = nullptr;
        waitUntil([&] {
            for (ui::ModalRoute* route : navigator.modals()) {
                // Skipping closed routes keeps a dialog that was just answered from being taken
                // for the next one.
                if (!route->isClosed())
                    found = qobject_cast<Dialog*>(route);
            }
            return found != nullptr;
        });
        // After a timeout the result is null and no title is added. A title is recorded only when
        // a test fetches the dialog here, which is why tests that expect no further question also
        // check anyDialogOpen.
        if (found)
            asked.append(found->title());
        return found;
    }

    bool online(SessionTab* tab)
    {
        // Waiting for the end of connecting, not for online, lets a failed attempt return false as
        // soon as it settles. Tests that expect a failure therefore use this call as their wait as
        // well, before they read the tab's error.
        return waitUntil([tab] { return tab->status() != SessionStatus::connecting; }) &&
               tab->status() == SessionStatus::online;
    }

    // Looks once without waiting, so it means something only after the tab has settled.
    bool anyDialogOpen() const
    {
        const QList<ui::ModalRoute*> routes = navigator.modals();
        return std::any_of(routes.begin(), routes.end(),
                           [](ui::ModalRoute* route) { return !route->isClosed(); });
    }
};

} // namespace

TEST(ApplicationSessions, GeneratedKeyLogsInAfterTheTrustDialogWhichIsNotAskedAgain)
{
    App app;
    // Generated without a passphrase, so no unlock dialog comes before the trust question.
    const QString privateText = await(generatePrivateKey(QStringLiteral("laptop"), std::nullopt));
    const KeyInfo key =
        await(app.workspace->addKey(QStringLiteral("laptop"), privateText, std::nullopt));
    // Must happen before the book adds the host, because adding starts the connection and the
    // server has to know the public key by login.
    app.server.authorizeKey(SshdServer::keyUser(), key.publicKey);
    Host host = app.host(SshdServer::keyUser());
    host.keyId = key.id;

    SessionTab* tab = app.book.add(host);
    auto* trust = app.nextDialog<ui::ConfirmDialog>();
    ASSERT_NE(trust, nullptr);
    EXPECT_EQ(trust->title(), QStringLiteral("Trust this server?"));
    // The labels are found by object name. The fingerprint is compared with the one the server
    // reports for its own host key, so the user is shown the key really in use.
    EXPECT_EQ(trust->findChild<QLabel*>(QStringLiteral("trustFingerprint"))->text(),
              app.server.hostKeyFingerprint());
    EXPECT_EQ(trust->findChild<QLabel*>(QStringLiteral("trustAuthority"))->text(),
              host.endpoint.authority());
    EXPECT_EQ(trust->actionButton()->text(), QStringLiteral("Trust and connect"));
    trust->actionButton()->click();
    ASSERT_TRUE(app.online(tab)) << connectionBannerText(tab->error()).toStdString();

    ASSERT_TRUE(waitUntil([&] {
        return sessionText(*tab).contains(QLatin1Char('$')) &&
               tab->terminal().terminal().bracketedPaste();
    }));
    // The shell does the sum: the typed line shows key-$((40+2)) on screen, so key-42 can only
    // come from the command's output.
    tab->terminal().textInput(QStringLiteral("echo key-$((40+2))"));
    tab->terminal().keyInput(TerminalKey::enter, false, false, false);
    EXPECT_TRUE(waitUntil([&] { return sessionText(*tab).contains(QStringLiteral("key-42")); }));

    QCoro::Task<> reconnecting = app.book.connect(tab);
    // Nobody presses a button during this await, so the reconnect has to get by on the trust given
    // the first time.
    await(std::move(reconnecting));
    EXPECT_EQ(tab->status(), SessionStatus::online);
    EXPECT_FALSE(app.anyDialogOpen());
    EXPECT_EQ(app.asked, QStringList{QStringLiteral("Trust this server?")});
}

// Covers both halves of saving: the first tab answers two dialogs, and the second must go online
// with no one answering anything.
TEST(ApplicationSessions, PasswordSavedFromTheDialogLogsInSilentlyNextTime)
{
    App app;
    const Host host = app.host(SshdServer::passwordUser());

    SessionTab* tab = app.book.add(host);
    // The server is still unknown here, so the trust question comes before the password question.
    app.nextDialog<ui::ConfirmDialog>()->actionButton()->click();
    auto* password = app.nextDialog<ui::FormDialog>();
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->title(), QStringLiteral("Password for ") + SshdServer::passwordUser());
    ASSERT_EQ(password->fieldWidgets().size(), 1);
    EXPECT_EQ(password->fieldWidgets()[0]->input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(password->checkBox()->text(), QStringLiteral("Save password on this device"));
    password->fieldWidgets()[0]->setText(SshdServer::password(SshdServer::passwordUser()));
    // The box has to be ticked before the button is pressed, since the press submits the form.
    password->checkBox()->setChecked(true);
    password->actionButton()->click();
    ASSERT_TRUE(app.online(tab)) << connectionBannerText(tab->error()).toStdString();

    SessionTab* second = app.book.add(host);
    ASSERT_TRUE(app.online(second)) << connectionBannerText(second->error()).toStdString();
    EXPECT_FALSE(app.anyDialogOpen());
    EXPECT_EQ(app.asked,
              (QStringList{QStringLiteral("Trust this server?"),
                           QStringLiteral("Password for ") + SshdServer::passwordUser()}));
}

// The server asks in two separate rounds, and each opens its own dialog with a single masked
// field.
TEST(ApplicationSessions, KeyboardInteractiveRoundsAreAnsweredInTheVerifyDialog)
{
    App app;
    SessionTab* tab = app.book.add(app.host(SshdServer::keyboardUser()));
    app.nextDialog<ui::ConfirmDialog>()->actionButton()->click();

    for (int round = 0; round < 2; ++round) {
        auto* verify = app.nextDialog<ui::FormDialog>();
        ASSERT_NE(verify, nullptr);
        EXPECT_EQ(verify->title(), QStringLiteral("Verify ") + SshdServer::keyboardUser());
        ASSERT_EQ(verify->fieldWidgets().size(), 1);
        ui::TextField* field = verify->fieldWidgets()[0];
        EXPECT_EQ(field->input()->echoMode(), QLineEdit::Password);
        // Round 0 wants the account's password and round 1 the one-time code.
        field->setText(round == 0 ? SshdServer::password(SshdServer::keyboardUser())
                                  : SshdServer::oneTimeCode());
        verify->actionButton()->click();
    }
    ASSERT_TRUE(app.online(tab)) << connectionBannerText(tab->error()).toStdString();
}

TEST(ApplicationSessions, WrongPassphraseEndsBeforeTheServerIsContacted)
{
    App app;
    const QString privateText =
        await(generatePrivateKey(QStringLiteral("locked"), QStringLiteral("right horse")));
    // The workspace receives the passphrase when the key is added, yet the connection below still
    // has to ask for it.
    const KeyInfo key = await(app.workspace->addKey(QStringLiteral("locked"), privateText,
                                                    QStringLiteral("right horse")));
    Host host = app.host(SshdServer::keyUser());
    host.keyId = key.id;

    SessionTab* tab = app.book.add(host);
    auto* unlock = app.nextDialog<ui::FormDialog>();
    ASSERT_NE(unlock, nullptr);
    EXPECT_EQ(unlock->title(), QStringLiteral("Unlock private key"));
    EXPECT_EQ(unlock->actionButton()->text(), QStringLiteral("Unlock"));
    unlock->fieldWidgets()[0]->setText(QStringLiteral("wrong horse"));
    unlock->actionButton()->click();

    EXPECT_FALSE(app.online(tab));
    // Compares banner texts, so the test pins which failure the tab reports without repeating its
    // wording.
    EXPECT_EQ(connectionBannerText(tab->error()),
              connectionBannerText(std::make_exception_ptr(IdentityUnavailable())));
    // No login request reached the server, so the wrong passphrase was found out locally.
    EXPECT_EQ(app.server.authenticationRequests(), 0);
    EXPECT_EQ(app.asked, QStringList{QStringLiteral("Unlock private key")});
}

TEST(ApplicationSessions, DismissingTheTrustDialogEndsTheAttemptAsCancelled)
{
    App app;
    SessionTab* tab = app.book.add(app.host(SshdServer::passwordUser()));
    app.nextDialog<ui::ConfirmDialog>()->cancelButton()->click();

    // Also waits until the cancelled attempt has settled, so the error is there to read.
    EXPECT_FALSE(app.online(tab));
    EXPECT_EQ(connectionBannerText(tab->error()),
              connectionBannerText(std::make_exception_ptr(TrustDeclined())));
    // Declining the host key must end things before the account's password is offered.
    EXPECT_EQ(app.server.authenticationRequests(), 0);
}
