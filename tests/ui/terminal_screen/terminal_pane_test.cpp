/*
 * Runs a terminal pane against tabs that have failed to connect, so what it does locally is tested
 * without a shell. The tests write text straight into the tab's terminal, act through keys, tools
 * or touch, and read the result from the tab, its controller, the book or the painted view. What
 * must outlast a pane, such as scroll position and font size, is checked on the tab, in some tests
 * by deleting the pane and adding another. Frames, focus and dialogs arrive through the event
 * loop, so the tests settle before looking at them. A paste review stays pending until it is
 * answered, and is awaited before the fixture goes.
 */
#include "support/qt_printers.h"
#include "terminal_pane_fixture.h"
#include "ui/terminal_colors/mirun_terminal_theme.h"
#include "ui/terminal_screen/chrome_button.h"
#include "ui/terminal_screen/paste_review.h"
#include "ui/terminal_screen/terminal_search_row.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointingDevice>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun {
namespace {

using test::PaneFixture;
using ui::TerminalPane;
using ui::TerminalTool;

// --- Tools while offline ----------------------------------------------------------------------

TEST(TerminalPane, OfflineOnlySelectAllCopyAndFindAreEnabledAndTheViewIsReadOnly)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    TerminalPane* pane = f.addPane(tab);

    ASSERT_EQ(tab->status(), SessionStatus::offline);
    // Selecting, copying and searching need just the text already held, so they stay on. The other
    // four are off without a connection.
    const std::vector<std::pair<TerminalTool, bool>> expected = {
        {TerminalTool::selectAll, true}, {TerminalTool::copy, true},
        {TerminalTool::paste, false},    {TerminalTool::clear, false},
        {TerminalTool::previous, false}, {TerminalTool::interrupt, false},
        {TerminalTool::find, true},
    };
    for (const auto& [tool, enabled] : expected) {
        ui::ChromeButton* button = pane->toolsBar()->button(tool);
        ASSERT_NE(button, nullptr) << ui::toolInfo(tool).label.toStdString();
        EXPECT_EQ(button->isEnabled(), enabled) << ui::toolInfo(tool).label.toStdString();
        EXPECT_EQ(button->toolTip(), ui::toolInfo(tool).tooltip);
    }
    // This tool has no button on the bar, and the lookup answers null instead of failing.
    EXPECT_EQ(pane->toolsBar()->button(TerminalTool::keyboard), nullptr);
    EXPECT_TRUE(pane->view()->isReadOnly());
}

TEST(TerminalPane, OfflineToolsWorkWhileConnectionToolsDoNothing)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    // The text belongs to the tab's terminal, so it can be written before there is a pane to show
    // it.
    tab->terminal().write("first line\r\nsecond line");
    TerminalPane* pane = f.addPane(tab);

    // These two are called directly, past their disabled buttons, so the pane itself has to ignore
    // them; the text checked below must survive.
    pane->useTool(TerminalTool::clear);
    pane->useTool(TerminalTool::interrupt);
    pane->useTool(TerminalTool::find);
    EXPECT_TRUE(pane->isSearchOpen());
    pane->useTool(TerminalTool::selectAll);

    EXPECT_TRUE(mirun::testing::sessionText(*tab).contains(QStringLiteral("second line")));
    // The terminal's CR LF comes back as a plain line feed between rows. Trimming drops blank
    // space around the text, which is not what this checks.
    EXPECT_EQ(tab->controller().selectedText().trimmed(),
              QStringLiteral("first line\nsecond line"));
    EXPECT_TRUE(pane->toolsBar()->button(TerminalTool::find)->selected());
}

TEST(TerminalPane, ToolsDoNothingOnAnInactivePane)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    tab->terminal().write("text");
    TerminalPane* pane = f.addPane(tab, 14, false);

    pane->useTool(TerminalTool::selectAll);
    pane->useTool(TerminalTool::find);

    // Both tools are ones that work offline, so the inactive pane is the sole reason nothing
    // happens here.
    EXPECT_FALSE(tab->controller().hasSelection());
    EXPECT_FALSE(pane->isSearchOpen());
}

