// Printing takes fast ways for runs of text (ASCII, and decoded UTF-8 of any script) and a
// one-character-at-a-time way for everything else. On a table of tricky inputs the runs must
// leave exactly what the one-at-a-time way leaves, whole or cut into pieces at any byte, and
// lines packed into the scrollback must read back the cells they had on the screen.

#include "core/terminal/terminal.h"
#include "core/terminal/terminal_core.h"
#include "support/qt_printers.h"
#include "terminal_test_support.h"

#include <gtest/gtest.h>
#include <string>

using namespace mirun;

namespace {

// Feeds byte strings to terminal cores and compares the cells that result. The entries of
// printCases drive both parameterised tests. The first builds one FedCore with run printing off as
// the reference, then compares run-printing cores with it through expectSameCells, after a whole
// write and after writes in small pieces. The second keeps run printing on and compares a tall
// screen with a short one that has scrolled its lines away. Cores are built afresh for each
// comparison, because the screen, pen and half-read characters carry over between writes.
struct PrintCase {
    const char* name;
    int columns;
    int rows;
    std::string input;
};

// GoogleTest finds this operator when it prints a test parameter, so a failure shows the case's
// name and not its raw escape bytes.
std::ostream& operator<<(std::ostream& out, const PrintCase& printCase)
{
    return out << printCase.name;
}

// Wide characters: 日 本 (3 bytes each), 😀 (4 bytes). Marks: U+0301, U+0323, U+0302.
#define PRINT_WIDE_A "\xe6\x97\xa5"
// These are macros because the compiler joins neighbouring string literals, which lets a case mix
// them with plain text. Escapes are decoded before the joining, so a mark followed by "b" does not
// swallow the b as another hex digit.
#define PRINT_WIDE_B "\xe6\x9c\xac"
#define PRINT_EMOJI "\xf0\x9f\x98\x80"
#define PRINT_ACUTE "\xcc\x81"
#define PRINT_DOT_BELOW "\xcc\xa3"
#define PRINT_CIRCUMFLEX "\xcc\x82"

// The widths are chosen against the text. With 6 columns "abcd" fills columns 0 to 3 and the wide
// character takes 4 and 5, so x wraps; with 5 columns just column 4 is left, so the wide character
// itself wraps. Literals such as "a\xff" "b" are split because a hex escape takes in every hex
// digit after it. Names must stay distinct once punctuation and spaces have become underscores,
// since they also name the tests.
const PrintCase printCases[] = {
    {"wide character exactly at the right margin", 6, 3, "abcd" PRINT_WIDE_A "x"},
    {"wide character one column short of the margin wraps", 5, 3, "abcd" PRINT_WIDE_A "x"},
    {"wide characters filling odd widths", 7, 4,
     PRINT_WIDE_A PRINT_WIDE_B PRINT_WIDE_A PRINT_WIDE_B PRINT_WIDE_A PRINT_WIDE_B},
    {"emoji at the margin", 5, 3, "abc" PRINT_EMOJI PRINT_EMOJI "d"},
    {"wide character in one column is narrowed", 1, 3, PRINT_WIDE_A "a" PRINT_WIDE_B},
    {"mark after a wide character", 10, 2,
     PRINT_WIDE_A PRINT_ACUTE "b" PRINT_WIDE_B PRINT_DOT_BELOW PRINT_CIRCUMFLEX},
    {"mark after a wide character at the margin", 6, 3,
     "abcd" PRINT_WIDE_A PRINT_ACUTE "x" PRINT_ACUTE},
    {"mark after a pending wrap goes on the last column", 5, 3, "abcde" PRINT_ACUTE "f"},
    {"mark with nothing before it", 5, 2, PRINT_ACUTE "a" PRINT_ACUTE "\r\n" PRINT_ACUTE},
    {"several marks on one letter", 10, 2, "Vie" PRINT_DOT_BELOW PRINT_CIRCUMFLEX "t Nam"},
    {"more marks than a cell keeps", 10, 2,
     "a" PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE
         PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE
             PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE
                 PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE
                     PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE PRINT_ACUTE
                         PRINT_ACUTE "b"},
    {"marked cells overwritten from the middle", 8, 2,
     "a" PRINT_ACUTE "b" PRINT_ACUTE "c" PRINT_ACUTE "d" PRINT_ACUTE "\x1b[1;2Hxy" PRINT_WIDE_A},
    {"marked cells overwritten by a wide character", 8, 2,
     "e" PRINT_ACUTE "e" PRINT_ACUTE "e" PRINT_ACUTE "\r" PRINT_WIDE_A "z"},
    {"left half of a wide character overwritten", 10, 2, PRINT_WIDE_A PRINT_WIDE_B "\x1b[1;3Hx"},
    {"right half of a wide character overwritten", 10, 2,
     PRINT_WIDE_A PRINT_WIDE_B "\x1b[1;2Hx" PRINT_ACUTE},
    {"right half overwritten by a wide character", 10, 2,
     PRINT_WIDE_A PRINT_WIDE_B "\x1b[1;2H" PRINT_EMOJI},
    {"wide character over a narrow one and half a wide one", 10, 2,
     "ab" PRINT_WIDE_A "\x1b[1;2H" PRINT_WIDE_B},
    {"invalid bytes", 10, 3,
     "a\xff"
     "b\xfe\x80" PRINT_WIDE_A "\xbf"},
    {"cut-short characters", 10, 3,
     "\xe6\x97"
     "a\xf0\x9f\x98" PRINT_WIDE_B "\xc3"},
    {"overlong forms and surrogates", 12, 3, "\xc0\xaf\xe0\x80\xaf\xed\xa0\x80\xf4\x90\x80\x80z"},
    {"C1 controls in UTF-8 are not printed", 10, 2,
     "a\xc2\x85"
     "b\xc2\x9b"
     "c"},
    {"a cut-short character before a control", 10, 3, "ab\xe6\x97\r\nc\xe6\r" PRINT_WIDE_A},
    {"a cut-short character before an escape", 10, 3, "ab\xe6\x97\x1b[1mc" PRINT_WIDE_A},
    {"coloured text in several scripts", 12, 3,
     "\x1b[31m" PRINT_WIDE_A "\x1b[1;44m"
     "\xd0\x9f\xd1\x80"
     "\x1b[0m"
     "e" PRINT_ACUTE "\x1b[7m" PRINT_EMOJI},
    {"erased background under new text", 10, 2,
     "\x1b[42m\x1b[K\x1b[0m" PRINT_WIDE_A "a" PRINT_ACUTE},
    {"repeat of a wide character", 10, 2, PRINT_WIDE_A "\x1b[3b"},
    {"repeat of a marked letter", 10, 2, "e" PRINT_ACUTE "\x1b[2b"},
    {"no auto-wrap with wide characters", 5, 2,
     "\x1b[?7l" PRINT_WIDE_A PRINT_WIDE_B PRINT_WIDE_A PRINT_WIDE_B "xyz"},
    {"insert mode with wide characters", 8, 2, "abcdef\r\x1b[4h" PRINT_WIDE_A "x" PRINT_ACUTE},
    {"DEC graphics then UTF-8", 10, 2, "\x1b(0qqx\x1b(B" PRINT_WIDE_A "q"},
    {"scrolling wide and marked lines into the scrollback", 6, 2,
     PRINT_WIDE_A PRINT_WIDE_B PRINT_WIDE_A "e" PRINT_ACUTE "\r\n" PRINT_EMOJI "ab" PRINT_ACUTE
                                            "cd\r\n\x1b[41m" PRINT_WIDE_B "\x1b[0m"
                                            "z\r\n\r\n"},
    {"wrapped text of every kind", 9, 3,
     "Cafe" PRINT_ACUTE " re" PRINT_ACUTE "sume" PRINT_ACUTE
     " " PRINT_WIDE_A PRINT_WIDE_B PRINT_EMOJI " \xd0\x9f\xd1\x80\xd0\xb8 "
     "plain ascii words " PRINT_WIDE_A PRINT_WIDE_B PRINT_WIDE_A
     " Vie" PRINT_DOT_BELOW PRINT_CIRCUMFLEX "t\r\n"},
};

#undef PRINT_WIDE_A
#undef PRINT_WIDE_B
#undef PRINT_EMOJI
#undef PRINT_ACUTE
#undef PRINT_DOT_BELOW
#undef PRINT_CIRCUMFLEX

// The core is constructed with owner, so owner must stay declared before it: members are built in
// declaration order and destroyed in reverse. The tests write to core directly and leave owner
// unfed.
struct FedCore {
    Terminal owner;
    TerminalCore core;

