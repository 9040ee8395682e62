// Connections the application must block before it authenticates, through the real application
// root and a real OpenSSH server logging every packet it receives: a server whose host key
// changed since it was trusted, and a trust store on this device that cannot be read. Either
// way the terminal screen says why, no dialog asks anything, and the server sees neither a
// service request nor an authentication request.

#include "core/sessions/session_book.h"
#include "core/storage/store_keys.h"
#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/platform/fake_file_dialogs.h"
#include "support/platform/fake_url_opener.h"
#include "support/platform/fake_user_verification.h"
#include "support/qt_printers.h"
#include "support/sessions/session_waits.h"
#include "support/sshd/sshd_packets.h"
#include "support/sshd/sshd_server.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/navigator.h"
#include "ui/common/text_field.h"
#include "ui/root/mirun_app.h"
#include "ui/screen_picture.h"
#include "ui/terminal_screen/connection_banner.h"
#include "ui/terminal_screen/terminal_screen.h"
#include "ui/ui_test_window.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::SshdServer;
using mirun::testing::await;
using mirun::testing::waitUntil;

namespace {

const QString debugLog = QStringLiteral("LogLevel DEBUG3\n");

struct Application {
    std::shared_ptr<mirun::testing::MemorySecureStore> secure =
        std::make_shared<mirun::testing::MemorySecureStore>();
    std::unique_ptr<ui::MirunApp> app;

    Application()
    {
        mirun::testing::applyThemeOnce();
        auto preferences = std::make_shared<mirun::testing::MemoryPreferencesStore>();
        std::shared_ptr<Workspace> workspace =
            await(Workspace::load([preferences] { return preferences; }, DeviceVault(secure)));
        PlatformServices services{std::make_shared<mirun::testing::FakeUserVerification>(),
                                  std::make_shared<mirun::testing::FakeFileDialogs>(),
                                  std::make_shared<mirun::testing::FakeUrlOpener>()};
        app = std::make_unique<ui::MirunApp>(workspace, services);
        app->resize(1280, 720);
        app->show();
    }

    // Opens a session on the server's password account and the terminal screen over it.
    SessionTab* open(const SshdServer& server)
    {
        Host host{QStringLiteral("00000000000000b1"),
                  Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
        host.keyId = QString();
        SessionTab* tab = app->book()->add(host);
        app->navigator().push(new ui::TerminalScreen);
        return tab;
    }

    // The dialog open over the application, if any.
    ui::ModalRoute* openDialog() const
    {
        for (ui::ModalRoute* route : app->navigator().modals()) {
            if (!route->isClosed())
                return route;
        }
        return nullptr;
    }

    ui::ConnectionBanner* banner() const
    {
        auto* screen = qobject_cast<ui::TerminalScreen*>(app->navigator().currentPage());
        return screen ? screen->banner() : nullptr;
    }
};

// Trusts the server and logs in with its password, from the dialogs; true once online.
bool logIn(Application& application, SessionTab& tab)
{
    ui::ConfirmDialog* trust = nullptr;
    waitUntil([&] { return (trust = qobject_cast<ui::ConfirmDialog*>(application.openDialog())); });
    if (!trust)
        return false;
    trust->actionButton()->click();
    ui::FormDialog* password = nullptr;
    waitUntil([&] { return (password = qobject_cast<ui::FormDialog*>(application.openDialog())); });
    if (!password)
        return false;
    password->fieldWidgets().first()->setText(SshdServer::password(SshdServer::passwordUser()));
    password->actionButton()->click();
    return waitUntil([&] { return tab.status() == SessionStatus::online; });
}

// Waits for the attempt to end offline and for the server to log the end of its connection,
// after which the server's packet counts are final.
bool endsBlocked(SessionTab& tab, const SshdServer& server, int closedBefore)
{
    return waitUntil([&] { return tab.status() == SessionStatus::offline; }) &&
           mirun::test::waitForLogCount(server, mirun::test::sshdConnectionClosed,
                                        closedBefore + 1);
}

} // namespace

TEST(BlockedConnection, AChangedHostKeyShowsBothFingerprintsAndNothingIsSentToTheServer)
{
    SshdServer server(debugLog);
    Application application;
    SessionTab* tab = application.open(server);
    ASSERT_TRUE(logIn(application, *tab));
    const QString remembered = server.hostKeyFingerprint();
    const std::optional<QString> trusted = application.secure->value(storeKeys::trustedHosts);

    // The server comes back with another key: its connection drops, and Reconnect meets the
    // new key.
    server.restartWithNewHostKey();
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
    const mirun::test::SshdPackets before = mirun::test::sshdPackets(server.log());
    ui::ConnectionBanner* banner = application.banner();
    ASSERT_NE(banner, nullptr);
    banner->reconnectButton()->click();
    ASSERT_TRUE(endsBlocked(*tab, server, before.connectionsClosed));
    const mirun::test::SshdPackets after = mirun::test::sshdPackets(server.log());

    mirun::testing::saveScreenPicture(application.app.get(), QStringLiteral("blocked-host-key"));
    EXPECT_TRUE(banner->showsHostKeyPanel());
    EXPECT_TRUE(banner->isVisible());
    EXPECT_TRUE(banner->fingerprints().contains(remembered))
        << banner->fingerprints().toStdString();
    EXPECT_TRUE(banner->fingerprints().contains(server.hostKeyFingerprint()));
    EXPECT_NE(remembered, server.hostKeyFingerprint());
    EXPECT_EQ(application.openDialog(), nullptr);
    EXPECT_GT(after.keyExchanges, before.keyExchanges);
    EXPECT_EQ(after.serviceRequests, before.serviceRequests);
    EXPECT_EQ(after.authenticationRequests, before.authenticationRequests);
    EXPECT_EQ(application.secure->value(storeKeys::trustedHosts), trusted);
    EXPECT_TRUE(application.app->workspace()->diagnostics().first().endsWith(
        QStringLiteral("hostKeyBlocked")))
        << application.app->workspace()->diagnostics().join(u'\n').toStdString();
}

TEST(BlockedConnection, AnUnreadableTrustStoreSaysSoAndNothingIsSentToTheServer)
{
    SshdServer server(debugLog);
    Application application;
    const QString damaged = QStringLiteral(R"({"[\"127.0.0.1\",22]":)");
    application.secure->set(storeKeys::trustedHosts, damaged);
    const mirun::test::SshdPackets before = mirun::test::sshdPackets(server.log());

    SessionTab* tab = application.open(server);
    ASSERT_TRUE(endsBlocked(*tab, server, before.connectionsClosed));
    const mirun::test::SshdPackets after = mirun::test::sshdPackets(server.log());

    ui::ConnectionBanner* banner = application.banner();
    ASSERT_NE(banner, nullptr);
    mirun::testing::saveScreenPicture(application.app.get(),
                                      QStringLiteral("blocked-trust-store-unreadable"));
    EXPECT_FALSE(banner->showsHostKeyPanel());
    EXPECT_EQ(banner->text(),
              QStringLiteral("The trusted hosts on this device could not be read, so the "
                             "connection was blocked before authentication."));
    EXPECT_TRUE(banner->reconnectButton()->isVisible());
    EXPECT_EQ(application.openDialog(), nullptr);
    EXPECT_GT(after.keyExchanges, before.keyExchanges);
    EXPECT_EQ(after.serviceRequests, before.serviceRequests);
    EXPECT_EQ(after.authenticationRequests, before.authenticationRequests);
    EXPECT_EQ(application.secure->value(storeKeys::trustedHosts), damaged);
}