TEST(TerminalPane, ToolsBarShowsLabelsOnlyWhenTheyFitAndScrollsWhenIconsDoNot)
{
    struct Case {
        const char* name;
        int width;
        bool compact;
        bool scrolls;
    };
    // Asked of the bar, not fixed, because the room labels need depends on the font. If it were
    // 700, the cases would be 740 with labels and 699 without.
    const int needed = ui::TerminalToolsBar::neededWidth();
    const std::vector<Case> cases = {
        {"wide", needed + 40, false, false},
        {"one pixel short of the labels' need", needed - 1, true, false},
        {"too narrow even for icons", 200, true, true},
    };
    for (const Case& c : cases) {
        auto window = testing::shownWindow(QSize(c.width, 100));
        auto* bar = new ui::TerminalToolsBar(window.get());
        bar->setGeometry(0, 0, c.width, ui::TerminalToolsBar::barHeight);
        bar->show();
        testing::settle();
        auto* scroll = bar->findChild<QScrollArea*>();

        EXPECT_EQ(bar->isCompact(), c.compact) << c.name;
        EXPECT_EQ(bar->button(TerminalTool::copy)->compact(), c.compact) << c.name;
        // A scroll range above zero means the buttons are wider than the visible part of the bar.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum() > 0, c.scrolls) << c.name;
        // The height is the same in all three cases, so neither dropping the labels nor scrolling
        // changes the room left for the terminal.
        EXPECT_EQ(bar->height(), 55) << c.name;
    }
}

// --- Focus ------------------------------------------------------------------------------------

TEST(TerminalPane, APaneThatBecomesActiveTakesTheFocusAfterTheNextFrame)
{
    PaneFixture f;
    SessionTab* first = f.addOfflineTab(QStringLiteral("one.example"));
    SessionTab* second = f.addOfflineTab(QStringLiteral("two.example"));
    TerminalPane* firstPane = f.addPane(first, 14, true);
    TerminalPane* secondPane = f.addPane(second, 14, false);
    // Read before the switch, which takes this focus away again.
    const bool firstFocused = firstPane->view()->hasFocus();

    firstPane->setActive(false);
    secondPane->setActive(true);
    // The newly active pane takes the focus after a frame, so checking right after setActive would
    // be too early.
    testing::settle();

    EXPECT_TRUE(firstFocused);
    EXPECT_TRUE(secondPane->view()->hasFocus());
    // With this policy neither a click nor the Tab key can bring the focus back to the inactive
    // terminal.
    EXPECT_EQ(firstPane->view()->focusPolicy(), Qt::NoFocus);
}

TEST(TerminalPane, FocusStaysInAnOpenDialog)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    TerminalPane* pane = f.addPane(tab);
    // The review waits for an answer, so its task is held in a variable and finished at the end of
    // the test.
    auto review = tab->terminal().reviewAndPaste(QStringLiteral("one\ntwo"));
    testing::settle();
    auto* dialog = f.navigator->findChild<ui::PasteReviewDialog*>();
    ASSERT_NE(dialog, nullptr);

    // Asks for the focus outright while the dialog is open; the pane has to refuse.
    pane->refocusTerminal();

    EXPECT_FALSE(pane->view()->hasFocus());
    // Answers the question so the await below can return, and so that no review is pending when
    // the fixture is destroyed.
    dialog->dismiss();
    testing::await(std::move(review));
}

// --- Tab cycling ------------------------------------------------------------------------------

