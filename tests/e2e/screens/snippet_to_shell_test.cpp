// Snippets through the real application root and a real OpenSSH server: a snippet with a
// parameter is inserted from the terminal screen's "Insert snippet" page into a live bash, the
// test presses Enter, and the file it names appears on disk with its spaces and apostrophe; a
// reconnection while the parameter dialog is open types nothing and says so.

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/local_programs.h"
#include "support/platform/fake_file_dialogs.h"
#include "support/platform/fake_url_opener.h"
#include "support/platform/fake_user_verification.h"
#include "support/qt_printers.h"
#include "support/sessions/session_waits.h"
#include "support/sshd/sshd_server.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/common/message_bar.h"
#include "ui/common/navigator.h"
#include "ui/common/text_field.h"
#include "ui/home/home.h"
#include "ui/home/home_navigation.h"
#include "ui/root/mirun_app.h"
#include "ui/snippets/snippet_row.h"
#include "ui/snippets/snippets_page.h"
#include "ui/terminal/terminal_view.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/session_menu.h"
#include "ui/terminal_screen/terminal_screen.h"
#include "ui/ui_test_window.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::SshdServer;
using mirun::testing::await;
using mirun::testing::sessionText;
using mirun::testing::waitUntil;

namespace {

template <typename Dialog> Dialog* openDialogOfType(ui::Navigator& navigator)
{
    Dialog* found = nullptr;
    waitUntil([&] {
        for (ui::ModalRoute* route : navigator.modals()) {
            if (auto* dialog = qobject_cast<Dialog*>(route); dialog && !dialog->isClosed())
                found = dialog;
        }
        return found != nullptr;
    });
    return found;
}

ui::SnippetRow* rowNamed(const ui::SnippetsPage* page, const QString& name)
{
    for (ui::SnippetRow* row : page->rows()) {
        if (row->title() == name)
            return row;
    }
    return nullptr;
}

// The application root over a fresh workspace in memory holding one snippet, with the platform
// services faked, at the launcher's window size.
std::unique_ptr<ui::MirunApp> startApp(const Snippet& snippet)
{
    mirun::testing::applyThemeOnce();
    auto preferences = std::make_shared<mirun::testing::MemoryPreferencesStore>();
    auto secure = std::make_shared<mirun::testing::MemorySecureStore>();
    std::shared_ptr<Workspace> workspace =
        await(Workspace::load([preferences] { return preferences; }, DeviceVault(secure)));
    workspace->snippets() = {snippet};
    await(workspace->persist());
    PlatformServices services{std::make_shared<mirun::testing::FakeUserVerification>(),
                              std::make_shared<mirun::testing::FakeFileDialogs>(),
                              std::make_shared<mirun::testing::FakeUrlOpener>()};
    auto app = std::make_unique<ui::MirunApp>(workspace, services);
    app->resize(1280, 720);
    app->show();
    return app;
}

// Opens a session on the test server from the terminal screen, trusting the server and logging
// in with the password (saved on the device, so a reconnection logs in by itself), and waits
// until bash's line editor reads.
SessionTab* openSession(ui::MirunApp& app, const SshdServer& server)
{
    Host host{QStringLiteral("00000000000000b1"),
              Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
    host.label = QStringLiteral("test box");
    SessionTab* tab = app.book()->add(host);
    app.navigator().push(new ui::TerminalScreen);
    auto* trust = openDialogOfType<ui::ConfirmDialog>(app.navigator());
    if (!trust)
        return nullptr;
    trust->actionButton()->click();
    auto* password = openDialogOfType<ui::FormDialog>(app.navigator());
    if (!password)
        return nullptr;
    password->fieldWidgets().first()->setText(SshdServer::password(SshdServer::passwordUser()));
    password->checkBox()->setChecked(true);
    password->actionButton()->click();
    const bool ready = waitUntil([&] {
        return tab->status() == SessionStatus::online &&
               sessionText(*tab).contains(QLatin1Char('$')) &&
               tab->terminal().terminal().bracketedPaste();
    });
    return ready ? tab : nullptr;
}

ui::TerminalView* shownView(ui::MirunApp& app)
{
    for (ui::TerminalView* view : app.findChildren<ui::TerminalView*>()) {
        if (view->isVisible())
            return view;
    }
    return nullptr;
}

} // namespace

TEST(SnippetToShell, AQuotedNameTypedFromTheInsertPageTouchesThatFileWhenEnterIsPressed)
{
    MIRUN_SKIP_ON_WINDOWS("the test server's shell writes to another file system");
    SshdServer server;
    // A folder the test account may write to.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(
        QFile::setPermissions(folder.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                 QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                                 QFileDevice::WriteOther | QFileDevice::ExeOther));
    const std::unique_ptr<ui::MirunApp> started =
        startApp(Snippet{.id = QStringLiteral("00000000000000c1"),
                         .name = QStringLiteral("Touch a file"),
                         .command = QStringLiteral("touch {{name}}")});
    ui::MirunApp& app = *started;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    ui::Navigator& navigator = app.navigator();
    SessionTab* tab = openSession(app, server);
    ASSERT_NE(tab, nullptr);
    auto* screen = qobject_cast<ui::TerminalScreen*>(navigator.currentPage());
    ASSERT_NE(screen, nullptr);
    ui::TerminalView* view = shownView(app);
    ASSERT_NE(view, nullptr);
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("cd ") + folder.path());
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return tab->terminal().terminal().bracketedPaste() &&
               sessionText(*tab).count(QLatin1Char('$')) >= 2;
    }));

    // Session menu, "Snippets": the page for this tab.
    ui::SessionMenu* menu = screen->header()->sessionMenu();
    menu->open();
    for (QAction* action : menu->menu()->actions()) {
        if (action->text() == QStringLiteral("Snippets"))
            action->trigger();
    }
    menu->menu()->hide();
    // The menu was a popup window of its own; the main window has the keyboard again.
    app.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&app));
    ASSERT_TRUE(waitUntil([&] { return navigator.currentPage() != screen; }));
    auto* page = qobject_cast<ui::AppBarPage*>(navigator.currentPage());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->appBar()->title(), QStringLiteral("Insert snippet"));
    auto* list = page->findChild<ui::SnippetsPage*>();
    ASSERT_NE(list, nullptr);
    ui::SnippetRow* row = rowNamed(list, QStringLiteral("Touch a file"));
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);

    // The value as a person types it; Return in the only field inserts.
    auto* dialog = openDialogOfType<ui::FormDialog>(navigator);
    ASSERT_NE(dialog, nullptr);
    const QString name = QStringLiteral("it's my file.txt");
    QLineEdit* input = dialog->fieldWidgets().first()->input();
    input->setFocus();
    QTest::keyClicks(input, name);
    QTest::keyClick(input, Qt::Key_Return);

    // Back on the terminal with the command on bash's line, not yet run.
    ASSERT_TRUE(waitUntil([&] { return navigator.currentPage() == screen; }));
    ASSERT_TRUE(waitUntil([&] {
        return sessionText(*tab).contains(QStringLiteral("touch 'it'\\''s my file.txt'"));
    })) << sessionText(*tab).toStdString();
    EXPECT_TRUE(QDir(folder.path()).isEmpty());

    // The terminal has the keyboard again: Enter runs the command.
    ASSERT_TRUE(waitUntil([&] { return view->hasFocus(); }));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    EXPECT_TRUE(waitUntil([&] { return QFile::exists(folder.filePath(name)); }));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::NoDotAndDotDot), QStringList{name});
}

