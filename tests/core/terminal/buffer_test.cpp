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

// Copies the cells out, so they can be compared after the line itself has moved to the scrollback.
std::vector<Cell> cellsOf(const Line& line, int columns)
{
    std::vector<Cell> cells;
    for (int column = 0; column < columns; ++column)
        cells.push_back(line.cell(Column{column}));
    return cells;
}

TEST(CellColor, PacksDirectColoursAsKindThreeWithTheRgbValue)
{
    // The low 24 bits hold the colour and the kind starts at bit 25: 3 * 2^25 = 100663296, plus
    // 0xC586C0 = 12945088, gives 113608384.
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

// One escape sequence and the style that a character written right after it must carry.
struct SgrCase {
    const char* sequence;
    CellColor foreground;
    CellColor background;
    CellAttributes attributes;
};

TEST(Sgr, SetsColoursAndAttributes)
{
    // Several cases check that parameters are consumed properly. In "58;2;1;2;3;32" the numbers
    // after 58 belong to a colour that cells do not show here; read one by one they would set
    // faint, bold and italic. In "38;5;300;33" the index is out of range and ignored, yet 33 still
    // applies. With a colon, "4:2" is one parameter for a double underline, while "4;2" would mean
    // underline and faint.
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
        // A new terminal for each case, so no colour or attribute carries over from the one
        // before.
        Terminal terminal(10, 1);

        feed(terminal, QByteArray(c.sequence) + "X");

        const Cell cell = terminal.buffer().line(Row{0}).cell(Column{0});
        // The + 1 skips the escape character, which keeps the failure message printable.
        EXPECT_EQ(cell.codePoint, U'X') << c.sequence + 1;
        EXPECT_EQ(cell.foreground.value(), c.foreground.value()) << c.sequence + 1;
        EXPECT_EQ(cell.background.value(), c.background.value()) << c.sequence + 1;
        EXPECT_EQ(cell.attributes, c.attributes) << c.sequence + 1;
    }
}

TEST(Buffer, ErasedCellsTakeTheCurrentBackground)
{
    Terminal terminal(4, 2);

    // Two letters are written before the background changes, so columns 0 and 1 keep the default
    // one. The first erase covers columns 2 and 3, the second all of the next row.
    feed(terminal, "ab\x1b[44m\x1b[K\r\n\x1b[2K");

    const Line& first = terminal.buffer().line(Row{0});
    EXPECT_TRUE(first.cell(Column{2}).isEmpty());
    EXPECT_EQ(first.cell(Column{2}).background, CellColor::named(4));
    EXPECT_EQ(first.cell(Column{1}).background, CellColor());
    EXPECT_EQ(terminal.buffer().line(Row{1}).cell(Column{3}).background, CellColor::named(4));
    // Erased cells do not count towards the length, even though they have a background.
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
        // Column 9 of the first row holds the e with its accent: "red mix" takes columns 0 to 6
        // and the wide character 7 and 8. Marks are compared separately from the cells.
        marks << terminal.buffer().line(Row{row}).combiningMarks(Column{9});
    }

    // The cursor is on the last of 3 rows, so three line feeds push exactly the three lines under
    // test into the scrollback.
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
    // "under" and a space take 6 columns, the emoji 2, a space and "end" 4 more: 12 in all.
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
    // "cd" and one wide character: three characters of text over four columns. A run's width
    // therefore cannot be taken from the length of its text.
    EXPECT_EQ(runs[1].columns, 4);
    EXPECT_EQ(runs[1].text, "cd中");
    EXPECT_EQ(runs[1].style.foreground, CellColor::named(1));
    EXPECT_EQ(runs[2].start, Column{6});
    EXPECT_EQ(runs[2].columns, 4);
    // Columns 8 and 9 were never written. They have the default style, so they join this run as
    // spaces, whereas text() leaves trailing blanks out.
    EXPECT_EQ(runs[2].text, " e  ");
}

TEST(Buffer, SelectionTextJoinsWrappedLinesAndDropsTrailingBlanks)
{
    Terminal terminal(5, 4);
    // On 5 columns "abcdefg" wraps into "abcde" and "fg". Text across that wrap is joined without
    // a line break, while the real line ends give one.
    feed(terminal, "abcdefg\r\nxy   \r\n  z");
    const Buffer& buffer = terminal.buffer();

    EXPECT_EQ(buffer.text(Row{0}, Column{0}, Row{3}, Column{5}), "abcdefg\nxy\n  z");
    // The end column is not included: "de" from the first row and "f" from the second.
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

    // 10100 lines and the empty cursor row make 10101. Five stay on the screen and 10096 scroll
    // off, 96 more than the limit, so the oldest line kept is number 96.
    EXPECT_EQ(terminal.scrollbackLimit(), 10000);
    EXPECT_EQ(terminal.buffer().scrollbackLines(), 10000);
    EXPECT_EQ(test::rowText(terminal.buffer(), Row{0}), "line 96");
    EXPECT_EQ(terminal.buffer().droppedLines(), 96);
}

// Line `i` of a flood: plain, coloured, wide and marked text of varying length, so that packed
// lines come in every size and both text forms.
QByteArray floodLine(int i)
{
    QByteArray line = QByteArray::number(i) + ":";
    const int words = 1 + i % 7;
    for (int word = 0; word < words; ++word) {
        switch ((i + word) % 4) {
        case 0:
            line += " plain";
            break;
        case 1:
            line += " \x1b[3" + QByteArray::number(word % 8) + "mred\x1b[0m";
            break;
        case 2:
            line += " \xe4\xb8\xad\xe6\x96\x87"; // 中文
            break;
        default:
            line += " e\xcc\x81"; // e and a combining acute
            break;
        }
    }
    return line;
}