TEST(TerminalPane, CtrlTabSelectsTheNextOrPreviousTabAndWrapsAround)
{
    struct Case {
        const char* name;
        int from;
        Qt::KeyboardModifiers modifiers;
        int expected;
    };
    // With three tabs, one step on from index 2 gives 0 and one step back from index 0 gives 2.
    const std::vector<Case> cases = {
        {"next from the first", 0, Qt::ControlModifier, 1},
        {"next from the last wraps", 2, Qt::ControlModifier, 0},
        {"previous from the middle", 1, Qt::ControlModifier | Qt::ShiftModifier, 0},
        {"previous from the first wraps", 0, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const Case& c : cases) {
        // A new book for each case, so the tab selected by one does not become the start of the
        // next.
        PaneFixture f;
        QList<SessionTab*> tabs;
        for (const char* name : {"one.example", "two.example", "three.example"})
            tabs << f.addOfflineTab(QString::fromUtf8(name));
        // The test doesn't select this tab in the book itself: the expected index is counted from
        // the tab whose pane receives the key.
        TerminalPane* pane = f.addPane(tabs[c.from]);

        QTest::keyClick(pane->view(), Qt::Key_Tab, c.modifiers);

        EXPECT_EQ(f.book->active(), tabs[c.expected]) << c.name;
    }
}

TEST(TerminalPane, AHeldShortcutActsOnceAndSwallowsItsRepeats)
{
    PaneFixture f;
    QList<SessionTab*> tabs;
    for (const char* name : {"one.example", "two.example", "three.example"})
        tabs << f.addOfflineTab(QString::fromUtf8(name));
    TerminalPane* pane = f.addPane(tabs[0]);

    QTest::keyPress(pane->view(), Qt::Key_Tab, Qt::ControlModifier);
    for (int repeat = 0; repeat < 3; ++repeat) {
        // The final true marks the event as an autorepeat, as the system sends while a key is held
        // down.
        QKeyEvent held(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier, QString(), true);
        QCoreApplication::sendEvent(pane->view(), &held);
        // An ignored key event would travel on to the parent widgets, so the repeat must be
        // accepted even though it does nothing.
        EXPECT_TRUE(held.isAccepted());
    }
    QTest::keyRelease(pane->view(), Qt::Key_Tab, Qt::ControlModifier);

    EXPECT_EQ(f.book->active(), tabs[1]);
}

TEST(TerminalPane, CtrlTabWithASingleTabKeepsIt)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    TerminalPane* pane = f.addPane(tab);

    // With one tab, the next and the previous are both the tab itself, so neither direction may
    // change the book.
    QTest::keyClick(pane->view(), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(pane->view(), Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_EQ(f.book->active(), tab);
    EXPECT_EQ(f.book->tabs().size(), 1);
}

// --- Copy -------------------------------------------------------------------------------------

TEST(TerminalPane, CopyWithoutSelectionExplainsHowToSelectAndWithOneCopiesIt)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    tab->terminal().write("kept words");
    TerminalPane* pane = f.addPane(tab);
    // A known text, so an unwanted copy would show as a change.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    pane->useTool(TerminalTool::copy);
    // Message and clipboard are both read before the second copy replaces them.
    const QString withoutSelection = f.messageText();
    const QString clipboardAfterNothing = QGuiApplication::clipboard()->text();
    pane->useTool(TerminalTool::selectAll);
    pane->useTool(TerminalTool::copy);

    EXPECT_EQ(withoutSelection, QStringLiteral("Drag across terminal text to select it."));
    EXPECT_EQ(clipboardAfterNothing, QStringLiteral("before"));
    EXPECT_EQ(f.messageText(), QStringLiteral("Selection copied."));
    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("kept words"));
}

