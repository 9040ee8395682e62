// The buffer as readers see it: cells, colours, runs, text, trimmed length, and the compact form
// that scrollback lines are kept in.

#include "core/terminal/terminal.h"
#include "support/qt_printers.h"
#include "terminal_test_support.h"

#include <gtest/gtest.h>

using namespace mirun;

namespace {

void feed(Terminal& terminal, QByteArrayView bytes)
{
    terminal.write(bytes);
}

std::vector<Cell> cellsOf(const Line& line, int columns)
{
    std::vector<Cell> cells;
    for (int column = 0; column < columns; ++column)
        cells.push_back(line.cell(Column{column}));
    return cells;
}

TEST(CellColor, PacksDirectColoursAsKindThreeWithTheRgbValue)
{
    EXPECT_EQ(CellColor::rgb(0xC586C0).value(), 113608384u);
    EXPECT_EQ(CellColor::rgb(0xC5, 0x86, 0xC0), CellColor::rgb(0xC586C0));
    EXPECT_EQ(CellColor::rgb(0x123456).kind(), CellColor::Kind::rgb);
    EXPECT_EQ(CellColor::named(9).kind(), CellColor::Kind::named);
    EXPECT_EQ(CellColor::named(9).index(), 9);
    EXPECT_EQ(CellColor::indexed(200).kind(), CellColor::Kind::indexed);
    EXPECT_EQ(CellColor::indexed(200).index(), 200);
    EXPECT_TRUE(CellColor().isDefault());
    EXPECT_EQ(CellColor().value(), 0u);
}

struct SgrCase {
    const char* sequence;
    CellColor foreground;
    CellColor background;
    CellAttributes attributes;
};

TEST(Sgr, SetsColoursAndAttributes)
{
    const SgrCase cases[] = {
        {"\x1b[31m", CellColor::named(1), {}, 0},
        {"\x1b[91;42m", CellColor::named(9), CellColor::named(2), 0},
        {"\x1b[38;5;208;48;5;17m", CellColor::indexed(208), CellColor::indexed(17), 0},
        {"\x1b[38;2;10;20;30m", CellColor::rgb(10, 20, 30), {}, 0},
        {"\x1b[38:2::10:20:30m", CellColor::rgb(10, 20, 30), {}, 0},
        {"\x1b[38:2:10:20:30;48:5:3m", CellColor::rgb(10, 20, 30), CellColor::indexed(3), 0},
        {"\x1b[1;2;3;4;5;7;8;9;53m",
         {},
         {},
         CellAttributes(CellAttribute::bold | CellAttribute::faint) |
             quint16(CellAttribute::italic) | quint16(CellAttribute::underline) |
             quint16(CellAttribute::blink) | quint16(CellAttribute::inverse) |
             quint16(CellAttribute::invisible) | quint16(CellAttribute::strikethrough) |
             quint16(CellAttribute::overline)},
        {"\x1b[1;31;44m\x1b[22;39m", {}, CellColor::named(4), 0},
        {"\x1b[4:2m", {}, {}, quint16(CellAttribute::doubleUnderline)},
        {"\x1b[4m\x1b[4:0m", {}, {}, 0},
        {"\x1b[21m", {}, {}, quint16(CellAttribute::doubleUnderline)},
        {"\x1b[1;7;31m\x1b[m", {}, {}, 0},
        {"\x1b[1;7;31m\x1b[0m", {}, {}, 0},
        {"\x1b[58;2;1;2;3;32m", CellColor::named(2), {}, 0},
        {"\x1b[38;5;300;33m", CellColor::named(3), {}, 0},
        {"\x1b[100;97m", CellColor::named(15), CellColor::named(8), 0},
    };
    for (const SgrCase& c : cases) {
        Terminal terminal(10, 1);

        feed(terminal, QByteArray(c.sequence) + "X");

        const Cell cell = terminal.buffer().line(Row{0}).cell(Column{0});
        EXPECT_EQ(cell.codePoint, U'X') << c.sequence + 1;
        EXPECT_EQ(cell.foreground.value(), c.foreground.value()) << c.sequence + 1;
        EXPECT_EQ(cell.background.value(), c.background.value()) << c.sequence + 1;
        EXPECT_EQ(cell.attributes, c.attributes) << c.sequence + 1;
    }
}

TEST(Buffer, ErasedCellsTakeTheCurrentBackground)
{
    Terminal terminal(4, 2);

    feed(terminal, "ab\x1b[44m\x1b[K\r\n\x1b[2K");

    const Line& first = terminal.buffer().line(Row{0});
    EXPECT_TRUE(first.cell(Column{2}).isEmpty());
    EXPECT_EQ(first.cell(Column{2}).background, CellColor::named(4));
    EXPECT_EQ(first.cell(Column{1}).background, CellColor());
    EXPECT_EQ(terminal.buffer().line(Row{1}).cell(Column{3}).background, CellColor::named(4));
    EXPECT_EQ(first.trimmedLength(), Column{2});
}

TEST(Buffer, ScrollbackLinesReadTheSameCellsAsOnTheScreen)
{
    // Colours of every kind, attributes, a wide character, a combining mark, an erased stretch
    // with a background, and a line of plain ASCII.
    const QByteArray content = "\x1b[1;31mred\x1b[0m \x1b[38;5;100;48;2;1;2;3mmix\x1b[0m"
                               "\xe4\xb8\xad"
                               "e\xcc\x81\x1b[7m!\x1b[44m\x1b[K\x1b[0m\r\n"
                               "plain ascii line\r\n"
                               "\x1b[4munder\x1b[24m \xf0\x9f\x98\x80 end";
    Terminal terminal(30, 3);
    feed(terminal, content);
    std::vector<std::vector<Cell>> before;
    QStringList marks;
    for (int row = 0; row < 3; ++row) {
        before.push_back(cellsOf(terminal.buffer().line(Row{row}), 30));
        marks << terminal.buffer().line(Row{row}).combiningMarks(Column{9});
    }

    feed(terminal, "\r\n\r\n\r\n");

    ASSERT_EQ(terminal.buffer().scrollbackLines(), 3);
    for (int row = 0; row < 3; ++row) {
        const Line& line = terminal.buffer().line(Row{row});
        EXPECT_EQ(cellsOf(line, 30), before[size_t(row)]) << "row " << row;
        EXPECT_EQ(line.combiningMarks(Column{9}), marks[row]);
    }
    EXPECT_EQ(terminal.buffer().line(Row{0}).combiningMarks(Column{9}), QString(QChar(0x301)));
    EXPECT_EQ(terminal.buffer().line(Row{0}).text(Column{0}, Column{30}), "red mix中e\u0301!");
    EXPECT_EQ(terminal.buffer().line(Row{2}).text(Column{0}, Column{30}), "under 😀 end");
    EXPECT_EQ(terminal.buffer().line(Row{2}).trimmedLength(), Column{12});
}

TEST(Buffer, RunsGroupCellsOfTheSameStyle)
{
    Terminal terminal(12, 1);
    feed(terminal, "ab\x1b[31mcd\xe4\xb8\xad\x1b[0m e");

    const QList<CellRun> runs = terminal.buffer().line(Row{0}).runs(Column{0}, Column{10});

    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0].start, Column{0});
    EXPECT_EQ(runs[0].columns, 2);
    EXPECT_EQ(runs[0].text, "ab");
    EXPECT_EQ(runs[1].start, Column{2});
    EXPECT_EQ(runs[1].columns, 4);
    EXPECT_EQ(runs[1].text, "cd中");
    EXPECT_EQ(runs[1].style.foreground, CellColor::named(1));
    EXPECT_EQ(runs[2].start, Column{6});
    EXPECT_EQ(runs[2].columns, 4);
    EXPECT_EQ(runs[2].text, " e  ");
}

