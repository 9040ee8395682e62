// Anchors follow their line through everything that moves lines, and detach when the line leaves
// the buffer.

#include "core/terminal/terminal.h"
#include "support/qt_printers.h"
#include "terminal_test_support.h"

#include <gtest/gtest.h>

using namespace mirun;

namespace {

void feedText(Terminal& terminal, const char* bytes)
{
    terminal.write(QByteArrayView(bytes));
}

// Fills `count` numbered lines: "L0", "L1", ...
void numberedLines(Terminal& terminal, int count, int first = 0)
{
    // The line break comes before each label, so the current line is kept and the cursor ends on
    // the last label with no empty row below. On a new terminal row 0 stays blank and "L0" lands
    // on row 1.
    for (int i = first; i < first + count; ++i)
        feedText(terminal, QByteArray("\r\nL" + QByteArray::number(i)).constData());
}

// Needs an attached anchor: a detached one reports row -1, which is no line of the buffer.
QString lineText(const Terminal& terminal, const Anchor& anchor)
{
    return test::rowText(terminal.mainBuffer(), anchor.row());
}

// Rows count from the oldest scrollback line, so the anchor's row number stays 0 while the line
// leaves the screen. The prompt and 12 lines make 13, of which 5 fit on the screen and 8 go to the
// scrollback.
TEST(Anchor, FollowsItsLineIntoTheScrollback)
{
    Terminal terminal(20, 5);
    feedText(terminal, "prompt$ ls");
    Anchor anchor = terminal.mainBuffer().createAnchor(Row{0}, Column{8});

    numberedLines(terminal, 12);

    ASSERT_TRUE(anchor.attached());
    EXPECT_EQ(anchor.row(), Row{0});
    EXPECT_EQ(anchor.column(), Column{8});
    EXPECT_EQ(lineText(terminal, anchor), "prompt$ ls");
    EXPECT_EQ(terminal.mainBuffer().scrollbackLines(), 8);
}

TEST(Anchor, MovesUpWhenTheScrollbackIsTrimmedAndDetachesAtTheLimit)
{
    Terminal terminal(20, 3);
    terminal.setScrollbackLimit(4);
    numberedLines(terminal, 4);
    const Buffer& buffer = terminal.mainBuffer();
    Anchor oldest = buffer.createAnchor(Row{1}, Column{0}); // "L0"
    Anchor later = buffer.createAnchor(Row{3}, Column{1});  // "L2"

    // Now 9 lines have been written, the blank first one included. The screen takes 3 and the
    // scrollback 4, so the blank line and "L0" are dropped and every remaining row number falls by
    // 2.
    numberedLines(terminal, 4, 4);

    EXPECT_EQ(buffer.scrollbackLines(), 4);
    EXPECT_FALSE(oldest.attached());
    EXPECT_EQ(oldest.row(), Row{-1});
    ASSERT_TRUE(later.attached());
    EXPECT_EQ(lineText(terminal, later), "L2");
    EXPECT_EQ(later.row(), Row{3 - 2});
    EXPECT_EQ(buffer.droppedLines(), 2);
}

TEST(Anchor, FollowsItsLineThroughAScrollRegionAndDetachesWhenScrolledOut)
{
    Terminal terminal(10, 5);
    feedText(terminal, "a\r\nb\r\nc\r\nd\r\ne");
    const Buffer& buffer = terminal.mainBuffer();
    Anchor onC = buffer.createAnchor(buffer.toRow(ScreenRow{2}), Column{0});
    Anchor onB = buffer.createAnchor(buffer.toRow(ScreenRow{1}), Column{0});
    Anchor onE = buffer.createAnchor(buffer.toRow(ScreenRow{4}), Column{0});

    // Region rows 2-4; one line feed at its bottom scrolls b out of it.
    feedText(terminal, "\x1b[2;4r\x1b[4;1H\n");

    // Screen rows are counted from 0 here but from 1 in the escape sequence: the region covers b,
    // c and d. Line b is discarded, c moves to screen row 1, and e lies outside and does not move.
    EXPECT_FALSE(onB.attached());
    ASSERT_TRUE(onC.attached());
    EXPECT_EQ(onC.row(), buffer.toRow(ScreenRow{1}));
    EXPECT_EQ(onE.row(), buffer.toRow(ScreenRow{4}));
    // A region that starts below the top row throws its lines away instead of passing them to the
    // scrollback.
    EXPECT_EQ(buffer.scrollbackLines(), 0);
}

TEST(Anchor, FollowsInsertedAndDeletedLines)
{
    Terminal terminal(10, 4);
    feedText(terminal, "a\r\nb\r\nc\r\nd");
    const Buffer& buffer = terminal.mainBuffer();
    Anchor onB = buffer.createAnchor(Row{1}, Column{0});
    Anchor onC = buffer.createAnchor(Row{2}, Column{0});

    feedText(terminal, "\x1b[1;1H\x1b[L"); // insert a line above a: b moves down
    // The screen is now blank, a, b, c; the insertion pushed d off the bottom. Row 3 of the next
    // sequence is therefore b.
    EXPECT_EQ(onB.row(), Row{2});
    feedText(terminal, "\x1b[3;1H\x1b[M"); // delete b's line

    EXPECT_FALSE(onB.attached());
    ASSERT_TRUE(onC.attached());
    // c went from row 2 to 3 with the insertion and back to 2 with the deletion.
    EXPECT_EQ(onC.row(), Row{2});
    EXPECT_EQ(lineText(terminal, onC), "c");
}

// Clearing empties the cells but keeps the lines, so an anchor stays attached to a line that is
// now blank.
TEST(Anchor, StaysOnItsLineWhenTheScreenIsCleared)
{
    Terminal terminal(10, 3);
    feedText(terminal, "a\r\nb");
    Anchor anchor = terminal.mainBuffer().createAnchor(Row{1}, Column{0});

    feedText(terminal, "\x1b[2J\x1b[H");

    ASSERT_TRUE(anchor.attached());
    EXPECT_EQ(anchor.row(), Row{1});
    EXPECT_EQ(lineText(terminal, anchor), "");
}

TEST(Anchor, DetachesInTheScrollbackOnEraseSavedLines)
{
    Terminal terminal(10, 2);
    numberedLines(terminal, 5);
    const Buffer& buffer = terminal.mainBuffer();
    Anchor inScrollback = buffer.createAnchor(Row{1}, Column{0});
    // Six lines on two rows leave four in the scrollback, so this is row 5 of the buffer. Once
    // those four are erased it becomes row 1, with the same text.
    Anchor onScreen = buffer.createAnchor(buffer.toRow(ScreenRow{1}), Column{0});
    const QString screenText = lineText(terminal, onScreen);

    feedText(terminal, "\x1b[3J");

    EXPECT_EQ(buffer.scrollbackLines(), 0);
    EXPECT_FALSE(inScrollback.attached());
    ASSERT_TRUE(onScreen.attached());
    EXPECT_EQ(onScreen.row(), Row{1});
    EXPECT_EQ(lineText(terminal, onScreen), screenText);
}

TEST(Anchor, DetachesOnTheScreenOnFullResetWhileTheScrollbackStays)
{
    Terminal terminal(10, 2);
    numberedLines(terminal, 5);
    const Buffer& buffer = terminal.mainBuffer();
    Anchor inScrollback = buffer.createAnchor(Row{1}, Column{0});
    Anchor onScreen = buffer.createAnchor(buffer.toRow(ScreenRow{0}), Column{0});

    // The literal is split because "\x1bc" would be read as one hex escape, with c as its last
    // digit.
    feedText(terminal, "\x1b"
                       "c");

    EXPECT_FALSE(onScreen.attached());
    ASSERT_TRUE(inScrollback.attached());
    EXPECT_EQ(lineText(terminal, inScrollback), "L0");
    EXPECT_EQ(test::screenRows(terminal), QStringList({"", ""}));
}

TEST(Anchor, FollowsItsLineWhenTheScreenShrinksAndGrows)
{
    Terminal terminal(10, 4);
    feedText(terminal, "a\r\nb\r\nc");
    Anchor onA = terminal.mainBuffer().createAnchor(Row{0}, Column{0});

    // The blank row below the cursor is given up first, so only a has to move to the scrollback.
    // Growing to 5 rows brings a back on top and adds blank rows below, which leaves the cursor on
    // c at row 2.
    terminal.resize(10, 2);
    EXPECT_EQ(terminal.mainBuffer().scrollbackLines(), 1);
    EXPECT_EQ(onA.row(), Row{0});
    EXPECT_EQ(test::screenRows(terminal), QStringList({"b", "c"}));

    terminal.resize(10, 5);
    ASSERT_TRUE(onA.attached());
    EXPECT_EQ(onA.row(), Row{0});
    EXPECT_EQ(terminal.mainBuffer().scrollbackLines(), 0);
    EXPECT_EQ(test::screenRows(terminal), QStringList({"a", "b", "c", "", ""}));
    EXPECT_EQ(terminal.cursorRow(), ScreenRow{2});
}

TEST(Anchor, ReleasedAnchorsAndMovedHandlesAreSafe)
{
    auto terminal = std::make_unique<Terminal>(10, 2);
    const Buffer& buffer = terminal->mainBuffer();
    Anchor first = buffer.createAnchor(Row{0}, Column{1});
    Anchor second = buffer.createAnchor(Row{0}, Column{2});
    Anchor third = buffer.createAnchor(Row{0}, Column{3});

    second.release();
    Anchor moved = std::move(third);
    first = buffer.createAnchor(Row{1}, Column{4}); // releases the old one
    EXPECT_FALSE(second.attached());
    EXPECT_TRUE(moved.attached());
    EXPECT_TRUE(moved.isOn(buffer.line(Row{0})));
    EXPECT_EQ(first.row(), Row{1});
    // Destroys the Terminal through its unique_ptr; it is not a terminal reset. The buffer
    // reference dangles from here on, so only the anchors may still be asked, and they must report
    // that they are detached.
    terminal.reset();

    EXPECT_FALSE(first.attached());
    EXPECT_FALSE(moved.attached());
    moved.release();
}

} // namespace