    FedCore(const PrintCase& printCase, bool runs)
        : owner(printCase.columns, printCase.rows)
        , core(owner, printCase.columns, printCase.rows, 100)
    {
        // The way of printing is picked before the first byte arrives, so a core handles its whole
        // input in one way.
        core.setRunPrinting(runs);
    }
};

// Every line of both buffers, cell by cell with marks and wrapped flags, and the cursor.
void expectSameCells(const TerminalCore& actual, const TerminalCore& expected, const char* how)
{
    // One test calls this several times, and the trace tells which way of feeding the input
    // failed.
    SCOPED_TRACE(how);
    // A failed ASSERT returns from this helper but not from the test, so the caller still goes on
    // to its next comparison.
    ASSERT_EQ(actual.alternateScreen(), expected.alternateScreen());
    // Both buffers are compared whichever one is showing, so stray output in the hidden one is
    // noticed too.
    for (const auto& [mine, theirs] :
         {std::pair{&actual.mainBuffer(), &expected.mainBuffer()},
          std::pair{&actual.alternateBuffer(), &expected.alternateBuffer()}}) {
        // This has to stop the helper on a mismatch, because the loop below uses one buffer's
        // count to index both.
        ASSERT_EQ(mine->lineCount(), theirs->lineCount());
        for (int row = 0; row < mine->lineCount(); ++row) {
            const Line& line = mine->line(Row{row});
            const Line& want = theirs->line(Row{row});
            EXPECT_EQ(line.wrapped(), want.wrapped()) << "row " << row;
            // Going to the buffer's full width, not to the end of the text, also covers blank
            // cells, such as those the erased background case colours.
            for (int column = 0; column < mine->columns(); ++column) {
                EXPECT_EQ(line.cell(Column{column}), want.cell(Column{column}))
                    << "row " << row << " column " << column;
                // Marks are read through their own call, so a lost or misplaced accent is reported
                // apart from its base cell.
                EXPECT_EQ(line.combiningMarks(Column{column}), want.combiningMarks(Column{column}))
                    << "row " << row << " column " << column;
            }
        }
    }
    EXPECT_EQ(actual.cursorRow(), expected.cursorRow());
    EXPECT_EQ(actual.cursorColumn(), expected.cursorColumn());
}

class PrintPaths : public ::testing::TestWithParam<PrintCase> {};

// The slow core is filled once and serves as the reference for six comparisons: one whole write
// and piece sizes 1 to 5.
TEST_P(PrintPaths, RunsLeaveWhatOneCharacterAtATimeLeaves)
{
    const PrintCase& printCase = GetParam();
    const QByteArray input = QByteArray::fromStdString(printCase.input);
    FedCore slow(printCase, false);
    slow.core.write(input);

    FedCore whole(printCase, true);
    whole.core.write(input);
    expectSameCells(whole.core, slow.core, "written whole");

    // Cut into pieces of every size, so that every character and sequence is split somewhere.
    for (qsizetype piece = 1; piece <= 5; ++piece) {
        // A new core for each piece size starts with an empty screen and no unfinished character
        // from the round before.
        FedCore pieces(printCase, true);
        // The last piece may be short, and sliced() must not reach past the end. The first case
        // has 8 bytes: pieces of 3 start at 0, 3 and 6, the last has min(3, 2) = 2 bytes, and the
        // second ends two bytes into the wide character.
        for (qsizetype at = 0; at < input.size(); at += piece)
            pieces.core.write(QByteArrayView(input).sliced(at, std::min(piece, input.size() - at)));
        expectSameCells(pieces.core, slow.core, piece == 1 ? "one byte at a time" : "in pieces");
    }
}

TEST_P(PrintPaths, PackedLinesReadTheCellsTheyHadOnTheScreen)
{
    // The same output on a screen tall enough to keep it all, and on one that scrolls it into
    // the scrollback.
    const PrintCase& printCase = GetParam();
    const QByteArray input = QByteArray::fromStdString(printCase.input);
    // A case must fit in this many rows. If it filled more, its first lines would scroll off the
    // tall screen as well and there would be no on-screen cells to compare with.
    const int tallRows = 64;
    // Just the height changes. The width stays that of the case, so both screens wrap at the same
    // places.
    PrintCase tall = printCase;
    tall.rows = tallRows;
    // Both then go to their last row (which also finishes a cut-short character the same way).
    FedCore onScreen(tall, true);
    onScreen.core.write(input);
    onScreen.core.write("\x1b[999;1H");
    FedCore scrolled(printCase, true);
    scrolled.core.write(input);
    // Row 999 is clamped to the last row, where each line feed scrolls by one. With 64 of them the
    // few rows of the short screen all move into the scrollback.
    scrolled.core.write("\x1b[999;1H" + QByteArray(tallRows, '\n'));

    const Buffer& kept = onScreen.core.mainBuffer();
    const Buffer& packed = scrolled.core.mainBuffer();
    // Unused rows at the bottom of the tall screen are left out: the first case fills two rows, so
    // this falls from 64 to 2. An empty row flagged as wrapped still counts, as it belongs to the
    // line above it.
    int used = kept.lineCount();
    while (used > 0 && kept.line(Row{used - 1}).trimmedLength().value == 0 &&
           !kept.line(Row{used - 1}).wrapped())
        --used;
    // Nothing left either buffer, so line k of one is line k of the other.
    ASSERT_GE(packed.scrollbackLines(), used);
    // Had old lines been dropped, row k would mean different lines in the two buffers.
    ASSERT_EQ(packed.droppedLines(), 0);
    for (int row = 0; row < used; ++row) {
        const Line& want = kept.line(Row{row});
        const Line& line = packed.line(Row{row});
        EXPECT_EQ(line.wrapped(), want.wrapped()) << "row " << row;
        EXPECT_EQ(line.trimmedLength(), want.trimmedLength()) << "row " << row;
        for (int column = 0; column < kept.columns(); ++column) {
            EXPECT_EQ(line.cell(Column{column}), want.cell(Column{column}))
                << "row " << row << " column " << column;
            EXPECT_EQ(line.combiningMarks(Column{column}), want.combiningMarks(Column{column}))
                << "row " << row << " column " << column;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Inputs, PrintPaths, ::testing::ValuesIn(printCases),
                         [](const ::testing::TestParamInfo<PrintCase>& info) {
                             // GoogleTest allows letters, digits and underscores in a name, so
                             // "emoji at the margin" becomes "emoji_at_the_margin".
                             std::string name;
                             // The cast matters because isalnum is undefined for negative values,
                             // which a plain char may hold.
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

} // namespace