TEST(TerminalPane, CtrlShiftCCopiesSilentlyAndCtrlShiftASelectsAll)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    tab->terminal().write("silent copy");
    TerminalPane* pane = f.addPane(tab);
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QTest::keyClick(pane->view(), Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(pane->view(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);

    EXPECT_EQ(QGuiApplication::clipboard()->text().trimmed(), QStringLiteral("silent copy"));
    // The copy tool reports "Selection copied.", but the shortcut leaves the message bar without
    // text.
    EXPECT_EQ(f.messageText(), QString());
}

// --- Paste ------------------------------------------------------------------------------------

TEST(TerminalPane, PastingTwoLinesWhileOfflineDoesNothing)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    TerminalPane* pane = f.addPane(tab);
    QGuiApplication::clipboard()->setText(QStringLiteral("echo one\necho two"));

    // Tries the two shortcuts and the tool, since each is its own way into pasting and all must
    // stop while offline.
    QTest::keyClick(pane->view(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(pane->view(), Qt::Key_Insert, Qt::ShiftModifier);
    pane->useTool(TerminalTool::paste);
    testing::settle();

    // No dialog may open for text that could not be sent anyway.
    EXPECT_EQ(f.navigator->findChild<ui::PasteReviewDialog*>(), nullptr);
    EXPECT_FALSE(tab->terminal().reviewing());
}

TEST(TerminalPane, PasteReviewShowsWhereTheTextGoesAndTheCleanedText)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab(QStringLiteral("review.example"));
    f.addPane(tab);

    // The pane answers the terminal's review question for as long as it is there.
    auto review = tab->terminal().reviewAndPaste(QStringLiteral("echo one\r\necho \x1b[31mtwo"));
    testing::settle();
    auto* dialog = f.navigator->findChild<ui::PasteReviewDialog*>();
    ASSERT_NE(dialog, nullptr);
    // Everything is read from the dialog before Cancel, since it may be gone once it is answered.
    const QString intro = dialog->findChild<QLabel*>(QStringLiteral("pasteReviewIntro"))->text();
    const QString text = dialog->pasteText();
    const QString title = dialog->title();
    const QString action = dialog->actionButton()->text();
    // Cancel completes the pending review; without an answer the await below would not finish.
    dialog->cancelButton()->click();
    testing::await(std::move(review));

    EXPECT_EQ(title, QStringLiteral("Send multiline paste?"));
    // The address names the user and host of the tab, here the "root" that addOfflineTab fills in
    // and the name given above.
    EXPECT_EQ(intro, QStringLiteral("root@review.example\nLine breaks can run commands."));
    // CR LF has become one line feed and the escape byte is gone, but the printable rest of the
    // colour sequence, "[31m", stays visible to the reader.
    EXPECT_EQ(text, QStringLiteral("echo one\necho [31mtwo"));
    EXPECT_EQ(action, QStringLiteral("Send paste"));
    EXPECT_FALSE(tab->terminal().reviewing());
}

TEST(TerminalPane, GoingAwayRemovesTheReviewSoPastesAreNotSent)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    // Deletes the pane but not the tab, which stays in the book with its terminal.
    delete f.addPane(tab);

    auto review = tab->terminal().reviewAndPaste(QStringLiteral("one\ntwo"));
    testing::settle();

    EXPECT_EQ(f.navigator->findChild<ui::PasteReviewDialog*>(), nullptr);
    // There is no pane to ask, so the review has to end by itself: this await returns without any
    // dialog being answered.
    testing::await(std::move(review));
    EXPECT_FALSE(tab->terminal().reviewing());
}

// --- Search -----------------------------------------------------------------------------------

QList<Highlight> highlights(SessionTab* tab)
{
    return tab->controller().highlights();
}

