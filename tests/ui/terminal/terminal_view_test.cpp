/*
 * Drives a real terminal view with synthetic mouse, wheel, key and input method events and checks
 * what comes out: selected text, drawn pixels, grid size, scroll position, sent input and number
 * of paints. Most tests write bytes to the fixture's terminal, act on the view and then read the
 * result from the view, the buffer or a grabbed picture. Output is painted in scheduled frames, so
 * pixels are read through image(), which waits for the pending frame. Cell positions come from the
 * view itself, so the tests do not depend on the font's measurements.
 */
#include "core/terminal/buffer.h"
#include "support/local_programs.h"
#include "support/qt_printers.h"
#include "terminal_view_fixture.h"
#include "ui/terminal/terminal_painter.h"
#include "ui/terminal/terminal_search.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

namespace mirun {
namespace {

using test::ViewFixture;
using ui::TerminalView;

// A cell colour value, not a QRgb: the low 24 bits are the green that ends up on the screen, and
// the bits above them belong to the cell colour format. It is not 0, which stands for no override.
constexpr quint32 green = (3u << 25) | 0x00FF00;
// Built with its defaults, like the palette the fixture's view is left with, so expected colours
// can be read from here.
const ui::TerminalPalette palette;

// Delivers the event at once and directly to the target. "button" is the one that changed and
// "held" the ones down afterwards, which is why the two differ for moves and releases.
void sendMouse(QWidget* target, QEvent::Type type, const QPoint& at, Qt::MouseButton button,
               Qt::MouseButtons held)
{
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

// Follows Qt's convention for the three steps: the press names the left button and holds it, the
// move names no button but still holds it, and the release names it and holds nothing. With the
// wrong held buttons the move would not count as a drag.
void drag(ViewFixture& f, const QPoint& from, const QPoint& to)
{
    QWidget* viewport = f.view.viewport();
    sendMouse(viewport, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    sendMouse(viewport, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// Compares channel by channel and ignores alpha. The small tolerance covers rounding when the
// painter blends a translucent colour, which can differ by a step or so from over().
bool near(QRgb actual, QRgb expected, int tolerance = 3)
{
    return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
           std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
           std::abs(qBlue(actual) - qBlue(expected)) <= tolerance;
}

// Source-over blending on an opaque background, giving the colour a translucent highlight should
// produce. Adding 127 before dividing rounds to the nearest value: 239 at alpha 170 over 0 gives
// (40630 + 127) / 255 = 159.
QRgb over(QRgb argb, QRgb under)
{
    const int a = qAlpha(argb);
    const auto mix = [a](int top, int bottom) {
        return (top * a + bottom * (255 - a) + 127) / 255;
    };
    return qRgb(mix(qRed(argb), qRed(under)), mix(qGreen(argb), qGreen(under)),
                mix(qBlue(argb), qBlue(under)));
}

// Counts the paint events of the widget it is installed on. For a terminal view that has to be the
// viewport, where the cells are drawn.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the event through, so counting does not stop the widget from
        // painting.
        return false;
    }
};

// --- Selection -------------------------------------------------------------------------------

TEST(TerminalView, DragSelectsAcrossWrappedLinesAsOneLine)
{
    ViewFixture f(10, 4);
    f.terminal.write("abcdefghijklm\r\nnext");

    // Ten columns hold "abcdefghij", and "klm" wraps to row 1. The break comes from wrapping and
    // not from the program's output, so the copied text must not contain a newline there.
    drag(f, f.cellEdge(Row{0}, Column{2}), f.cellEdge(Row{1}, Column{3}));

    EXPECT_EQ(f.view.selectedText(), QStringLiteral("cdefghijklm"));
}

TEST(TerminalView, DragFromInsideWideCharactersTakesThemWhole)
{
    ViewFixture f(20, 4);
    // The literal is split because a hex escape takes every hex digit that follows: without the
    // split, "cd" would be read as part of the last byte's escape.
    f.terminal.write("ab\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e"
                     "cd"); // ab日本語cd

    // Column 3 is the right half of 日, column 7 the right half of 語.
    drag(f, f.cellEdge(Row{0}, Column{3}), f.cellEdge(Row{0}, Column{7}));

    // The characters cover columns 2-3, 4-5 and 6-7. The start inside the first moves back to
    // column 2 and the end inside the last moves on to column 8, so no half character is selected.
    EXPECT_EQ(f.view.selectedText(), QStringLiteral("日本語"));
}

TEST(TerminalView, DragBackwardsOverSeveralLinesKeepsLineBreaks)
{
    ViewFixture f(20, 4);
    f.terminal.write("one two\r\nthree four\r\nfive");

    // The drag starts below and ends above, so the view has to put the two ends in order. These
    // lines ended with real line breaks, which the text keeps.
    drag(f, f.cellEdge(Row{2}, Column{2}), f.cellEdge(Row{0}, Column{4}));

    EXPECT_EQ(f.view.selectedText(), QStringLiteral("two\nthree four\nfi"));
}

TEST(TerminalView, ClickWithoutDragLeavesNothingSelected)
{
    ViewFixture f(20, 4);
    f.terminal.write("text");
    // Something must be selected beforehand, otherwise the test would pass even if a click never
    // cleared the selection.
    f.view.selectAll();

    drag(f, f.cellEdge(Row{0}, Column{1}), f.cellEdge(Row{0}, Column{1}));

    EXPECT_FALSE(f.view.hasSelection());
    // Copying without a selection reports false, so the caller can tell that nothing was copied.
    EXPECT_FALSE(f.view.copySelection());
}

TEST(TerminalView, DoubleClickSelectsTheWordUnderThePointer)
{
    ViewFixture f(30, 4);
    f.terminal.write("cat /etc/hosts | wc");

    // Column 8 is the second slash of the path, which begins at column 4. Slashes therefore count
    // as part of a word, and the selection ends at the space before the pipe.
    sendMouse(f.view.viewport(), QEvent::MouseButtonDblClick, f.cellCentre(Row{0}, Column{8}),
              Qt::LeftButton, Qt::LeftButton);

    EXPECT_EQ(f.view.selectedText(), QStringLiteral("/etc/hosts"));
}

TEST(TerminalView, SelectAllTakesScrollbackAndScreenAndIsDrawn)
{
    ViewFixture f(20, 3);
    f.terminal.write("first\r\nsecond\r\nthird\r\nfourth\r\nfifth");
    // Five lines on three rows leave the first two in the scrollback. Row numbers count from the
    // oldest line kept, so row 4 is the bottom line of the screen.
    const QRgb before = f.backgroundOf(f.image(), Row{4}, Column{1});

    f.view.selectAll();
    const QRgb after = f.backgroundOf(f.image(), Row{4}, Column{1});

    EXPECT_EQ(f.view.selectedText(), QStringLiteral("first\nsecond\nthird\nfourth\nfifth"));
    EXPECT_TRUE(near(before, palette.background()));
    // The selection colour is laid over the background, so the expected pixel is the blend of
    // both.
    EXPECT_TRUE(near(after, over(palette.selection(), palette.background())));
}

TEST(TerminalView, CtrlShiftCCopiesTheSelectionAndSendsNothing)
{
    ViewFixture f(20, 3);
    f.terminal.write("copy me");
    int sent = 0;
    // Both callbacks count into one number, so neither a key nor a text can slip out unnoticed.
    f.view.setKeyInput([&](TerminalKey, KeyModifiers) { ++sent; });
    f.view.setTextInput([&](const QString&) { ++sent; });
    drag(f, f.cellEdge(Row{0}, Column{0}), f.cellEdge(Row{0}, Column{4}));
    // Cleared after the drag, so the text found below can only have been put there by the key
    // press.
    QGuiApplication::clipboard()->clear();

    QTest::keyClick(&f.view, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("copy"));
    EXPECT_EQ(sent, 0);
}

// --- Search highlights ------------------------------------------------------------------------

TEST(TerminalView, SearchFindsWordsNextToWideCharactersAtTheirCells)
{
    Terminal terminal(30, 3);
    // 日本 word 日本word: the wide characters take two cells each.
    terminal.write("\xe6\x97\xa5\xe6\x9c\xac word \xe6\x97\xa5\xe6\x9c\xacWord\r\nno match");

    const auto matches = ui::findInBuffer(terminal.buffer(), QStringLiteral("WORD"));

    // Columns count cells, not characters: the first two wide characters fill 0-3 and a space
    // follows, so the word begins at 5. The end column is the one after the last cell. The query
    // is in capitals to show that case is ignored.
    const QList<ui::SearchMatch> expected = {{Row{0}, Column{5}, Column{9}},
                                             {Row{0}, Column{14}, Column{18}}};
    EXPECT_EQ(matches, expected);
}

TEST(TerminalView, SearchCountsCharactersOutsideTheBasicPlaneAsTwo)
{
    Terminal terminal(30, 3);
    terminal.write("\xf0\x9f\x98\x80 ok \xf0\x9f\x98\x80ok"); // 😀 ok 😀ok

    const auto matches = ui::findInBuffer(terminal.buffer(), QStringLiteral("ok"));

    ASSERT_EQ(matches.size(), 2);
    // The emoji takes cells 0 and 1 and the space cell 2, so "ok" covers 3 and 4. The second emoji
    // fills 6 and 7, which puts the next match at 8. An offset into the text must be turned into
    // cells correctly for both.
    EXPECT_EQ(matches[0].startColumn, Column{3});
    EXPECT_EQ(matches[0].endColumn, Column{5});
    EXPECT_EQ(matches[1].startColumn, Column{8});
    EXPECT_EQ(matches[1].endColumn, Column{10});
}

TEST(TerminalView, SearchMatchesDoNotOverlapAndEmptyQueryFindsNothing)
{
    Terminal terminal(30, 3);
    terminal.write("aaaa");

    // The search goes on after the end of a match, giving columns 0-1 and 2-3. Allowing overlaps
    // would find three.
    EXPECT_EQ(ui::findInBuffer(terminal.buffer(), QStringLiteral("aa")).size(), 2);
    EXPECT_TRUE(ui::findInBuffer(terminal.buffer(), QString()).isEmpty());
}

TEST(TerminalView, HighlightCoversExactlyTheMatchedCells)
{
    ViewFixture f(30, 3);
    f.terminal.write("\xe6\x97\xa5\xe6\x9c\xac word end");
    const auto matches = ui::findInBuffer(f.terminal.buffer(), QStringLiteral("word"));
    ASSERT_EQ(matches.size(), 1);
    // Alpha comes first, so this is translucent and has to be blended with over() before it is
    // compared with a pixel.
    constexpr quint32 highlight = 0xAAEFBC53;

    f.controller.addHighlight(matches[0].row, matches[0].startColumn, matches[0].endColumn,
                              highlight);
    const QImage image = f.image();

    const QRgb marked = over(highlight, palette.background());
    // Also looks at the cells on both sides of the word, so a highlight that is one cell too wide,
    // or placed by character instead of by cell, fails.
    for (int column = 0; column < 12; ++column) {
        const bool inside = column >= 5 && column < 9;
        EXPECT_TRUE(near(f.backgroundOf(image, Row{0}, Column{column}),
                         inside ? marked : palette.background()))
            << "column " << column;
    }
}

// --- Foreground hook --------------------------------------------------------------------------

TEST(TerminalView, ForegroundOverrideAppliesOnlyToPlainCells)
{
    // In the expected values 0 is the default foreground. The cell's own colour has to come back
    // unchanged wherever the override does not apply.
    struct Case {
        const char* name;
        Cell cell;
        quint32 override;
        quint32 expected;
    };
    const auto withAttribute = [](CellAttribute attribute) {
        Cell cell;
        cell.attributes = CellAttributes(attribute);
        return cell;
    };
    Cell coloured;
    coloured.foreground = CellColor::named(1);
    Cell onBackground;
    onBackground.background = CellColor::indexed(17);
    // Only a cell with default colours and no attribute takes the override. Each attribute has a
    // case of its own, so leaving one out of the painter's check shows up by name.
    const std::vector<Case> cases = {
        {"plain cell", Cell{}, green, green},
        {"no override", Cell{}, 0, 0},
        {"own foreground", coloured, green, CellColor::named(1).value()},
        {"own background", onBackground, green, 0},
        {"bold", withAttribute(CellAttribute::bold), green, 0},
        {"faint", withAttribute(CellAttribute::faint), green, 0},
        {"italic", withAttribute(CellAttribute::italic), green, 0},
        {"underline", withAttribute(CellAttribute::underline), green, 0},
        {"blink", withAttribute(CellAttribute::blink), green, 0},
        {"inverse", withAttribute(CellAttribute::inverse), green, 0},
        {"invisible", withAttribute(CellAttribute::invisible), green, 0},
        {"strikethrough", withAttribute(CellAttribute::strikethrough), green, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::TerminalPainter::foregroundFor(c.cell, c.override).value(), c.expected)
            << c.name;
}

TEST(TerminalView, HookIsAskedOncePerPaintForTheVisibleRows)
{
    ViewFixture f(20, 5);
    for (int i = 0; i < 12; ++i)
        f.terminal.write("line " + QByteArray::number(i) + "\r\n");
    std::vector<std::pair<Row, Row>> calls;
    f.view.setForegroundSource([&](Row first, Row last) {
        calls.emplace_back(first, last);
        return ui::RowColors();
    });
    // Installed before the first picture is taken, so that paints and calls of the hook are
    // counted over the same time.
    PaintCounter counter;
    f.view.viewport()->installEventFilter(&counter);

    f.image();
    const auto atBottom = calls.back();
    // The offset is in pixels, so three rows up is three line heights.
    f.view.setScrollOffset(f.view.scrollOffset() - 3 * f.view.lineHeight());
    f.image();
    const auto scrolledUp = calls.back();

    // Twelve lines, each ended by a break, put the cursor on row 12, so the five-row screen starts
    // at row 8. The hook sees rows 8 to 12 at first and 5 to 9 after scrolling; the last row is
    // included.
    const int top = f.terminal.buffer().screenTop().value;
    // How often the view paints is not fixed, so the number of calls is compared with the paints
    // counted and not with a constant.
    EXPECT_EQ(int(calls.size()), counter.paints);
    EXPECT_EQ(atBottom.first, Row{top});
    EXPECT_EQ(atBottom.second, Row{top + 4});
    EXPECT_EQ(scrolledUp.first, Row{top - 3});
    EXPECT_EQ(scrolledUp.second, Row{top + 1});
}

TEST(TerminalView, HookColoursWinOnlyOverCellsWithDefaultColoursAndNoAttributes)
{
    ViewFixture f(20, 3);
    // Full blocks, so each cell's middle shows its foreground: red, plain, bold, on blue, plain,
    // plain.
    f.terminal.write("\x1b[31m\xe2\x96\x88\x1b[0m\xe2\x96\x88\x1b[1m\xe2\x96\x88\x1b[0m"
                     "\x1b[44m\xe2\x96\x88\x1b[0m\xe2\x96\x88\xe2\x96\x88");
    // The hook's result is keyed by the buffer's row number and not by the position on the screen.
    const int row = f.terminal.buffer().screenTop().value;
    f.view.setForegroundSource([&](Row, Row) {
        // Columns 0 to 4 get green except column 4 (0: keep); column 5 is past the array.
        return ui::RowColors{{row, {green, green, green, green, 0}}};
    });

    const QImage image = f.image();

    const auto middle = [&](int column) {
        return image.pixel(f.cellCentre(Row{row}, Column{column})) | 0xFF000000u;
    };
    // Column 0 keeps its own red. Only column 1 turns green; bold, a background colour, an entry
    // of 0 and a column beyond the array each leave the default foreground.
    EXPECT_TRUE(near(middle(0), palette.indexed(1)));
    EXPECT_TRUE(near(middle(1), qRgb(0, 255, 0)));
    EXPECT_TRUE(near(middle(2), palette.foreground()));
    EXPECT_TRUE(near(middle(3), palette.foreground()));
    EXPECT_TRUE(near(middle(4), palette.foreground()));
    EXPECT_TRUE(near(middle(5), palette.foreground()));
}

TEST(TerminalView, WithoutHookTheBufferIsDrawnUnchanged)
{
    ViewFixture f(20, 3);
    f.terminal.write("\xe2\x96\x88\x1b[32m\xe2\x96\x88");
    const int row = f.terminal.buffer().screenTop().value;

    const QImage image = f.image();

    EXPECT_TRUE(near(image.pixel(f.cellCentre(Row{row}, Column{0})), palette.foreground()));
    // With no hook set, the colour chosen by the program's escape sequence is drawn as it is.
    EXPECT_TRUE(near(image.pixel(f.cellCentre(Row{row}, Column{1})), palette.indexed(2)));
}

// --- Size ---------------------------------------------------------------------------------------

TEST(TerminalView, ResizesTheTerminalToTheCellsInsideThePadding)
{
    struct Case {
        QMargins padding;
        int columns;
        int rows;
        int extraWidth; // pixels beyond the exact fit
        int extraHeight;
        int expectedColumns;
        int expectedRows;
    };
    const QMargins standard = TerminalView::defaultPadding;
    // One pixel too few in each direction costs a whole column and a whole row (79 x 23), while a
    // few spare pixels, less than a cell, add nothing. The other paddings show that the grid comes
    // from what is left inside them.
    const std::vector<Case> cases = {
        {standard, 80, 24, 0, 0, 80, 24},
        {standard, 80, 24, -1, -1, 79, 23},
        {standard, 120, 40, 3, 5, 120, 40},
        {QMargins(0, 0, 0, 0), 100, 30, 0, 0, 100, 30},
        {QMargins(50, 10, 50, 10), 10, 5, 0, 0, 10, 5},
    };
    for (const Case& c : cases) {
        Terminal terminal;
        TerminalController controller(terminal);
        TerminalView view;
        // The padding is set before the size is worked out, since viewSizeFor() reads it from the
        // view. ViewFixture sizes its view in the constructor, so it cannot be used here.
        view.setPadding(c.padding);
        view.setTerminal(&terminal, &controller);

        test::showAt(view, test::viewSizeFor(view, c.columns, c.rows) +
                               QSize(c.extraWidth, c.extraHeight));

        EXPECT_EQ(terminal.columns(), c.expectedColumns) << c.columns << "x" << c.rows;
        EXPECT_EQ(terminal.rows(), c.expectedRows) << c.columns << "x" << c.rows;
    }
}

TEST(TerminalView, StandardPaddingTakes34PixelsAcrossAnd32Down)
{
    Terminal terminal;
    TerminalController controller(terminal);
    TerminalView view;
    view.setTerminal(&terminal, &controller);
    const QSize exact = test::viewSizeFor(view, 50, 20);

    test::showAt(view, exact);

    // The 32 is written out on purpose. viewSizeFor() asks the view for its padding, so comparing
    // only with that would not notice a changed default.
    EXPECT_EQ(exact.height(), 32 + 20 * view.lineHeight());
    EXPECT_EQ(terminal.columns(), 50);
    EXPECT_EQ(terminal.rows(), 20);
}

TEST(TerminalView, ASliverOfAWindowStillGivesTheMinimumGrid)
{
    ViewFixture f(80, 24);
    std::vector<std::pair<int, int>> reported;
    // Set after the fixture has reached 80x24, so only later changes are recorded.
    f.terminal.setResizeHook(
        [&](int columns, int rows, int, int) { reported.emplace_back(columns, rows); });

    // The standard padding alone takes 32 pixels of height, more than the 30 given here, so no
    // room is left for a row and the grid has to be held at its minimum.
    f.view.resize(40, 30);

    EXPECT_EQ(f.view.gridSizeFor(QSize(1, 1)),
              QSize(TerminalView::minimumColumns, TerminalView::minimumRows));
    EXPECT_EQ(f.terminal.columns(), TerminalView::minimumColumns);
    EXPECT_EQ(f.terminal.rows(), TerminalView::minimumRows);
    ASSERT_FALSE(reported.empty());
    // The program in the terminal learns its size from this hook, so the last report must agree
    // with the grid the terminal really has.
    EXPECT_EQ(reported.back(),
              std::make_pair(TerminalView::minimumColumns, TerminalView::minimumRows));
    // The size hint must leave room for the smallest grid plus the padding, so that a layout that
    // respects it never cuts cells off.
    const QSize least = f.view.minimumSizeHint();
    EXPECT_EQ(f.view.gridSizeFor(least),
              QSize(TerminalView::minimumColumns, TerminalView::minimumRows));
    EXPECT_GE(least.width(), test::viewSizeFor(f.view, TerminalView::minimumColumns, 1).width());
    EXPECT_GE(least.height(), test::viewSizeFor(f.view, 1, TerminalView::minimumRows).height());
}

TEST(TerminalView, LargerFontGivesFewerCellsAndReportsPixelSize)
{
    ViewFixture f(80, 24);
    std::vector<std::pair<int, int>> reported;
    f.terminal.setResizeHook(
        [&](int columns, int rows, int, int) { reported.emplace_back(columns, rows); });

    f.view.setFontSize(28);

    // 28 * 1.34 = 37.52, rounded to 38 whole pixels, so rows start on pixel borders.
    EXPECT_EQ(f.view.lineHeight(), qRound(28 * 1.34));
    EXPECT_LT(f.terminal.columns(), 80);
    EXPECT_LT(f.terminal.rows(), 24);
    // The widget keeps its size, so the new font alone must make the view work out the grid again
    // and pass it to the terminal.
    EXPECT_EQ(f.terminal.columns(), f.view.gridSizeFor(f.view.viewport()->size()).width());
    ASSERT_FALSE(reported.empty());
    EXPECT_EQ(reported.back(), std::make_pair(f.terminal.columns(), f.terminal.rows()));
}

// --- Scrolling ----------------------------------------------------------------------------------

TEST(TerminalView, FollowsOutputAtTheBottomAndKeepsItsPlaceWhenScrolledUp)
{
    ViewFixture f(20, 5);
    // A small limit, so that the second batch of output pushes old lines out while the view is
    // scrolled up.
    f.terminal.setScrollbackLimit(50);
    for (int i = 0; i < 30; ++i)
        f.terminal.write("line " + QByteArray::number(i) + "\r\n");
    f.view.scrollToBottom();
    EXPECT_TRUE(f.view.atBottom());

    // An angle of 120 is one notch of a usual wheel, turned away from the user. The empty pixel
    // delta makes the view go by the angle.
    QWheelEvent wheel(QPointF(30, 30), f.view.mapToGlobal(QPointF(30, 30)), QPoint(),
                      QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(f.view.viewport(), &wheel);
    // Two pixels below the top padding, which is inside the first visible line.
    const QPoint top(30, f.view.padding().top() + 2);
    const Row shownRow = f.view.boundaryAt(top).first;
    const QString shown = f.terminal.buffer().text(shownRow, Column{0}, shownRow, Column{20});
    // More output than the scrollback holds, so old lines are dropped under the view.
    for (int i = 30; i < 60; ++i)
        f.terminal.write("line " + QByteArray::number(i) + "\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.view.framePending(); }));
    // Dropping old lines changes the row numbers, so the row is asked for again and the text
    // compared. The same number would now name another line.
    const Row nowRow = f.view.boundaryAt(top).first;

    EXPECT_FALSE(f.view.atBottom());
    EXPECT_EQ(shown, QStringLiteral("line 23"));
    EXPECT_EQ(f.terminal.buffer().text(nowRow, Column{0}, nowRow, Column{20}), shown);

    f.view.scrollToBottom();
    f.terminal.write("after\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.view.framePending(); }));
    // Returning to the bottom switches following back on, so new output keeps the view there.
    EXPECT_TRUE(f.view.atBottom());
}

// --- Input -------------------------------------------------------------------------------------

struct Typed {
    std::vector<std::pair<TerminalKey, KeyModifiers>> keys;
    QStringList texts;
};

// The callbacks hold a reference to "typed", so it must exist for as long as the view receives
// input. Setting both means nothing typed goes to the terminal directly.
void record(TerminalView& view, Typed& typed)
{
    view.setKeyInput([&](TerminalKey key, KeyModifiers m) { typed.keys.emplace_back(key, m); });
    view.setTextInput([&](const QString& text) { typed.texts.append(text); });
}

TEST(TerminalView, KeysAndTextReachTheCallbacks)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        // Empty when the key is expected as text. The two ways exclude each other: the loop checks
        // that the other list stays empty.
        std::optional<TerminalKey> expectedKey;
        KeyModifiers expectedModifiers;
        QString expectedText;
    };
    // Modifiers are listed as shift, alt, ctrl. Keys with a TerminalKey keep their modifiers,
    // while others become text: Alt+. is sent as escape and a dot, and Ctrl+[ as a bare escape.
    // Backtab arrives as tab with shift, so the terminal needs to know only one tab key.
    const std::vector<Case> cases = {
        {Qt::Key_A, Qt::NoModifier, "a", std::nullopt, {}, "a"},
        {Qt::Key_A, Qt::ShiftModifier, "A", std::nullopt, {}, "A"},
        {Qt::Key_Eacute,
         Qt::NoModifier,
         QStringLiteral("é"),
         std::nullopt,
         {},
         QStringLiteral("é")},
        {Qt::Key_C, Qt::ControlModifier, "\x03", TerminalKey::keyC, {false, false, true}, {}},
        {Qt::Key_X, Qt::AltModifier, "x", TerminalKey::keyX, {false, true, false}, {}},
        {Qt::Key_Period, Qt::AltModifier, ".", std::nullopt, {}, "\x1b."},
        {Qt::Key_BracketLeft, Qt::ControlModifier, "", std::nullopt, {}, "\x1b"},
        {Qt::Key_Up, Qt::NoModifier, "", TerminalKey::up, {}, {}},
        {Qt::Key_Left, Qt::ShiftModifier, "", TerminalKey::left, {true, false, false}, {}},
        {Qt::Key_Return, Qt::NoModifier, "\r", TerminalKey::enter, {}, {}},
        {Qt::Key_Tab, Qt::NoModifier, "\t", TerminalKey::tab, {}, {}},
        {Qt::Key_Backtab, Qt::ShiftModifier, "", TerminalKey::tab, {true, false, false}, {}},
        {Qt::Key_F5, Qt::NoModifier, "", TerminalKey::f5, {}, {}},
        {Qt::Key_Space, Qt::ControlModifier, " ", TerminalKey::space, {false, false, true}, {}},
    };
    for (const Case& c : cases) {
        ViewFixture f(20, 3);
        Typed typed;
        record(f.view, typed);

        // A click is a press and a release, so expecting exactly one entry also shows that the
        // release sends nothing.
        QTest::sendKeyEvent(QTest::Click, &f.view, c.key, c.text, c.modifiers);

        if (c.expectedKey) {
            ASSERT_EQ(typed.keys.size(), 1u) << c.key;
            EXPECT_EQ(typed.keys[0].first, *c.expectedKey) << c.key;
            EXPECT_EQ(typed.keys[0].second.shift, c.expectedModifiers.shift) << c.key;
            EXPECT_EQ(typed.keys[0].second.alt, c.expectedModifiers.alt) << c.key;
            EXPECT_EQ(typed.keys[0].second.ctrl, c.expectedModifiers.ctrl) << c.key;
            EXPECT_TRUE(typed.texts.isEmpty()) << c.key;
        } else {
            EXPECT_TRUE(typed.keys.empty()) << c.key;
            EXPECT_EQ(typed.texts, QStringList{c.expectedText}) << c.key;
        }
    }
}

TEST(TerminalView, TypedWordArrivesLetterByLetter)
{
    ViewFixture f(20, 3);
    Typed typed;
    record(f.view, typed);

    QTest::keyClicks(&f.view, "ls -l");

    EXPECT_EQ(typed.texts.join(QString()), QStringLiteral("ls -l"));
}

TEST(TerminalView, CompositionShowsPreeditAndSendsOnlyTheCommittedText)
{
    ViewFixture f(20, 3);
    Typed typed;
    record(f.view, typed);

    QInputMethodEvent composing(QStringLiteral("かめい"), {});
    QCoreApplication::sendEvent(&f.view, &composing);
    // A copy taken before the commit, so that text sent too early is not hidden by what follows.
    const QStringList whileComposing = typed.texts;
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("仮名"));
    QCoreApplication::sendEvent(&f.view, &committed);

    EXPECT_TRUE(whileComposing.isEmpty());
    EXPECT_EQ(typed.texts, QStringList{QStringLiteral("仮名")});
    // Called through QWidget, where the method is public. Qt offers composition only to widgets
    // that answer true here.
    EXPECT_TRUE(static_cast<QWidget&>(f.view).inputMethodQuery(Qt::ImEnabled).toBool());
}

TEST(TerminalView, KeyHandlerSeesKeysFirstAndCanKeepThem)
{
    ViewFixture f(20, 3);
    Typed typed;
    record(f.view, typed);
    QList<int> seen;
    // Returning true keeps the key from the terminal, and false lets it go on as usual. Here only
    // Ctrl+Tab is kept.
    f.view.setKeyHandler([&](QKeyEvent* event) {
        // QTest also sends the press of the Control key itself when a modifier is given, and that
        // is left out of the list.
        if (event->key() != Qt::Key_Control)
            seen.append(event->key());
        return event->key() == Qt::Key_Tab && (event->modifiers() & Qt::ControlModifier);
    });

    QTest::keyClick(&f.view, Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(&f.view, Qt::Key_B);

    EXPECT_EQ(seen, (QList<int>{Qt::Key_Tab, Qt::Key_B}));
    EXPECT_TRUE(typed.keys.empty());
    EXPECT_EQ(typed.texts, QStringList{QStringLiteral("b")});
}

TEST(TerminalView, ReadOnlyViewSendsNoInput)
{
    ViewFixture f(20, 3);
    Typed typed;
    record(f.view, typed);
    f.view.setReadOnly(true);

    QTest::keyClicks(&f.view, "x");
    QTest::keyClick(&f.view, Qt::Key_Up);
    // Committed text comes as its own kind of event and not through the key handling, so read-only
    // has to be checked there too.
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("y"));
    QCoreApplication::sendEvent(&f.view, &committed);

    EXPECT_TRUE(typed.keys.empty());
    EXPECT_TRUE(typed.texts.isEmpty());
}

TEST(TerminalView, WithoutCallbacksInputGoesToTheTerminal)
{
    ViewFixture f(20, 3);
    QByteArray sent;
    f.terminal.setOutputHook([&](const QByteArray& data) { sent += data; });

    QTest::keyClicks(&f.view, "hi");
    QTest::keyClick(&f.view, Qt::Key_C, Qt::ControlModifier);

    // With no callbacks the terminal turns input into bytes itself: letters go out as they are and
    // Ctrl+C becomes the single byte 3.
    EXPECT_EQ(sent, QByteArray("hi\x03"));
}

// --- Frame pacing -------------------------------------------------------------------------------

TEST(TerminalView, AFloodOfWritesBetweenTwoFramesPaintsOnce)
{
    // The flood below stands for arriving output by delivering posted events between writes.
    MIRUN_SKIP_ON_WINDOWS("Qt there delivers zero-interval timers as posted events, so the "
                          "stand-in for arriving output also runs a frame that is already due");
    ViewFixture f(80, 24);
    PaintCounter counter;
    f.view.viewport()->installEventFilter(&counter);
    // The first showing causes paints of its own. The window must be exposed, the pending frame
    // done and the remaining events handled before the counter is reset, or those paints would be
    // counted with the flood.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.view));
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.view.framePending(); }));
    QCoreApplication::processEvents();
    counter.paints = 0;
    constexpr int writes = 3000;

    // Output keeps arriving (posted events are delivered between writes) faster than frames
    // come: every write after the first finds its frame already scheduled.
    bool scheduledEachTime = true;
    for (int i = 0; i < writes; ++i) {
        f.terminal.write("\x1b[3" + QByteArray::number(i % 8) + "mflood line " +
                         QByteArray::number(i) + "\x1b[0m\r\n");
        // Read straight after the write and before any events run, so it shows whether this write
        // found or scheduled a frame.
        scheduledEachTime = scheduledEachTime && f.view.framePending();
        // Delivers posted events only and does not run the event loop, so the frame's timer cannot
        // fire between two writes.
        QCoreApplication::sendPostedEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&f] { return !f.view.framePending(); }));
    // The paint event may come after the frame is no longer pending, so it is waited for
    // separately.
    ASSERT_TRUE(QTest::qWaitFor([&counter] { return counter.paints > 0; }));
    // Gives a second, unwanted paint the chance to arrive before the count is compared with 1.
    QCoreApplication::processEvents();

    EXPECT_TRUE(scheduledEachTime);
    EXPECT_EQ(counter.paints, 1);
}

} // namespace
} // namespace mirun
