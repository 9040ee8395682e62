// A new width re-wraps the main screen's logical lines; the cursor and anchors stay on their
// characters.

#include "core/terminal/terminal.h"
#include "support/qt_printers.h"
#include "terminal_test_support.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

using namespace mirun;

namespace {

// Checks what Terminal::resize does to text that is already there. The tests write at one width,
// resize, then read back the rows, the wrapped flags, the cursor and any anchors set before the
// resize. This helper turns the flags of the scrollback and screen lines into one string, with w
// for a row that continues the row above, so ".ww" is one logical line over three rows. The edge
// cases run the same steps from a table, through one or more narrow widths and back to the first.
QString wrappedFlags(const Buffer& buffer)
{
    QString flags;
    for (int row = 0; row < buffer.lineCount(); ++row)
        flags += buffer.line(Row{row}).wrapped() ? 'w' : '.';
    return flags;
}

// K is character 10 of its logical line, counted from zero. At 10 columns that is row 1, column 0;
// at 4 columns it is 2 * 4 + 2, so the anchor must move to row 2, column 2.
TEST(Reflow, NarrowerWidthRewrapsLinesAndKeepsCursorAndAnchors)
{
    Terminal terminal(10, 4);
    terminal.write("abcdefghijKLMNO\r\n$ ");
    Anchor onK = terminal.mainBuffer().createAnchor(Row{1}, Column{0}); // the K

    terminal.resize(4, 4);

    const Buffer& buffer = terminal.mainBuffer();
    // The blank after the dollar sign does not show in the row text, but the cursor at column 2
    // below still accounts for it.
    EXPECT_EQ(test::allRows(buffer), QStringList({"abcd", "efgh", "ijKL", "MNO", "$", ""}));
    EXPECT_EQ(wrappedFlags(buffer), ".www..");
    ASSERT_TRUE(onK.attached());
    EXPECT_EQ(onK.row(), Row{2});
    EXPECT_EQ(onK.column(), Column{2});
    EXPECT_EQ(buffer.scrollbackLines(), 2);
    EXPECT_EQ(terminal.cursorRow(), ScreenRow{2});
    EXPECT_EQ(terminal.cursorColumn(), Column{2});
}

TEST(Reflow, WiderWidthJoinsWrappedRowsAgain)
{
    Terminal terminal(4, 4);
    terminal.write("abcdefghij\r\nxy");
    // Row 2 holds "ij", so this marks character 2 * 4 + 0 = 8 of the line, which is its column
    // once the three rows have joined.
    Anchor onI = terminal.mainBuffer().createAnchor(Row{2}, Column{0});

    terminal.resize(20, 4);

    const Buffer& buffer = terminal.mainBuffer();
    EXPECT_EQ(test::screenRows(terminal), QStringList({"abcdefghij", "xy", "", ""}));
    EXPECT_EQ(wrappedFlags(buffer), "....");
    EXPECT_EQ(onI.row(), Row{0});
    EXPECT_EQ(onI.column(), Column{8});
    EXPECT_EQ(terminal.cursorRow(), ScreenRow{1});
    EXPECT_EQ(terminal.cursorColumn(), Column{2});
}

TEST(Reflow, AWideCharacterThatNoLongerFitsMovesToTheNextRow)
{
    Terminal terminal(10, 3);
    // The literal is split before "cd" because c and d are hex digits and would be read as part of
    // the escape.
    terminal.write("ab\xe4\xb8\xad\xe6\x96\x87"
                   "cd");

    terminal.resize(3, 3);

    // "ab" leaves one column free, too few for a wide character, so the next row starts early. The
    // column left over adds no space to the text. The two empty rows below the text stay lines of
    // their own.
    EXPECT_EQ(test::allRows(terminal.mainBuffer()), QStringList({"ab", "中", "文c", "d", "", ""}));
    EXPECT_EQ(wrappedFlags(terminal.mainBuffer()), ".www..");
}

TEST(Reflow, RewrapsLinesAlreadyInTheScrollback)
{
    Terminal terminal(8, 2);
    terminal.write("0123456789ABCDEF\r\none\r\ntwo\r\nthree");
    // Confirms the starting point: at 8 columns the 16 characters take two rows, so there are five
    // lines, and three of them, the long line included, lie above the two-row screen.
    ASSERT_EQ(terminal.mainBuffer().scrollbackLines(), 3);

    terminal.resize(16, 2);

    EXPECT_EQ(test::allRows(terminal.mainBuffer()),
              QStringList({"0123456789ABCDEF", "one", "two", "three"}));
    // Now the rows that were just joined are split again: 16 characters at 5 columns give rows of
    // 5, 5, 5 and 1.
    terminal.resize(5, 2);
    EXPECT_EQ(test::allRows(terminal.mainBuffer()),
              QStringList({"01234", "56789", "ABCDE", "F", "one", "two", "three"}));
}

TEST(Reflow, TheAlternateScreenIsCutNotRewrapped)
{
    Terminal terminal(6, 2);
    // Mode 1049 switches to the alternate screen after the main one has wrapped "abcdefgh" at 6
    // columns. The text then written fills the alternate screen's first row.
    terminal.write("abcdefgh\x1b[?1049h\x1b[Hxyzxyz");

    terminal.resize(3, 2);

    EXPECT_EQ(test::screenRows(terminal), QStringList({"xyz", ""}));
    // Back on the main screen, its text is complete and wrapped at 3 columns, although the resize
    // came while it was hidden.
    terminal.write("\x1b[?1049l");
    EXPECT_EQ(test::allRows(terminal.mainBuffer()), QStringList({"abc", "def", "gh"}));
}

// Widths at the edge: one and two columns, wide characters at the last column, combining marks
// at column 0. Each case resizes through `widths` in turn and checks the whole buffer after
// every step, then that nothing was lost on the way back to the first width.
struct EdgeCase {
    const char* name;
    int columns;
    const char* input;
    // Runs in step with rows, which needs an entry for each width. The last width must equal
    // columns, since the test ends by checking that wide characters have two cells again.
    std::vector<int> widths;
    std::vector<QStringList> rows; // every line of the main buffer after each resize
};

std::ostream& operator<<(std::ostream& out, const EdgeCase& edge)
{
    return out << edge.name;
}

// At one column a wide character has to make do with a single cell, and it must get its second
// cell back later. In the case with 4 columns, "ab" and the wide character fill the row exactly,
// so c goes to the next.
const EdgeCase edgeCases[] = {
    {"wide character to one column and back",
     80,
     "\xe4\xb8\xad",
     {1, 80},
     {{"中", "", "", ""}, {"中", "", "", ""}}},
    {"text with wide characters to one column and back",
     10,
     "a\xe4\xb8\xad"
     "b\xe6\x96\x87",
     {1, 10},
     {{"a", "中", "b", "文", "", "", ""}, {"a中b文", "", "", ""}}},
    {"wide character at the last of two columns",
     10,
     "a\xe4\xb8\xad"
     "b",
     {2, 10},
     {{"a", "中", "b", "", "", ""}, {"a中b", "", "", ""}}},
    {"wide character exactly filling the last two columns",
     10,
     "ab\xe4\xb8\xad"
     "c",
     {4, 10},
     {{"ab中", "c", "", "", ""}, {"ab中c", "", "", ""}}},
    {"wide characters through one and two columns",
     6,
     "\xe4\xb8\xad\xe6\x96\x87",
     {2, 1, 6},
     {{"中", "文", "", "", ""}, {"中", "文", "", "", ""}, {"中文", "", "", ""}}},
    {"combining marks at column 0 after re-wrapping",
     6,
     "ae\xcc\x81"
     "o\xcc\x88",
     {1, 6},
     {{"a", "e\xcc\x81", "o\xcc\x88", "", "", ""}, {"ae\xcc\x81o\xcc\x88", "", "", ""}}},
    {"combining mark on a wide character at one column",
     6,
     "\xe4\xb8\xad\xcc\x81x",
     {1, 6},
     {{"中\xcc\x81", "x", "", "", ""}, {"中\xcc\x81x", "", "", ""}}},
};

class ReflowEdge : public ::testing::TestWithParam<EdgeCase> {};

TEST_P(ReflowEdge, KeepsEveryCharacterAndCellsWithinTheRow)
{
    const EdgeCase& edge = GetParam();
    Terminal terminal(edge.columns, 4);
    terminal.write(edge.input);

    for (size_t step = 0; step < edge.widths.size(); ++step) {
        terminal.resize(edge.widths[step], 4);

        const Buffer& buffer = terminal.mainBuffer();
        EXPECT_EQ(test::allRows(buffer), edge.rows[step])
            << "after resizing to " << edge.widths[step];
        for (int row = 0; row < buffer.lineCount(); ++row) {
            const Line& line = buffer.line(Row{row});
            EXPECT_LE(line.length(), edge.widths[step]);
            for (int column = 0; column < line.length(); ++column) {
                const Cell cell = line.cell(Column{column});
                // A character must lie wholly inside its row: a wide one at column 2 of 4 just
                // fits, as 2 + 2 = 4.
                EXPECT_LE(column + cell.width, edge.widths[step]) << "row " << row;
                // A continuation at column 0 would be a right half cut off from its left half.
                EXPECT_FALSE(column == 0 && cell.isContinuation()) << "row " << row;
            }
        }
        EXPECT_LT(terminal.cursorColumn().value, edge.widths[step]);
    }
    // Back at a width that holds them, wide characters have their two cells again.
    const Line& first = terminal.mainBuffer().line(terminal.mainBuffer().screenTop());
    // At the first width the text fits on one row and nothing is left in the scrollback, so the
    // top screen row holds the whole input.
    for (int column = 0; column < first.length(); ++column) {
        const Cell cell = first.cell(Column{column});
        // The wide characters of the table (U+4E2D, U+6587) lie above this bound, its letters and
        // combining marks below.
        if (cell.codePoint >= 0x1100) {
            EXPECT_EQ(cell.width, 2) << "column " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Widths, ReflowEdge, ::testing::ValuesIn(edgeCases),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             // Characters other than letters and digits become underscores, as
                             // GoogleTest requires, so case names must still differ after that.
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(Reflow, AWideCharacterInTheScrollbackSurvivesOneColumn)
{
    Terminal terminal(80, 24);
    terminal.write("\xe4\xb8\xad\r\n");
    // This leaves 32 lines counting the cursor's empty one, so on 24 rows the wide character's
    // line is among the eight in the scrollback when the width drops to one.
    for (int i = 0; i < 30; ++i)
        terminal.write("line\r\n");

    terminal.resize(1, 24);
    terminal.resize(80, 24);

    EXPECT_EQ(test::allRows(terminal.mainBuffer()).front(), "中");
}

} // namespace
