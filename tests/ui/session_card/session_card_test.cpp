#include "core/sessions/session_book.h"
#include "core/ssh/connection_failures.h"
#include "core/ssh/ssh_connection.h"
#include "support/qt_printers.h"
#include "support/sessions/test_dialers.h"
#include "support/sshd/sshd_server.h"
#include "ui/common/completion.h"
#include "ui/home/home_fixture.h"
#include "ui/server_art/server_art.h"
#include "ui/session_card/elided_label.h"
#include "ui/session_card/session_card.h"
#include "ui/session_card/shell_preview.h"
#include "ui/ui_test_window.h"

#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::settle;
using mirun::testing::waitUntil;

// A server that has not answered yet: the dial waits until the test lets it fail.
class WaitingDialer : public SessionDialer {
public:
    QCoro::Task<std::unique_ptr<SshConnection>> dial(Host, std::shared_ptr<ConnectAttempt>) override
    {
        const Completion<bool> release = m_release;
        co_await release;
        throw SocketFailure(QStringLiteral("Connection refused"));
    }

    void release() { m_release.complete(true); }

private:
    Completion<bool> m_release;
};

Host host(const QString& label, const QString& address = QStringLiteral("deploy@10.0.0.5:2222"),
          const QString& environment = QStringLiteral("Production"))
{
    Host made{QStringLiteral("0000000000000001"), Endpoint::parse(address)};
    made.label = label;
    made.environment = environment;
    return made;
}

struct Book {
    test::UnreachableDialer unreachable;
    WaitingDialer waiting;
    SessionBook offline{unreachable, [](Diagnostic) {}, [] { return 20; }};
    SessionBook connecting{waiting, [](Diagnostic) {}, [] { return 20; }};

    ~Book()
    {
        // The waiting dial ends while its book is still there.
        waiting.release();
        settle();
    }
};

std::unique_ptr<SessionCard> shownCard(SessionTab* tab, bool compact, int width,
                                       int* opened = nullptr)
{
    mirun::testing::applyThemeOnce();
    auto card = std::make_unique<SessionCard>(
        tab,
        [opened] {
            if (opened)
                ++*opened;
        },
        compact);
    card->resize(width, card->sizeHint().height());
    card->show();
    settle();
    return card;
}

TEST(SessionCard, StatusRowFollowsTheTab)
{
    Book b;
    SessionTab* connecting = b.connecting.add(host(QStringLiteral("web")));
    SessionTab* offline = b.offline.add(host(QStringLiteral("web")));
    settle();
    const struct {
        SessionTab* tab;
        const char* text;
        QRgb dot;
    } cases[] = {
        {connecting, "Connecting", 0xFFFFBC54},
        {offline, "Disconnected", 0xFFB2B5BB},
    };

    for (const auto& c : cases) {
        for (const bool compact : {true, false}) {
            const auto card = shownCard(c.tab, compact, 420);

            EXPECT_EQ(card->statusText(), QString::fromUtf8(c.text));
            EXPECT_EQ(card->statusColour(), QColor::fromRgba(c.dot));
            EXPECT_EQ(card->title(), QStringLiteral("web"));
            EXPECT_EQ(card->address(), QStringLiteral("deploy@10.0.0.5:2222"));
            EXPECT_EQ(card->environment(), QStringLiteral("Production"));
        }
    }
    EXPECT_EQ(SessionCard::statusText(SessionStatus::online), QStringLiteral("Connected"));
    EXPECT_EQ(SessionCard::statusColour(SessionStatus::online), QColor::fromRgba(0xFF51D66E));
}

TEST(SessionCard, AHostWithoutLabelIsTitledWithItsHostName)
{
    Book b;
    SessionTab* tab = b.offline.add(host(QString(), QStringLiteral("root@Bastion.Example.org")));

    const auto card = shownCard(tab, true, 400);

    EXPECT_EQ(card->title(), QStringLiteral("bastion.example.org"));
    EXPECT_EQ(card->address(), QStringLiteral("root@bastion.example.org"));
}

TEST(SessionCard, ArtworkNeedsWidthAndModerateText)
{
    const struct {
        int width;
        qreal scale;
        bool art;
    } cases[] = {
        {274, 1.0, false},  {275, 1.0, true},  {400, 1.54, true},
        {400, 1.55, false}, {600, 2.0, false},
    };

    for (const auto& c : cases)
        EXPECT_EQ(SessionCard::showsArt(c.width, c.scale), c.art) << c.width << " at " << c.scale;
}

TEST(SessionCard, CompactCardShowsGreyArtworkWhenNotOnline)
{
    Book b;
    SessionTab* tab = b.offline.add(host(QStringLiteral("web")));
    settle();
    auto card = shownCard(tab, true, 400);
    if (!card->findChild<ServerArt*>()->hasArtwork())
        GTEST_SKIP() << "the server artwork asset is not available";
    const auto* art = card->findChild<ServerArt*>();

    const bool wide = card->showsArt();
    const QRect artBox = art->geometry();
    card->resize(260, card->height());
    settle();
    const bool narrow = card->showsArt();
    card->resize(400, card->height());
    card->setTextScale(1.55);
    settle();

    EXPECT_TRUE(wide);
    EXPECT_FALSE(card->artOnline());
    EXPECT_EQ(artBox.width(), SessionCard::artWidth);
    EXPECT_EQ(artBox.height(), SessionCard::artWidth * 6 / 7);
    EXPECT_LE(artBox.right(), card->width());
    EXPECT_FALSE(narrow);
    EXPECT_FALSE(card->showsArt());
    EXPECT_FALSE(art->isVisible());
}