TEST(TerminalPane, SearchCountsMatchesHighlightsTheNewestAndNextWrapsToTheFirst)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    tab->terminal().write("alpha one\r\nbeta\r\nsecond Alpha\r\nthird ALPHA here");
    TerminalPane* pane = f.addPane(tab);
    // Highlights use rows of the whole buffer, not of the screen, so the expected rows are counted
    // from the row at the top of the screen.
    const int top = tab->terminal().terminal().buffer().screenTop().value;

    QTest::keyClick(pane->view(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(pane->isSearchOpen());
    EXPECT_TRUE(pane->searchRow()->field()->hasFocus());
    QTest::keyClicks(pane->searchRow()->field(), QStringLiteral("alpha"));
    const QString counter = pane->searchRow()->counterText();
    // Kept from before the step to the next match, which moves the highlight.
    const QList<Highlight> newest = highlights(tab);
    pane->searchRow()->nextButton()->click();

    // The search ignores case and starts at the newest match, so "alpha", "Alpha" and "ALPHA" make
    // three and the last is current.
    EXPECT_EQ(counter, QStringLiteral("3/3"));
    ASSERT_EQ(newest.size(), 1);
    // The fourth line is three below the top. "third " fills columns 0 to 5, so the match starts
    // at 6 and its five letters end at 11, the first column after it.
    EXPECT_EQ(newest[0].row, Row{top + 3});
    EXPECT_EQ(newest[0].startColumn, Column{6});
    EXPECT_EQ(newest[0].endColumn, Column{11});
    EXPECT_EQ(newest[0].argb, 0xAAEFBC53u);
    // Stepping on from match 3 of 3 wraps to the oldest one, at the start of the first line. The
    // highlight moves with it, so there is still just one.
    EXPECT_EQ(pane->searchRow()->counterText(), QStringLiteral("1/3"));
    ASSERT_EQ(highlights(tab).size(), 1);
    EXPECT_EQ(highlights(tab)[0].row, Row{top});
    EXPECT_EQ(highlights(tab)[0].startColumn, Column{0});
}

TEST(TerminalPane, SearchNextToAWideCharacterHighlightsExactlyTheWordsCells)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    tab->terminal().write("\xe6\xbc\xa2\xe5\xad\x97word end");
    TerminalPane* pane = f.addPane(tab);

    pane->useTool(TerminalTool::find);
    QTest::keyClicks(pane->searchRow()->field(), QStringLiteral("word"));

    ASSERT_EQ(highlights(tab).size(), 1);
    // Columns count cells, not characters: the wide text in front takes four cells, and the four
    // letters of "word" take 4 to 7, with 8 as the exclusive end.
    EXPECT_EQ(highlights(tab)[0].startColumn, Column{4});
    EXPECT_EQ(highlights(tab)[0].endColumn, Column{8});
}

TEST(TerminalPane, ClosedSearchKeepsQueryAndMatchesWithoutHighlight)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    tab->terminal().write("needle and needle");
    TerminalPane* pane = f.addPane(tab);
    pane->useTool(TerminalTool::find);
    QTest::keyClicks(pane->searchRow()->field(), QStringLiteral("needle"));
    // Moves from 2/2 to 1/2, so the counter read after reopening shows that the position was kept
    // and not reset to the newest match.
    pane->searchRow()->previousButton()->click();

    pane->searchRow()->closeButton()->click();
    // Read before the search is opened again, because this is about the closed state.
    const bool closedHighlight = !highlights(tab).isEmpty();
    const bool viewFocused = pane->view()->hasFocus();
    pane->useTool(TerminalTool::find);

    EXPECT_FALSE(closedHighlight);
    EXPECT_TRUE(viewFocused);
    EXPECT_TRUE(pane->searchRow()->isVisible());
    EXPECT_EQ(pane->searchRow()->field()->text(), QStringLiteral("needle"));
    EXPECT_EQ(pane->searchRow()->counterText(), QStringLiteral("1/2"));
    // Opening the row again brings back the query and counter but no highlight by itself.
    EXPECT_TRUE(highlights(tab).isEmpty());
}

TEST(TerminalPane, SearchWithoutMatchesShowsZeroAndDisablesStepping)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    tab->terminal().write("nothing here");
    TerminalPane* pane = f.addPane(tab);
    pane->useTool(TerminalTool::find);

    QTest::keyClicks(pane->searchRow()->field(), QStringLiteral("absent"));

    EXPECT_EQ(pane->searchRow()->counterText(), QStringLiteral("0/0"));
    // With no match there is nothing to step to, so both directions are off, not just the next
    // one.
    EXPECT_FALSE(pane->searchRow()->nextButton()->isEnabled());
    EXPECT_FALSE(pane->searchRow()->previousButton()->isEnabled());
    EXPECT_TRUE(highlights(tab).isEmpty());
}

