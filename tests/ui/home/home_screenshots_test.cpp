// Pictures of the home screen under the build folder ("screenshots/") for a person to look at:
// a wide window with grouped servers and live session cards, a narrow one, and the Sessions tab
// with shell previews. The checks are only that each picture shows its screen.

#include "home_fixture.h"
#include "support/qt_printers.h"
#include "support/sshd/sshd_server.h"
#include "ui/home/home_action_row.h"
#include "ui/home/home_navigation.h"
#include "ui/home/hosts_page.h"
#include "ui/home/session_card_list.h"
#include "ui/home/sessions_page.h"
#include "ui/session_card/session_card.h"
#include "ui/session_card/shell_preview.h"

#include <QDir>
#include <QImage>
#include <QTest>

#include <algorithm>
#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::HomeFixture;
using mirun::testing::savedHost;
using mirun::testing::settle;
using mirun::testing::waitUntil;

// MIRUN_BUILD_DIR has to be a string literal here, as it is joined to the folder name by the
// compiler. The folder is created on each call, so the tests can run in any order or alone.
QString screenshotPath(const QString& name)
{
    const QString dir = QStringLiteral(MIRUN_BUILD_DIR "/screenshots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Returns the picture as well as storing it, so a test can check its size. Drawing has to wait for
// the previews; where the screen has none, none_of is true for the empty list and the wait ends at
// once.
QImage save(QWidget& widget, const QString& name)
{
    settle();
    // Live previews show what their terminals hold once their pending refresh has come.
    const QList<ShellPreview*> previews = widget.findChildren<ShellPreview*>();
    EXPECT_TRUE(QTest::qWaitFor([&previews] {
        return std::none_of(previews.begin(), previews.end(),
                            [](const ShellPreview* preview) { return preview->refreshPending(); });
    }));
    const QImage image = widget.grab().toImage();
    EXPECT_TRUE(image.save(screenshotPath(name)));
    return image;
}

// A mixed list for the pictures: favourites with and without a group, a port in the address, an
// IPv6 address in brackets, and one server without a label, which is shown by its address.
QList<Host> servers()
{
    return {
        savedHost(QStringLiteral("p1"), QStringLiteral("api-prod-1"),
                  QStringLiteral("deploy@10.20.0.11"), QStringLiteral("Production"), true,
                  QStringLiteral("Production")),
        savedHost(QStringLiteral("b1"), QStringLiteral("bastion"),
                  QStringLiteral("ops@bastion.example.org:2222"), QString(), true,
                  QStringLiteral("Production")),
        savedHost(QStringLiteral("s1"), QStringLiteral("api-staging"),
                  QStringLiteral("deploy@10.30.0.21"), QStringLiteral("Staging"), false,
                  QStringLiteral("Staging")),
        savedHost(QStringLiteral("s2"), QStringLiteral("worker-staging"),
                  QStringLiteral("deploy@10.30.0.22"), QStringLiteral("Staging"), false,
                  QStringLiteral("Staging")),
        savedHost(QStringLiteral("h1"), QStringLiteral("Home lab NAS"),
                  QStringLiteral("admin@[fd00::12]"), QStringLiteral("Home"), false,
                  QStringLiteral("Development")),
        savedHost(QStringLiteral("u1"), QString(), QStringLiteral("me@raspberrypi.local")),
    };
}

// A home screen with one real shell session and one that failed, built completely in the
// constructor so each test starts from the same picture. The member order matters: the dialer uses
// the server and the home's book uses the dialer, so they are created in that order and destroyed
// in reverse.
struct LiveHome {
    explicit LiveHome(QSize size)
        : dialer(server)
        , home(size, &dialer)
    {
        home.save(servers());
        Host live{
            QStringLiteral("00000000000000aa"),
            Endpoint(test::SshdServer::passwordUser(), test::SshdServer::host(), server.port())};
        live.label = QStringLiteral("build-runner");
        live.environment = QStringLiteral("Staging");
        online = home.book.add(live);
        // EXPECT is used because the ASSERT macros return from the function, which does not
        // compile in a constructor.
        EXPECT_TRUE(waitUntil([this] { return online->status() == SessionStatus::online; }));
        // A finished command's last line above the prompt, and a command being typed.
        mirun::testing::runInShell(
            *online,
            QStringLiteral(
                "printf '\\033[2J\\033[H\\033[32mok\\033[0m  deployed build 2417 in 38s\\n'"));
        // The command clears the screen and moves to the top before printing, so its output
        // becomes the line above the new prompt. The doubled backslashes leave the escapes for the
        // shell's printf to interpret.
        waitUntil([this] {
            return ShellPreviewLines::read(online->terminal().terminal(), true)
                .above.startsWith(QStringLiteral("ok"));
        });
        // Typed once bash's line editor reads again (bracketed paste back on after the command).
        waitUntil([this] { return online->terminal().terminal().bracketedPaste(); });
        // Sent without Enter, so the text stays on the prompt line in front of the cursor. The
        // wait below is for the shell's echo; without it the picture could be taken with an empty
        // prompt.
        online->terminal().textInput(QStringLiteral("git status"));
        waitUntil([this] {
            return ShellPreviewLines::read(online->terminal().terminal(), true)
                .beforeCursor.endsWith(QStringLiteral("git status"));
        });
        // A server that refuses at once: port 9 on this machine has no listener.
        home.book.add(savedHost(QStringLiteral("pi"), QStringLiteral("pi-hole"),
                                QStringLiteral("pi@127.0.0.1:9"), QStringLiteral("Home"), false,
                                QStringLiteral("Development")));
        // Waits until the refusal has arrived, so the card is drawn as offline and not while
        // connecting.
        waitUntil([this] { return home.book.tabs().last()->status() == SessionStatus::offline; });
        // Makes the live session the active one, whatever adding the second tab did to the
        // selection.
        home.book.select(online);
        settle();
    }

    test::SshdServer server;
    test::PasswordDialer dialer;
    HomeFixture home;
    SessionTab* online = nullptr;
};

TEST(HomeScreenshots, WideHostsTab)
{
    LiveHome live(QSize(1280, 720));

    const QImage image = save(*live.home.window, QStringLiteral("home-wide"));

    // The grabbed image is measured in device pixels: at a ratio of 2 it is 2560 x 1440 for this
    // window.
    EXPECT_EQ(image.size(), QSize(1280, 720) * image.devicePixelRatio());
    EXPECT_TRUE(live.home.home->rail()->isVisible());
    // Two cards: the live session and the refused one.
    EXPECT_EQ(live.home.home->hostsPage()->sessions()->cards().size(), 2);
}

TEST(HomeScreenshots, MediumHostsTab)
{
    LiveHome live(QSize(900, 720));

    save(*live.home.window, QStringLiteral("home-medium"));

    // 900 is wide enough for the rail, which starts at 740, but below the 950 where it is
    // extended.
    EXPECT_FALSE(live.home.home->rail()->extended());
}

TEST(HomeScreenshots, NarrowHostsTab)
{
    LiveHome live(QSize(600, 800));

    save(*live.home.window, QStringLiteral("home-narrow"));

    // Below 740 the navigation is the bar instead of the rail.
    EXPECT_TRUE(live.home.home->bar()->isVisible());
}

TEST(HomeScreenshots, NarrowHostsTabWithLargeText)
{
    LiveHome live(QSize(600, 800));
    live.home.home->setTextScale(1.6);

    save(*live.home.window, QStringLiteral("home-narrow-large-text"));

    // 600 is wide enough for both buttons in one row at normal text size; they are stacked here
    // because a scale of 1.6 is too large for that.
    EXPECT_TRUE(live.home.home->hostsPage()->actionRow()->arrangement().stacked);
    EXPECT_FALSE(live.home.home->hostsPage()->sessions()->cards().first()->showsArt());
}

TEST(HomeScreenshots, SessionsTabWithPreviews)
{
    LiveHome live(QSize(1280, 720));
    // No settle is needed after the click, as save settles before it draws.
    QTest::mouseClick(live.home.home->rail()->item(Home::sessionsTab), Qt::LeftButton);

    save(*live.home.window, QStringLiteral("home-sessions"));

    EXPECT_EQ(live.home.home->sessionsPage()->sessions()->cards().size(), 2);
}

// Uses the plain fixture, with no servers or sessions, so both pictures show empty pages. The tab
// is switched through the bar because the window is narrow.
TEST(HomeScreenshots, EmptyHomeNarrowAndSnippets)
{
    HomeFixture f(QSize(600, 800));
    save(*f.window, QStringLiteral("home-empty-narrow"));
    QTest::mouseClick(f.home->bar()->item(Home::snippetsTab), Qt::LeftButton);

    save(*f.window, QStringLiteral("home-snippets-narrow"));

    EXPECT_EQ(f.home->currentTab(), Home::snippetsTab);
}

} // namespace
} // namespace mirun::ui
