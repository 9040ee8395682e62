// Quitting the application while sessions are in every stage: connecting, asking to trust the
// server, asking for the password, streaming output. The window goes first (its sessions close),
// then the application winds down its connection threads, as it does when it quits. Nothing may
// resume on what is gone (the ASan build tells), and every thread ends within the time allowed.

#include "core/sessions/session_book.h"
#include "core/ssh/connection_threads.h"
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
#include "ui/terminal_screen/terminal_screen.h"
#include "ui/ui_test_window.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <gtest/gtest.h>

using namespace mirun;
using mirun::test::SshdServer;
using mirun::testing::await;
using mirun::testing::sessionText;
using mirun::testing::waitUntil;

namespace {

// Polls until the last unclosed modal in the navigator's list is a Dialog. Each open route
// overwrites found, and the cast gives null for another type, so a wanted dialog with a different
// one open after it in the list does not count. Returns null when the wait gives up.
template <typename Dialog> Dialog* topDialog(ui::Navigator& navigator)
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

// Both stores are created anew on each call, so a host trusted or a password entered in one stage
// is unknown to the next, and each stage meets the trust dialog again.
std::unique_ptr<ui::MirunApp> startAppInMemory()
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

struct Stage {
    const char* name;
    // Brings the new tab to the stage; false when it never got there.
    std::function<bool(ui::MirunApp&, SessionTab&, SshdServer&)> reach;
};

// Leaves the question unanswered, so the session is still waiting for its reply when the window is
// destroyed.
bool trustDialogOpen(ui::MirunApp& app, SessionTab&, SshdServer&)
{
    return topDialog<ui::ConfirmDialog>(app.navigator()) != nullptr;
}

// Builds on the previous stage: waits for the trust dialog, accepts it, then waits for the
// password form and leaves it open.
bool passwordDialogOpen(ui::MirunApp& app, SessionTab& tab, SshdServer& server)
{
    if (!trustDialogOpen(app, tab, server))
        return false;
    topDialog<ui::ConfirmDialog>(app.navigator())->actionButton()->click();
    return topDialog<ui::FormDialog>(app.navigator()) != nullptr;
}

bool streaming(ui::MirunApp& app, SessionTab& tab, SshdServer& server)
{
    if (!passwordDialogOpen(app, tab, server))
        return false;
    auto* password = topDialog<ui::FormDialog>(app.navigator());
    password->fieldWidgets().first()->setText(SshdServer::password(SshdServer::passwordUser()));
    password->actionButton()->click();
    // Being online is not enough: the prompt's $ shows that the shell has started before the
    // command is typed.
    if (!waitUntil([&] {
            return tab.status() == SessionStatus::online &&
                   sessionText(tab).contains(QLatin1Char('$'));
        }))
        return false;
    // yes repeats its argument until it is stopped, so output is still arriving when the window
    // goes.
    tab.terminal().textInput(QStringLiteral("yes flood-of-output"));
    tab.terminal().keyInput(TerminalKey::enter, false, false, false);
    // The echoed command line holds the text too, so one match proves nothing; more than 20 means
    // the command itself is printing.
    return waitUntil(
        [&] { return sessionText(tab).count(QStringLiteral("flood-of-output")) > 20; });
}

} // namespace

TEST(Quit, EndsEverySessionStageWithoutResumingOnWhatIsGone)
{
    const Stage stages[] = {
        // A frozen server accepts the TCP connection and never answers.
        {"connecting",
         [](ui::MirunApp&, SessionTab& tab, SshdServer& server) {
             // The tab was added just before this runs, and its status is checked at once, with no
             // wait in between.
             server.freeze();
             return tab.status() == SessionStatus::connecting;
         }},
        {"trust dialog open", trustDialogOpen},
        {"password dialog open", passwordDialogOpen},
        {"output streaming", streaming},
    };
    for (const Stage& stage : stages) {
        SCOPED_TRACE(stage.name);
        // Declared before the application, so if the assertion below returns early the application
        // is still destroyed first.
        SshdServer server;
        std::unique_ptr<ui::MirunApp> app = startAppInMemory();
        Host host{QStringLiteral("00000000000000f2"),
                  Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port())};
        host.keyId = QString();
        SessionTab* tab = app->book()->add(host);
        app->navigator().push(new ui::TerminalScreen);
        ASSERT_TRUE(stage.reach(*app, *tab, server));

        app.reset();
        // One deadline of two seconds covers all the threads together. The join comes before the
        // thaw, so in the connecting stage the thread has to end while the server is still silent.
        const bool joined = ConnectionThreads::joinAll(QDeadlineTimer(std::chrono::seconds(2)));
        server.thaw();

        // Checked only after the thaw, and as an expectation, so a stage that fails here does not
        // keep the later ones from running.
        EXPECT_TRUE(joined);
    }
}
