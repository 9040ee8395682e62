// The pane on a live shell of the test sshd: what reaches the shell and what stays local.

#include "support/qt_printers.h"
#include "support/sshd/sshd_server.h"
#include "terminal_pane_fixture.h"
#include "ui/terminal_screen/chrome_button.h"
#include "ui/terminal_screen/paste_review.h"
#include "ui/terminal_screen/terminal_search_row.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun {
namespace {

using test::PaneFixture;
using test::SshdServer;
using test::waitUntil;
using ui::TerminalPane;
using ui::TerminalTool;

// The suite shares one sshd, while each test builds its own PaneFixture and logs in anew, so no
// screen text or shell state passes from one test to the next.
class TerminalPaneOnline : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = new SshdServer; }
    static void TearDownTestSuite()
    {
        // The pointer is cleared because the screenshot suite derives from this class and runs the
        // same static set-up and tear-down again.
        delete server;
        server = nullptr;
    }

    // Dereferences the server, which works because googletest runs SetUpTestSuite before it
    // constructs the first fixture. The default size lets plain TEST_F tests construct it without
    // arguments.
    explicit TerminalPaneOnline(QSize size = QSize(900, 640))
        : f(std::make_unique<test::PasswordDialer>(*server), size)
    {}

    // An online tab at its first prompt, with its pane.
    TerminalPane* openShell()
    {
        tab = f.addTab(Endpoint(SshdServer::passwordUser(), SshdServer::host(), server->port()),
                       SessionStatus::online);
        EXPECT_EQ(tab->status(), SessionStatus::online);
        TerminalPane* pane = f.addPane(tab);
        // The prompt's text alone does not show that the shell is ready for keys, so the wait for
        // the line editor follows it. These are EXPECTs because the ASSERT macros cannot be used
        // in a function that returns a value.
        EXPECT_TRUE(waitUntil(
            [&] { return mirun::testing::sessionText(*tab).contains(QLatin1Char('$')); }));
        EXPECT_TRUE(lineEditorReading(true));
        return pane;
    }

    // Searches the whole session text, which includes the echo of typed commands. That is why the
    // tests type arithmetic: "alive-5" can't come from the echo of "alive-$((2+3))", just from the
    // shell having evaluated it.
    bool screenShows(const QString& text)
    {
        return waitUntil([&] { return mirun::testing::sessionText(*tab).contains(text); });
    }

    // bash switches bracketed paste on while its line editor reads and off before it runs a
    // command. Keys sent while the editor is still reading go to it (it gathers typeahead), not
    // to the command being started, so tests type only once the wanted side is reading.
    bool lineEditorReading(bool reading)
    {
        return waitUntil([&] { return tab->terminal().terminal().bracketedPaste() == reading; });
    }

    static SshdServer* server;
    PaneFixture f;
    SessionTab* tab = nullptr;
};

SshdServer* TerminalPaneOnline::server = nullptr;

TEST_F(TerminalPaneOnline, CtrlCReachesTheShellEvenWithASelectionAndCtrlShiftCCopies)
{
    TerminalPane* pane = openShell();
    ASSERT_FALSE(pane->view()->isReadOnly());
    // Once a line comes back twice (the terminal's echo, then cat's copy), cat is the foreground
    // job reading the terminal: an interrupt ends it.
    QTest::keyClicks(pane->view(), QStringLiteral("cat"));
    QTest::keyClick(pane->view(), Qt::Key_Return);
    ASSERT_TRUE(lineEditorReading(false)) << mirun::testing::sessionText(*tab).toStdString();
    QTest::keyClicks(pane->view(), QStringLiteral("ready"));
    QTest::keyClick(pane->view(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] {
        return mirun::testing::sessionText(*tab).count(QStringLiteral("ready")) == 2;
    })) << mirun::testing::sessionText(*tab).toStdString();
    // Gives Ctrl+C a selection it could copy, so an unchanged clipboard shows that the key went to
    // the shell instead.
    pane->useTool(TerminalTool::selectAll);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    // Counted before the interrupt, because earlier prompts stay in the text: a new prompt shows
    // as a higher count, not as the mere presence of "~$".
    const qsizetype promptsBefore = mirun::testing::sessionText(*tab).count(QStringLiteral("~$"));
    QTest::keyClick(pane->view(), Qt::Key_C, Qt::ControlModifier);
    // Read now, as the copy at the end of the test replaces the clipboard.
    const QString clipboardAfterInterrupt = QGuiApplication::clipboard()->text();
    // The interrupt flushes pending input, so type only at the next prompt.
    ASSERT_TRUE(waitUntil([&] {
        return mirun::testing::sessionText(*tab).count(QStringLiteral("~$")) > promptsBefore;
    })) << mirun::testing::sessionText(*tab).toStdString();
    ASSERT_TRUE(lineEditorReading(true)) << mirun::testing::sessionText(*tab).toStdString();
    // With cat still running, this line would only be echoed back, not evaluated.
    QTest::keyClicks(pane->view(), QStringLiteral("echo alive-$((2+3))"));
    QTest::keyClick(pane->view(), Qt::Key_Return);
    const bool interrupted = screenShows(QStringLiteral("alive-5"));
    // Selects again, since the first selection was made before "alive-5" was printed.
    pane->useTool(TerminalTool::selectAll);
    QTest::keyClick(pane->view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_TRUE(interrupted) << mirun::testing::sessionText(*tab).toStdString();
    EXPECT_EQ(clipboardAfterInterrupt, QStringLiteral("before"));
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("alive-5")));
}