TEST(SnippetToShell, AReconnectWhileTheParameterDialogIsOpenTypesNothing)
{
    SshdServer server;
    const std::unique_ptr<ui::MirunApp> started =
        startApp(Snippet{.id = QStringLiteral("00000000000000c2"),
                         .name = QStringLiteral("Greet"),
                         .command = QStringLiteral("echo hello-{{who}}")});
    ui::MirunApp& app = *started;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&app));
    ui::Navigator& navigator = app.navigator();
    SessionTab* tab = openSession(app, server);
    ASSERT_NE(tab, nullptr);

    // Back home, Snippets tab, tap the snippet: it goes to the selected session.
    navigator.pop();
    auto* home = qobject_cast<ui::Home*>(navigator.currentPage());
    ASSERT_NE(home, nullptr);
    emit home->rail()->selected(ui::Home::snippetsTab);
    ui::SnippetRow* row = nullptr;
    ASSERT_TRUE(waitUntil(
        [&] { return (row = rowNamed(home->snippetList(), QStringLiteral("Greet"))) != nullptr; }));
    QTest::mouseClick(row, Qt::LeftButton);
    auto* dialog = openDialogOfType<ui::FormDialog>(navigator);
    ASSERT_NE(dialog, nullptr);

    // The connection drops and comes back while the question is open.
    const int generation = tab->generation();
    server.dropConnections();
    ASSERT_TRUE(waitUntil([&] { return tab->status() == SessionStatus::offline; }));
    app.book()->connect(tab);
    ASSERT_TRUE(waitUntil([&] {
        return tab->status() == SessionStatus::online && tab->generation() != generation &&
               tab->terminal().terminal().bracketedPaste();
    }));

    dialog->fieldWidgets().first()->setText(QStringLiteral("world"));
    dialog->actionButton()->click();

    ASSERT_TRUE(waitUntil([&] { return ui::MessageBar::of(&navigator)->isVisible(); }));
    EXPECT_EQ(ui::MessageBar::of(&navigator)->text(),
              QStringLiteral("This shell has disconnected."));
    EXPECT_EQ(navigator.currentPage(), home);
    // Whatever was typed would show before a probe's answer does.
    tab->terminal().textInput(QStringLiteral("echo probe-$((2+3))"));
    tab->terminal().keyInput(TerminalKey::enter, false, false, false);
    ASSERT_TRUE(waitUntil([&] { return sessionText(*tab).contains(QStringLiteral("probe-5")); }));
    EXPECT_FALSE(sessionText(*tab).contains(QStringLiteral("hello")))
        << sessionText(*tab).toStdString();
}
