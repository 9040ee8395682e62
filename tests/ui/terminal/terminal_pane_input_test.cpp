/*
 * Checks the decisions behind a terminal pane's input without building a pane: which key presses
 * are its shortcuts, how a search steps through its matches, where to scroll to show a line, and
 * how a pinch changes the font size. The search state runs over the buffer of a real Terminal; the
 * others are plain functions fed with numbers or a key event. A search must be run on a buffer
 * before its counter and current match mean anything, and stepping then wraps at both ends.
 */
#include "core/terminal/buffer.h"
#include "core/terminal/terminal.h"
#include "support/qt_printers.h"
#include "ui/terminal/terminal_pane_input.h"

#include <QKeyEvent>

#include <gtest/gtest.h>
#include <vector>

namespace mirun {
namespace {

using ui::PaneShortcut;

TEST(TerminalPaneInput, KeyTableTakesOnlyItsShortcuts)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        PaneShortcut expected;
    };
    const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    // Modifiers have to match exactly, so adding Alt to Ctrl+Shift+F gives none. Shift+Tab is
    // listed under two keys because Qt usually reports it as Key_Backtab.
    const std::vector<Case> cases = {
        {Qt::Key_Tab, Qt::ControlModifier, PaneShortcut::nextTab},
        {Qt::Key_Tab, ctrlShift, PaneShortcut::previousTab},
        {Qt::Key_Backtab, ctrlShift, PaneShortcut::previousTab},
        {Qt::Key_F, ctrlShift, PaneShortcut::find},
        {Qt::Key_A, ctrlShift, PaneShortcut::selectAll},
        {Qt::Key_V, ctrlShift, PaneShortcut::paste},
        {Qt::Key_Insert, Qt::ShiftModifier, PaneShortcut::paste},
        // Plain Ctrl+C, Ctrl+V and Ctrl+A belong to the shell; Ctrl+Shift+C is the view's copy.
        {Qt::Key_C, Qt::ControlModifier, PaneShortcut::none},
        {Qt::Key_V, Qt::ControlModifier, PaneShortcut::none},
        {Qt::Key_A, Qt::ControlModifier, PaneShortcut::none},
        {Qt::Key_C, ctrlShift, PaneShortcut::none},
        {Qt::Key_Tab, Qt::NoModifier, PaneShortcut::none},
        {Qt::Key_Insert, Qt::NoModifier, PaneShortcut::none},
        {Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, PaneShortcut::none},
    };
    for (const Case& c : cases) {
        const QKeyEvent event(QEvent::KeyPress, c.key, c.modifiers);

        EXPECT_EQ(ui::paneShortcutFor(event), c.expected) << c.key << " " << int(c.modifiers);
    }
}

TEST(TerminalPaneInput, SearchStartsAtTheNewestMatchAndWraps)
{
    Terminal terminal(40, 5);
    terminal.write("word one\r\nother\r\nWORD two\r\nand word three");
    ui::TerminalSearchState search;

    // Case is ignored, so rows 0, 2 and 3 match and the last becomes current.
    search.run(terminal.buffer(), QStringLiteral("word"));
    const QString atStart = search.counterText();
    const int newestRow = search.current()->row.value;
    search.next();
    const QString afterNext = search.counterText();
    // From 1/3 the first step back wraps to 3/3 and the second reaches 2/3, which is row 2.
    search.previous();
    search.previous();

    EXPECT_EQ(atStart, QStringLiteral("3/3"));
    EXPECT_EQ(newestRow, 3);
    EXPECT_EQ(afterNext, QStringLiteral("1/3"));
    EXPECT_EQ(search.counterText(), QStringLiteral("2/3"));
    EXPECT_EQ(search.current()->row, Row{2});
}

TEST(TerminalPaneInput, SearchWithoutMatchesCountsZero)
{
    Terminal terminal(40, 5);
    terminal.write("nothing here");
    ui::TerminalSearchState search;

    search.run(terminal.buffer(), QStringLiteral("absent"));
    // Stepping with no matches must leave the state empty, not divide by or index into nothing.
    search.next();

    EXPECT_EQ(search.counterText(), QStringLiteral("0/0"));
    EXPECT_FALSE(search.current().has_value());
    search.run(terminal.buffer(), QString());
    EXPECT_EQ(search.counterText(), QStringLiteral("0/0"));
}

TEST(TerminalPaneInput, RevealPutsTheLineInTheMiddleWithinTheScrollRange)
{
    // The line's top minus half the viewport: 1900 - 200 = 1700. The next cases give -162, raised
    // to 0, and 18800, cut to 5000; a range of 0 always yields 0.
    EXPECT_EQ(ui::revealOffset(100, 19, 400, 5000), 100 * 19 - 200);
    EXPECT_EQ(ui::revealOffset(2, 19, 400, 5000), 0);
    EXPECT_EQ(ui::revealOffset(1000, 19, 400, 5000), 5000);
    EXPECT_EQ(ui::revealOffset(10, 19, 400, 0), 0);
}

TEST(TerminalPaneInput, PinchScalesTheFontWithinItsLimits)
{
    struct Case {
        qreal startSize;
        qreal startDistance;
        qreal distance;
        std::optional<qreal> expected;
    };
    // The size is startSize * distance / startDistance, held between 10 and 28: 14 * 150 / 100 =
    // 21. Starting distances of 4 and 3 give no size, while 5 is accepted.
    const std::vector<Case> cases = {
        {14, 100, 300, 28},                            // would be 42
        {14, 100, 150, 21},         {14, 200, 50, 10}, // would be 3.5
        {14, 4, 300, std::nullopt}, {14, 3, 300, std::nullopt}, {20, 5, 5, 20},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::pinchFontSize(c.startSize, c.startDistance, c.distance), c.expected)
            << c.startSize << " " << c.startDistance << " " << c.distance;
}

} // namespace
} // namespace mirun