TEST(Buffer, SelectionTextJoinsWrappedLinesAndDropsTrailingBlanks)
{
    Terminal terminal(5, 4);
    feed(terminal, "abcdefg\r\nxy   \r\n  z");
    const Buffer& buffer = terminal.buffer();

    EXPECT_EQ(buffer.text(Row{0}, Column{0}, Row{3}, Column{5}), "abcdefg\nxy\n  z");
    EXPECT_EQ(buffer.text(Row{0}, Column{3}, Row{1}, Column{1}), "def");
    EXPECT_EQ(buffer.text(Row{1}, Column{1}, Row{2}, Column{1}), "g\nx");
}

TEST(Buffer, KeepsTenThousandScrollbackLinesByDefault)
{
    Terminal terminal(20, 5);
    QByteArray lines;
    for (int i = 0; i < 10100; ++i)
        lines += "line " + QByteArray::number(i) + "\r\n";

    feed(terminal, lines);

    EXPECT_EQ(terminal.scrollbackLimit(), 10000);
    EXPECT_EQ(terminal.buffer().scrollbackLines(), 10000);
    EXPECT_EQ(test::rowText(terminal.buffer(), Row{0}), "line 96");
    EXPECT_EQ(terminal.buffer().droppedLines(), 96);
}

TEST(Buffer, AlternateScreenKeepsNoScrollbackAndLeavesTheMainBufferAlone)
{
    Terminal terminal(10, 2);
    feed(terminal, "one\r\ntwo\r\nthree");

    feed(terminal, "\x1b[?1049h\x1b[Hfull\r\nscreen\r\nmore\r\n");

    EXPECT_TRUE(terminal.alternateScreen());
    EXPECT_EQ(&terminal.buffer(), &terminal.alternateBuffer());
    EXPECT_EQ(terminal.alternateBuffer().scrollbackLines(), 0);
    EXPECT_EQ(test::allRows(terminal.mainBuffer()), QStringList({"one", "two", "three"}));
    feed(terminal, "\x1b[?1049l");
    EXPECT_FALSE(terminal.alternateScreen());
    EXPECT_EQ(terminal.cursorColumn(), Column{5});
}

} // namespace
