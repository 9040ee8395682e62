#include "core/command_highlighting/command_highlighting.h"
#include "core/terminal/buffer.h"
#include "support/qt_printers.h"
#include "support/sshd/sshd_server.h"
#include "terminal_pane_fixture.h"
#include "ui/terminal_screen/terminal_search_row.h"

#include <QTest>

#include <gtest/gtest.h>

// Command colours on a live bash of the test sshd, with keys sent as fast as the keyboard
// delivers them rather than one per echo.

namespace mirun {
namespace {

using test::PaneFixture;
using test::SshdServer;
using test::waitUntil;
using ui::TerminalPane;
using ui::TerminalTool;

// The text of the command being typed, or "<none>".
QString currentText(const CommandHighlighting& tracker)
{
    return tracker.current()
               ? tracker.text(*tracker.current()).value_or(QStringLiteral("<unreadable>"))
               : QStringLiteral("<none>");
}

TEST(CommandColorsOnline, CommandTypedAtFullSpeedStaysWholeAndColouredWhenTheViewResizes)
{
    SshdServer server;
    PaneFixture f(std::make_unique<test::PasswordDialer>(server), QSize(520, 640));
    SessionTab* tab =
        f.addTab(Endpoint(SshdServer::passwordUser(), SshdServer::host(), server.port()),
                 SessionStatus::online);
    ASSERT_EQ(tab->status(), SessionStatus::online);
    TerminalPane* pane = f.addPane(tab);
    ASSERT_TRUE(
        waitUntil([&] { return mirun::testing::sessionText(*tab).contains(QLatin1Char('$')); }));
    const CommandHighlighting& tracker = tab->terminal().commandColors();
    const Terminal& terminal = tab->terminal().terminal();

    // Longer than the narrow view is wide, so it wraps.
    const QString command =
        QStringLiteral("grep -n \"ok\" /var/log/$APP.log | tail -5 # recent entries, newest last");
    ASSERT_GT(command.size(), terminal.columns());
    QTest::keyClicks(pane->view(), command);
    ASSERT_TRUE(waitUntil(
        [&] { return mirun::testing::sessionText(*tab).contains(QStringLiteral("newest last")); }));
    EXPECT_EQ(currentText(tracker), command);

    // The find row takes height from the view: bash redraws the line for the new size.
    const int rowsBefore = terminal.rows();
    pane->useTool(TerminalTool::find);
    ASSERT_TRUE(waitUntil([&] { return terminal.rows() != rowsBefore; }));
    pane->view()->setFocus();
    QTest::keyClicks(pane->view(), QStringLiteral(" first"));
    ASSERT_TRUE(waitUntil(
        [&] { return mirun::testing::sessionText(*tab).contains(QStringLiteral("last first")); }));

    EXPECT_EQ(currentText(tracker), command + QStringLiteral(" first"));
    EXPECT_TRUE(tracker.history().empty());
    // The comment's last letter, on the command's last row, still takes the comment colour.
    const Buffer& buffer = terminal.mainBuffer();
    const Row cursorRow = buffer.toRow(terminal.cursorRow());
    const VisibleColors colors =
        tracker.desktopVisible(buffer.screenTop(), Row{buffer.lineCount() - 1});
    ASSERT_TRUE(colors.contains(cursorRow.value));
    EXPECT_NE(colors.value(cursorRow.value).value(terminal.cursorColumn().value - 1), 0u);
}

} // namespace
} // namespace mirun