TEST(SessionCard, FullCardHasAPreviewAndNoArtwork)
{
    Book b;
    SessionTab* tab = b.offline.add(host(QStringLiteral("web")));
    settle();

    const auto full = shownCard(tab, false, 500);
    const auto compact = shownCard(tab, true, 500);

    EXPECT_NE(full->preview(), nullptr);
    EXPECT_FALSE(full->showsArt());
    EXPECT_EQ(full->findChild<ServerArt*>(), nullptr);
    EXPECT_EQ(compact->preview(), nullptr);
}

TEST(SessionCard, AddressTakesOneLineOnACompactCardUntilTheTextIsLarge)
{
    const struct {
        bool compact;
        qreal scale;
        int lines;
    } cases[] = {
        {true, 1.0, 1}, {true, 1.54, 1}, {true, 1.55, 2}, {false, 1.0, 2}, {false, 1.6, 2},
    };
    Book b;
    SessionTab* tab = b.offline.add(
        host(QStringLiteral("web"),
             QStringLiteral("deploy@a-very-long-host-name-for-a-card.example.org:2222")));

    for (const auto& c : cases) {
        const auto card = shownCard(tab, c.compact, 300);
        card->setTextScale(c.scale);

        EXPECT_EQ(SessionCard::addressLines(c.compact, c.scale), c.lines);
        EXPECT_EQ(card->addressLabel()->maxLines(), c.lines);
        EXPECT_LE(card->addressLabel()->shownLines().size(), c.lines);
    }
}

TEST(SessionCard, ALongNameWrapsToTwoLinesAndTheCardGrows)
{
    Book b;
    SessionTab* shortName = b.offline.add(host(QStringLiteral("web")));
    SessionTab* longName = b.offline.add(
        host(QStringLiteral("primary database server in the old data centre rack seven")));
    mirun::testing::applyThemeOnce();
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* small = new SessionCard(shortName, {}, true);
    auto* large = new SessionCard(longName, {}, true);
    layout->addWidget(small);
    layout->addWidget(large);
    layout->addStretch(1);
    column.resize(320, 900);
    column.show();
    settle();

    EXPECT_EQ(large->findChild<ElidedLabel*>(QStringLiteral("sessionTitle"))->shownLines().size(),
              2);
    EXPECT_GT(large->height(), small->height());
}

TEST(SessionCard, TappingAnywhereRunsTheCallback)
{
    Book b;
    SessionTab* tab = b.offline.add(host(QStringLiteral("web")));
    int opened = 0;
    const auto card = shownCard(tab, false, 500, &opened);

    QTest::mouseClick(card.get(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTest::mouseClick(card.get(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(card->width() - 10, card->height() - 10));
    card->setFocus();
    QTest::keyClick(card.get(), Qt::Key_Return);

    EXPECT_EQ(opened, 3);
}

TEST(SessionCard, OnlineSessionIsGreenWithColouredArtAndACursorInItsPreview)
{
    test::SshdServer server;
    test::PasswordDialer dialer(server);
    SessionBook book(
        dialer, [](Diagnostic) {}, [] { return 20; });
    Host target{
        QStringLiteral("00000000000000aa"),
        Endpoint(test::SshdServer::passwordUser(), test::SshdServer::host(), server.port())};
    target.label = QStringLiteral("test server");
    SessionTab* tab = book.add(target);
    ASSERT_TRUE(waitUntil([tab] { return tab->status() == SessionStatus::online; }));
    // The shell clears its screen, prints a line and then its prompt, with the cursor after it.
    mirun::testing::runInShell(*tab, QStringLiteral("printf '\\033[2J\\033[Hprevious line\\n'"));
    ASSERT_TRUE(waitUntil([tab] {
        const ShellPreviewLines lines = ShellPreviewLines::read(tab->terminal().terminal(), true);
        return lines.above == QStringLiteral("previous line") && !lines.beforeCursor.isEmpty();
    }));
    const auto compact = shownCard(tab, true, 420);
    const auto full = shownCard(tab, false, 520);
    full->refresh();

    EXPECT_EQ(compact->statusText(), QStringLiteral("Connected"));
    EXPECT_EQ(compact->statusColour(), QColor::fromRgba(0xFF51D66E));
    EXPECT_TRUE(compact->artOnline());
    const ShellPreviewLines& lines = full->preview()->lines();
    EXPECT_EQ(int(lines.mark), int(ShellPreviewLines::Mark::block));
    EXPECT_EQ(lines.above, QStringLiteral("previous line"));
    EXPECT_FALSE(lines.beforeCursor.trimmed().isEmpty());
    const QImage picture = full->preview()->grab().toImage();
    bool cursorDrawn = false;
    for (int y = 0; y < picture.height() && !cursorDrawn; ++y) {
        for (int x = 0; x < picture.width() && !cursorDrawn; ++x)
            cursorDrawn = picture.pixelColor(x, y) == QColor(0xF7, 0xF3, 0xEB);
    }
    EXPECT_TRUE(cursorDrawn);
}

} // namespace
} // namespace mirun::ui
