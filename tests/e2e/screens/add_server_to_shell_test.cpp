// A person's first session, through the real application root and a real OpenSSH server: add a
// server with the host form, tap it, trust the server, log in, type a command and see its output
// and its colours, lose the connection and reconnect, then close the tab.

#include "core/sessions/session_book.h"
#include "core/shell_syntax/shell_token_colors.h"
#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/platform/fake_file_dialogs.h"
#include "support/platform/fake_url_opener.h"
#include "support/platform/fake_user_verification.h"
#include "support/qt_printers.h"
#include "support/sessions/session_waits.h"
#include "support/sshd/sshd_server.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/navigator.h"
#include "ui/common/text_field.h"
#include "ui/root/mirun_app.h"
#include "ui/terminal/terminal_view.h"
#include "ui/terminal_screen/terminal_screen.h"
#include "ui/ui_test_window.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::SshdServer;
using mirun::testing::await;
using mirun::testing::sessionText;
using mirun::testing::waitUntil;

namespace {

template <typename Widget> Widget* shown(QWidget& root, const QString& name)
{
    Widget* found = nullptr;
    waitUntil([&] {
        for (Widget* candidate : root.findChildren<Widget*>(name)) {
            if (candidate->isVisible())
                found = candidate;
        }
        return found != nullptr;
    });
    return found;
}

template <typename Dialog> Dialog* openDialog(ui::Navigator& navigator)
{
    Dialog* found = nullptr;
    waitUntil([&] {
        for (ui::ModalRoute* route : navigator.modals()) {
            if (!route->isClosed())
                found = qobject_cast<Dialog*>(route);
        }
        return found != nullptr;
    });
    return found;
}

void type(QWidget* field, const QString& text)
{
    auto* input = qobject_cast<QLineEdit*>(field);
    ASSERT_NE(input, nullptr);
    input->setFocus();
    QTest::keyClicks(input, text);
}

// How many pixels of the cells from `first` to `last` (inclusive) on `row` are close to `rgb`.
int pixelsNear(const QImage& image, const ui::TerminalView& view, Row row, int first, int last,
               QRgb rgb)
{
    const QColor want = QColor::fromRgb(rgb);
    int count = 0;
    for (int column = first; column <= last; ++column) {
        const QRect cell =
            view.cellRect(row, Column{column}).toAlignedRect().intersected(image.rect());
        for (int y = cell.top(); y <= cell.bottom(); ++y) {
            for (int x = cell.left(); x <= cell.right(); ++x) {
                const QColor got =
                    image.pixelColor(x * image.devicePixelRatio(), y * image.devicePixelRatio());
                if (qAbs(got.red() - want.red()) < 24 && qAbs(got.green() - want.green()) < 24 &&
                    qAbs(got.blue() - want.blue()) < 24)
                    ++count;
            }
        }
    }
    return count;
}

// The application root over a fresh workspace in memory, with the platform services faked, at
// the launcher's window size.
std::unique_ptr<ui::MirunApp> startApp()
{
    mirun::testing::applyThemeOnce();
    auto preferences = std::make_shared<mirun::testing::MemoryPreferencesStore>();
    auto secure = std::make_shared<mirun::testing::MemorySecureStore>();
    std::shared_ptr<Workspace> workspace =
        await(Workspace::load([preferences] { return preferences; }, DeviceVault(secure)));
    PlatformServices services{std::make_shared<mirun::testing::FakeUserVerification>(),
                              std::make_shared<mirun::testing::FakeFileDialogs>(),
                              std::make_shared<mirun::testing::FakeUrlOpener>()};
    auto app = std::make_unique<ui::MirunApp>(workspace, services);
    app->resize(1280, 720);
    app->show();
    return app;
}

} // namespace