TEST(TerminalPane, RevealScrollsAnOldMatchToTheMiddleOfTheView)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    // The 200 lines that follow push the marker off the screen into the history, so it can be seen
    // only by scrolling back.
    tab->terminal().write("marker\r\n");
    for (int i = 0; i < 200; ++i)
        tab->terminal().write("filler line\r\n");
    TerminalPane* pane = f.addPane(tab);
    ASSERT_TRUE(pane->view()->atBottom());

    pane->useTool(TerminalTool::find);
    QTest::keyClicks(pane->searchRow()->field(), QStringLiteral("marker"));

    // The match is in the first row of the buffer. Nothing lies above it to bring it to the
    // middle, so the offset stops at 0.
    EXPECT_EQ(pane->view()->scrollOffset(), 0);
    // Jumping to an old match leaves the bottom, so new output must not pull the view down again.
    EXPECT_FALSE(tab->followOutput);
}

// --- Pinch zoom -------------------------------------------------------------------------------

TEST(TerminalPane, PinchScalesTheTabsFontWithinLimitsAndIgnoresTooCloseStarts)
{
    struct Case {
        const char* name;
        int startDistance;
        int endDistance;
        // Empty when the gesture must leave the tab without a font size of its own.
        std::optional<double> expected;
    };
    // The size is 14 times the end distance over the start distance, kept from 10 to 28. 100 to
    // 300 gives 42, cut to 28; 200 to 100 gives 7, raised to 10; 300 to 400 gives about 18.67 and
    // is kept.
    const std::vector<Case> cases = {
        {"from 100 to 300 is clamped to 28", 100, 300, 28.0},
        {"from 200 to 100 halves", 200, 100, 10.0},
        {"from 300 to 400", 300, 400, 14.0 * 4 / 3},
        {"4 apart at the start does nothing", 4, 300, std::nullopt},
    };
    // Static, so all cases share one registered touch device.
    static QPointingDevice* device = QTest::createTouchDevice();
    for (const Case& c : cases) {
        PaneFixture f;
        SessionTab* tab = f.addOfflineTab();
        TerminalPane* pane = f.addPane(tab, 14);
        QWidget* viewport = pane->view()->viewport();
        const QPoint a(60, 120);

        // The touch sequence is sent when the temporary object dies at the end of the statement,
        // so the two fingers of one line arrive as one event.
        QTest::touchEvent(viewport, device).press(0, a).press(1, a + QPoint(c.startDistance, 0));
        // The resting finger is listed too, so that the event carries both points and their
        // distance can be measured.
        QTest::touchEvent(viewport, device).stationary(0).move(1, a + QPoint(c.endDistance, 0));
        QTest::touchEvent(viewport, device).release(0, a).release(1, a + QPoint(c.endDistance, 0));
        testing::settle();

        ASSERT_EQ(tab->fontSize.has_value(), c.expected.has_value()) << c.name;
        if (c.expected) {
            EXPECT_NEAR(*tab->fontSize, *c.expected, 0.01) << c.name;
            EXPECT_NEAR(pane->view()->fontSize(), *c.expected, 0.01) << c.name;
        } else {
            // Without a size on the tab, the view keeps the one its pane was created with.
            EXPECT_EQ(pane->view()->fontSize(), 14) << c.name;
        }
        // A pinch belongs to its tab: the preference shared by the workspace stays at its default.
        EXPECT_EQ(f.workspace->preferences().fontSize, Preferences().fontSize) << c.name;
    }
}

// --- Scroll memory ----------------------------------------------------------------------------

TEST(TerminalPane, ScrollPositionIsRememberedOnTheTabAndRestoredByTheNextPane)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    for (int i = 0; i < 300; ++i)
        tab->terminal().write("line " + QByteArray::number(i) + "\r\n");
    TerminalPane* first = f.addPane(tab);
    ASSERT_TRUE(first->view()->atBottom());
    EXPECT_TRUE(tab->followOutput);

    // The offset is in pixels, so forty lines down from the top is forty line heights. That is far
    // from the end of 300 lines, and the tab stops following.
    first->view()->setScrollOffset(first->view()->lineHeight() * 40);
    // Copied before the pane goes and a new one restores the position, since either could write to
    // the tab.
    const double remembered = tab->scrollOffset;
    const bool followedAfterScroll = tab->followOutput;
    delete first;
    TerminalPane* second = f.addPane(tab);

    EXPECT_EQ(remembered, second->view()->lineHeight() * 40);
    EXPECT_FALSE(followedAfterScroll);
    EXPECT_EQ(second->view()->scrollOffset(), int(remembered));
}