// What floodLine(i) should read as once the colours are gone. Word count, choice of word and order
// of the pieces must change together with that function.
QString floodText(int i)
{
    QString text = QString::number(i) + ":";
    const int words = 1 + i % 7;
    for (int word = 0; word < words; ++word) {
        static const QString pieces[] = {" plain", " red", QStringLiteral(" 中文"),
                                         QStringLiteral(" e\u0301")};
        text += pieces[(i + word) % 4];
    }
    return text;
}

TEST(Buffer, ScrollbackKeepsEveryLineThroughDropsPullsRewrapsAndClears)
{
    Terminal terminal(60, 4);
    terminal.setScrollbackLimit(300);
    QByteArray flood;
    // Counts on over all calls, so each line has its own number and a lost, repeated or swapped
    // line shows up.
    int next = 0;
    const auto writeLines = [&](int count) {
        flood.clear();
        for (int i = 0; i < count; ++i)
            flood += floodLine(next++) + "\r\n";
        terminal.write(flood);
    };
    // Every line of the main buffer ends with the last one written; the screen's last row is
    // the cursor's empty one.
    const auto expectLastLines = [&](int count, const char* when) {
        // rows.size() - 1 is the cursor's empty row, so counting back starts at - 2 with line next
        // - 1.
        const QStringList rows = test::allRows(terminal.mainBuffer());
        ASSERT_GE(rows.size(), count + 1) << when;
        for (int k = 0; k < count; ++k)
            ASSERT_EQ(rows[rows.size() - 2 - k], floodText(next - 1 - k)) << when << ", line " << k;
    };

    writeLines(2000);
    // 303 is the 300 lines of the limit plus the 3 screen rows above the cursor.
    expectLastLines(303, "after the scrollback filled and kept dropping its oldest lines");

    // A taller screen takes the newest lines back out of the scrollback, a shorter one packs
    // them again; lines then keep leaving from the top.
    terminal.resize(60, 40);
    writeLines(10);
    terminal.resize(60, 4);
    writeLines(500);
    expectLastLines(303, "after lines came back from the scrollback and left again");

    // Re-wrapping moves every packed line to new storage.
    terminal.resize(25, 4);
    terminal.resize(60, 4);
    // At 25 columns a line can take two rows, so the limit may have dropped more of the oldest
    // lines. 100 lines need at most 200 rows and must have survived.
    expectLastLines(100, "after re-wrapping");
    writeLines(700);
    expectLastLines(303, "after the re-wrapped lines left");

    terminal.write("\x1b[3J");
    // 400 lines are more than the 303 checked, so the lines compared were all written after the
    // erase.
    writeLines(400);
    expectLastLines(303, "after the scrollback was erased");
}

TEST(Buffer, ScrollbackKeepsLinesLongerThanAStorageBlock)
{
    // 3000 columns of wide characters pack into far more than a block of packed lines holds.
    Terminal terminal(3000, 2);
    terminal.setScrollbackLimit(20);
    QByteArray wide;
    // 1400 wide characters take 2800 columns. With the number in front they still fit in 3000, so
    // no line wraps and rows match lines one to one.
    for (int i = 0; i < 1400; ++i)
        wide += "\xe4\xb8\xad";
    QByteArray flood;
    for (int i = 0; i < 60; ++i)
        flood += QByteArray::number(i) + (i % 2 ? wide : QByteArray("short")) + "\r\n";

    terminal.write(flood);

    const Buffer& buffer = terminal.buffer();
    ASSERT_EQ(buffer.scrollbackLines(), 20);
    for (int row = 0; row < 20; ++row) {
        const int i = 60 - 21 + row;
        const QString text = buffer.line(Row{row}).text(Column{0}, Column{3000});
        EXPECT_TRUE(text.startsWith(QString::number(i))) << "row " << row;
        // Odd lines are long and even ones short, so both sizes lie next to each other in storage;
        // the exact length shows that none was cut.
        EXPECT_EQ(text.size(), QString::number(i).size() + (i % 2 ? 1400 : 5)) << "row " << row;
    }
}

TEST(Buffer, AlternateScreenKeepsNoScrollbackAndLeavesTheMainBufferAlone)
{
    Terminal terminal(10, 2);
    feed(terminal, "one\r\ntwo\r\nthree");

    // Three line feeds on a two-row screen scroll the alternate buffer, which must discard those
    // lines rather than add them to a scrollback.
    feed(terminal, "\x1b[?1049h\x1b[Hfull\r\nscreen\r\nmore\r\n");

    EXPECT_TRUE(terminal.alternateScreen());
    EXPECT_EQ(&terminal.buffer(), &terminal.alternateBuffer());
    EXPECT_EQ(terminal.alternateBuffer().scrollbackLines(), 0);
    EXPECT_EQ(test::allRows(terminal.mainBuffer()), QStringList({"one", "two", "three"}));
    feed(terminal, "\x1b[?1049l");
    EXPECT_FALSE(terminal.alternateScreen());
    // Leaving the alternate screen restores the cursor to where it stood before, right after
    // "three".
    EXPECT_EQ(terminal.cursorColumn(), Column{5});
}

} // namespace