TEST(FirstSession, FromAddServerToAColouredShellThroughReconnectToClose)
{
    SshdServer server;
    const std::unique_ptr<ui::MirunApp> started = startApp();
    ui::MirunApp& app = *started;
    Workspace* workspace = app.workspace();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    ui::Navigator& navigator = app.navigator();

    // Add Server: the form saves the server and goes back home.
    shown<QAbstractButton>(app, QStringLiteral("addServer"))->click();
    ASSERT_NE(shown<QWidget>(app, QStringLiteral("hostFormPage")), nullptr);
    type(shown<QLineEdit>(app, QStringLiteral("addressFieldInput")),
         SshdServer::passwordUser() + QStringLiteral("@127.0.0.1"));
    type(shown<QLineEdit>(app, QStringLiteral("portFieldInput")), QString::number(server.port()));
    type(shown<QLineEdit>(app, QStringLiteral("displayNameFieldInput")),
         QStringLiteral("Test box"));
    shown<QAbstractButton>(app, QStringLiteral("hostFormSubmit"))->click();
    ASSERT_TRUE(
        waitUntil([&] { return navigator.depth() == 1 && workspace->hosts().size() == 1; }));
    EXPECT_EQ(workspace->hosts().first().endpoint.port(), server.port());

    // Tap the server: a session opens on the terminal screen and asks to trust the server.
    QWidget* tile = shown<QWidget>(app, QStringLiteral("hostTileRow"));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
    ASSERT_TRUE(waitUntil(
        [&] { return qobject_cast<ui::TerminalScreen*>(navigator.currentPage()) != nullptr; }));
    SessionBook& book = *app.book();
    ASSERT_EQ(book.tabs().size(), 1);
    SessionTab* tab = book.tabs().first();

    auto* trust = openDialog<ui::ConfirmDialog>(navigator);
    ASSERT_NE(trust, nullptr);
    EXPECT_EQ(trust->title(), QStringLiteral("Trust this server?"));
    trust->actionButton()->click();
    auto* password = openDialog<ui::FormDialog>(navigator);
    ASSERT_NE(password, nullptr);
    password->fieldWidgets().first()->setText(SshdServer::password(SshdServer::passwordUser()));
    password->checkBox()->setChecked(true);
    password->actionButton()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->status() != SessionStatus::connecting; }));
    ASSERT_EQ(tab->status(), SessionStatus::online);

    // Type a command into the terminal view and see its output and its colours.
    auto* view = shown<ui::TerminalView>(app, QString());
    ASSERT_NE(view, nullptr);
    // Typed before bash's line editor reads (bracketed paste on), keys can be lost.
    ASSERT_TRUE(waitUntil([&] {
        return sessionText(*tab).contains(QLatin1Char('$')) &&
               tab->terminal().terminal().bracketedPaste();
    }));
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("ls -la"));
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return sessionText(*tab).contains(QStringLiteral("total ")); }))
        << sessionText(*tab).toStdString();

    const Buffer& buffer = tab->terminal().terminal().buffer();
    std::optional<Row> commandRow;
    int commandColumn = 0;
    for (int line = 0; line < buffer.lineCount(); ++line) {
        const QString text = buffer.text(Row{line}, Column{0}, Row{line}, Column{buffer.columns()});
        const qsizetype at = text.indexOf(QStringLiteral("ls -la"));
        if (at >= 0) {
            commandRow = Row{line};
            commandColumn = int(at);
            break;
        }
    }
    ASSERT_TRUE(commandRow.has_value());
    // The command's line in view, wherever the output left it.
    view->setScrollOffset(commandRow->value * view->lineHeight());
    QTest::qWait(50);
    const QImage painted = view->viewport()->grab().toImage();
    const QString folder = QString::fromUtf8(MIRUN_BUILD_DIR) + QStringLiteral("/screenshots");
    QDir().mkpath(folder);
    app.grab().save(folder + QStringLiteral("/first-session.png"));
    EXPECT_GT(pixelsNear(painted, *view, *commandRow, commandColumn, commandColumn + 1,
                         token_color::command & 0xFFFFFF),
              0);
    EXPECT_GT(pixelsNear(painted, *view, *commandRow, commandColumn + 3, commandColumn + 5,
                         token_color::option & 0xFFFFFF),
              0);

    // The connection drops; "Reconnect" logs in again with the saved password.
    server.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
    auto* reconnect = shown<QAbstractButton>(app, QStringLiteral("bannerReconnect"));
    ASSERT_NE(reconnect, nullptr);
    reconnect->click();
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::online; }));

    // Close the tab: confirm, and the terminal screen gives way to home.
    shown<QAbstractButton>(app, QStringLiteral("tabStripClose"))->click();
    auto* closing = openDialog<ui::ConfirmDialog>(navigator);
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->title(), QStringLiteral("Close this session?"));
    closing->actionButton()->click();
    EXPECT_TRUE(waitUntil([&] { return book.tabs().isEmpty() && navigator.depth() == 1; }));
}

TEST(FirstSession, QuittingWithAnOpenSessionOnTheTerminalScreenClosesItCleanly)
{
    SshdServer server;
    std::unique_ptr<ui::MirunApp> app = startApp();
    Host host{QStringLiteral("00000000000000f1"),
              Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
    host.keyId = QString();

    SessionTab* tab = app->book()->add(host);
    app->navigator().push(new ui::TerminalScreen);
    openDialog<ui::ConfirmDialog>(app->navigator())->actionButton()->click();
    auto* password = openDialog<ui::FormDialog>(app->navigator());
    ASSERT_NE(password, nullptr);
    password->fieldWidgets().first()->setText(SshdServer::password(SshdServer::passwordUser()));
    password->actionButton()->click();
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::online; }));
    ASSERT_TRUE(waitUntil([&] { return sessionText(*tab).contains(QLatin1Char('$')); }));

    // The window goes while the page shows a live session: screens first, then the sessions.
    app.reset();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.waitForLog(QStringLiteral("Disconnected from user"), 10000))
        << server.log().right(2000).toStdString();
}