TEST(TerminalPane, AFollowingTabComesBackAtTheBottomWhateverOffsetItHeld)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    for (int i = 0; i < 300; ++i)
        tab->terminal().write("line " + QByteArray::number(i) + "\r\n");
    tab->followOutput = true;
    // An offset that contradicts the flag: following wins, and the stored number must not decide
    // where the view opens.
    tab->scrollOffset = 120;

    TerminalPane* pane = f.addPane(tab);

    EXPECT_TRUE(pane->view()->atBottom());
    EXPECT_GT(pane->view()->scrollOffset(), 120);
    // The pane writes the real position back, so the 120 set above is gone from the tab.
    EXPECT_EQ(tab->scrollOffset, pane->view()->scrollOffset());
}

TEST(TerminalPane, AStoredOffsetBeyondTheRangeIsClamped)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    for (int i = 0; i < 100; ++i)
        tab->terminal().write("line\r\n");
    // Following must be off, or the view would go to the bottom for that reason and the clamping
    // would not be tested.
    tab->followOutput = false;
    // Far beyond the height of 100 lines, as a stored offset can be when the text has become
    // shorter.
    tab->scrollOffset = 1e6;

    TerminalPane* pane = f.addPane(tab);

    EXPECT_EQ(pane->view()->scrollOffset(), pane->view()->maximumScrollOffset());
}

// --- Command colours --------------------------------------------------------------------------

TEST(TerminalPane, TypedCommandIsPaintedInItsColoursOnlyWhileCommandColoursAreOn)
{
    PaneFixture f;
    SessionTab* tab = f.addOfflineTab();
    PhoneTerminal& terminal = tab->terminal();
    // A prompt, then a full block typed and echoed: the block's middle shows its foreground.
    terminal.write("user@myhost:~$ ");
    const QByteArray block("\xe2\x96\x88");
    // The typed bytes are announced before their echo is written, the order in which a real key
    // and its echo come. The colouring needs this to tell typed text from output.
    terminal.commandColors().beforeInput(block);
    terminal.write(block);
    const Row row = terminal.terminal().buffer().screenTop();
    // The prompt "user@myhost:~$ " has 15 characters and fills columns 0 to 14, so the typed block
    // stands in column 15.
    const Column column{15};
    // A missing row or column yields 0 through value(), which is why 0 is ruled out before the
    // colour is compared.
    const quint32 tokenColour =
        terminal.commandColors().desktopVisible(row, row).value(row.value).value(column.value);
    ASSERT_NE(tokenColour, 0u);
    TerminalPane* pane = f.addPane(tab);
    const auto drawn = [&] {
        // A grab taken with a frame pending could show the old colours, so this waits for it. The
        // lambda is called again after the preference changes.
        EXPECT_TRUE(QTest::qWaitFor([pane] { return !pane->view()->framePending(); }));
        const QImage image = pane->view()->viewport()->grab().toImage();
        // The mask drops the alpha byte, so that just red, green and blue are compared.
        return image.pixel(pane->view()->cellRect(row, column).center().toPoint()) & 0xFFFFFFu;
    };

    const QRgb on = drawn();
    f.workspace->preferences().commandColors = false;
    // Saving is awaited before the second picture, so that the change has gone through the
    // workspace when the view is drawn again.
    testing::await(f.workspace->persist());
    const QRgb off = drawn();

    EXPECT_EQ(on, tokenColour & 0xFFFFFFu);
    // With the preference off, the same cell falls back to the theme's plain text colour, although
    // the terminal still holds the typed block.
    EXPECT_EQ(off, ui::MirunTerminalTheme.foreground & 0xFFFFFFu);
}

} // namespace
} // namespace mirun