TEST_F(TerminalPaneOnline, PastingTwoLinesAsksFirstAndSendPasteRunsBoth)
{
    TerminalPane* pane = openShell();
    // Mixes a CRLF and a plain LF line end. The sums tell output from echo: 1+1 prints "one-2" and
    // 2+2 prints "two-4".
    QGuiApplication::clipboard()->setText(
        QStringLiteral("echo one-$((1+1))\r\necho two-$((2+2))\n"));

    QTest::keyClick(pane->view(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    testing::settle();
    auto* dialog = f.navigator->findChild<ui::PasteReviewDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("Send multiline paste?"));
    // Taken while the question is still open; after the answer the same text is expected on the
    // screen.
    const bool sentBeforeAnswer =
        mirun::testing::sessionText(*tab).contains(QStringLiteral("one-2"));
    dialog->actionButton()->click();
    // The shell asked for bracketed paste, so the lines wait in its editor until Enter.
    const bool pasted = screenShows(QStringLiteral("echo two"));
    // One Enter runs both lines, since the editor holds them as a single pasted input.
    QTest::keyClick(pane->view(), Qt::Key_Return);

    EXPECT_FALSE(sentBeforeAnswer);
    EXPECT_TRUE(pasted);
    EXPECT_TRUE(screenShows(QStringLiteral("one-2")))
        << mirun::testing::sessionText(*tab).toStdString();
    EXPECT_TRUE(screenShows(QStringLiteral("two-4")))
        << mirun::testing::sessionText(*tab).toStdString();
}

TEST_F(TerminalPaneOnline, ConnectionToolsAreEnabledAndClearReachesTheShell)
{
    TerminalPane* pane = openShell();
    for (const ui::TerminalToolInfo& info : ui::terminalTools()) {
        // A tool may have no button on the bar, in which case the lookup gives null and the tool
        // is passed over.
        if (ui::ChromeButton* button = pane->toolsBar()->button(info.tool)) {
            EXPECT_TRUE(button->isEnabled()) << info.label.toStdString();
        }
    }
    QTest::keyClicks(pane->view(), QStringLiteral("echo gone-$((3*3))"));
    QTest::keyClick(pane->view(), Qt::Key_Return);
    ASSERT_TRUE(screenShows(QStringLiteral("gone-9")));

    pane->toolsBar()->button(TerminalTool::clear)->click();

    // Reads from the top row of the screen to the last line, so text that has moved into the
    // history above does not count as still showing.
    EXPECT_TRUE(waitUntil([&] {
        const Buffer& buffer = tab->terminal().terminal().buffer();
        const Row top = buffer.screenTop();
        return !buffer.text(top, Column{0}, Row{buffer.lineCount() - 1}, Column{buffer.columns()})
                    .contains(QStringLiteral("gone-9"));
    }));
    // The click on the tool button must not keep the keys: the next one typed belongs to the
    // shell.
    EXPECT_TRUE(pane->view()->hasFocus());
}

// --- Screenshots ------------------------------------------------------------------------------

QString paneScreenshotPath(const QString& name)
{
    const QString dir = QString::fromUtf8(MIRUN_BUILD_DIR) + QStringLiteral("/screenshots");
    // Creates missing parent directories too and succeeds when the directory is already there, so
    // the two sizes can run in either order.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// Runs the online fixture once per window size; the first half of the parameter names the test and
// its picture file.
class TerminalPaneScreenshot : public TerminalPaneOnline,
                               public ::testing::WithParamInterface<std::pair<const char*, QSize>> {
protected:
    // GetParam is already valid in the constructor, so the window opens at the tested size instead
    // of being resized later.
    TerminalPaneScreenshot()
        : TerminalPaneOnline(GetParam().second)
    {}
};

TEST_P(TerminalPaneScreenshot, ColouredCommandWithOpenSearch)
{
    TerminalPane* pane = openShell();
    // The doubled backslash leaves \n for the remote printf to turn into line breaks; a real line
    // break here would press Enter halfway through the command.
    QTest::keyClicks(pane->view(), QStringLiteral("printf 'deploy ok\\nbuild ok\\n'"));
    QTest::keyClick(pane->view(), Qt::Key_Return);
    ASSERT_TRUE(screenShows(QStringLiteral("build ok")));
    // No Enter follows, so the line stays at the prompt as typed input, which is what the picture
    // is to show.
    QTest::keyClicks(pane->view(),
                     QStringLiteral("grep -n \"ok\" /var/log/$APP.log | tail -5 # recent"),
                     Qt::NoModifier, 20 /* ms per key, like a person typing */);
    ASSERT_TRUE(screenShows(QStringLiteral("# recent")));
    pane->useTool(TerminalTool::find);
    QTest::keyClicks(pane->searchRow()->field(), QStringLiteral("ok"));
    QTest::qWait(100);
    testing::settle();

    const QImage image = f.window->grab().toImage();
    EXPECT_TRUE(image.save(paneScreenshotPath(QStringLiteral("terminal-pane-") +
                                              QString::fromUtf8(GetParam().first))));
    // Compares with the width the bar itself reports, so the check holds whatever the fonts make
    // of the labels.
    EXPECT_EQ(pane->toolsBar()->isCompact(),
              GetParam().second.width() < ui::TerminalToolsBar::neededWidth());
}

// The lambda supplies the test name suffix, which must be unique and made of characters valid in a
// test name. "wide" also ends up in terminal-pane-wide.png.
INSTANTIATE_TEST_SUITE_P(Sizes, TerminalPaneScreenshot,
                         ::testing::Values(std::pair{"wide", QSize(1280, 720)},
                                           std::pair{"narrow", QSize(520, 640)}),
                         [](const auto& info) { return std::string(info.param.first); });

} // namespace
} // namespace mirun
