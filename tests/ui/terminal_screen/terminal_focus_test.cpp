// Where the keys go on the terminal page: the active tab's terminal holds them whenever no
// dialog is open. After any dialog, a click on the chrome or a reconnect the next key must
// reach the shell, not a button.

#include "support/qt_printers.h"
#include "support/sessions/test_dialers.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/form_dialog.h"
#include "ui/host_form/quick_connect_dialog.h"
#include "ui/terminal/terminal_view.h"
#include "ui/terminal_screen/chrome_button.h"
#include "ui/terminal_screen/connection_banner.h"
#include "ui/terminal_screen/connection_header.h"
#include "ui/terminal_screen/paste_review.h"
#include "ui/terminal_screen/session_menu.h"
#include "ui/terminal_screen/session_screen_fixture.h"
#include "ui/terminal_screen/tab_strip.h"
#include "ui/terminal_screen/terminal_pane.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::test::UnreachableDialer;
using mirun::testing::ScreenFixture;
using mirun::testing::settle;
using mirun::testing::waitUntil;

// Names the widget for a failure message as class name, a space and object name; a widget without
// an object name shows just its class.
QString describe(const QWidget* widget)
{
    // No widget at all may hold the focus, and this becomes part of a failure message, so null is
    // handled rather than dereferenced.
    if (!widget)
        return QStringLiteral("nothing");
    return QString::fromLatin1(widget->metaObject()->className()) + u' ' + widget->objectName();
}

// Starts a test with two tabs, the page open and the keys already in the active terminal. A fatal
// failure in SetUp makes googletest skip the test body, so a test never starts from a wrong focus.
class TerminalFocus : public ::testing::Test {
protected:
    TerminalFocus()
        : fixture(dialer)
    {}

    void SetUp() override
    {
        tabs = fixture.addTabs(2);
        screen = fixture.open();
        // The dial fails in its own time, so the status is polled. Without the wait, a late change
        // to offline could move the focus in the middle of a test.
        ASSERT_TRUE(waitUntil([this] { return tabs[1]->status() == SessionStatus::offline; }));
        ASSERT_TRUE(activeTerminalHasTheKeys());
    }

    TerminalView* activeView() const
    {
        // Looked up on each call, because a test may change the active tab; a view kept from SetUp
        // could belong to another tab. Without a pane the result is null.
        TerminalPane* pane = screen->paneFor(fixture.book.active());
        return pane ? pane->view() : nullptr;
    }

    // Waits (on real events) until the active tab's terminal holds the keys.
    bool activeTerminalHasTheKeys()
    {
        // Both sides are read again at each poll, so a focus that arrives late, or an active tab
        // that changes meanwhile, still counts.
        const bool held =
            waitUntil([this] { return QApplication::focusWidget() == activeView(); }, 5000);
        // Says who took the focus; the caller's own check then adds the name of the case.
        if (!held)
            ADD_FAILURE() << "the keys went to "
                          << describe(QApplication::focusWidget()).toStdString();
        return held;
    }

    bool dialogHasTheKeys()
    {
        // True once the focus widget lies inside the first open modal. An empty list is ruled out
        // first, since front() needs an element.
        return waitUntil(
            [this] {
                const QList<ModalRoute*> open = fixture.navigator->modals();
                return !open.isEmpty() && open.front()->isAncestorOf(QApplication::focusWidget());
            },
            5000);
    }

    // Sends the key to whatever widget holds the focus, as a keyboard would, so a misplaced focus
    // shows up as a wrong effect. Some widget must hold the focus, which is why callers wait for
    // it first.
    static void press(int key) { QTest::keyClick(QApplication::focusWidget(), Qt::Key(key)); }

    // The fixture is constructed with this dialer, so it must be declared before it: members are
    // built in this order and destroyed in reverse.
    UnreachableDialer dialer;
    ScreenFixture fixture;
    QList<SessionTab*> tabs;
    TerminalScreen* screen = nullptr;
};

TEST_F(TerminalFocus, ComesBackToTheTerminalWhenEachDialogCloses)
{
    struct Case {
        const char* name;
        std::function<void()> open;
        std::function<void()> close;
    };
    // These outlive the lambdas that start the dialogs: the tasks are still pending when open()
    // returns and finish once close() has answered.
    std::optional<QCoro::Task<std::optional<Answers>>> password;
    std::optional<QCoro::Task<std::optional<bool>>> paste;
    // Pairs a way to open a dialog with a way to close it. The cases share one page and run in
    // turn, so each begins with the focus the previous one left behind.
    const QList<Case> cases = {
        {"close session, Escape", [&] { screen->closeTab(fixture.book.active()); },
         [] { press(Qt::Key_Escape); }},
        {"close session, Cancel", [&] { screen->closeTab(fixture.book.active()); },
         [&] {
             QTest::mouseClick(fixture.dialog<ConfirmDialog>()->cancelButton(), Qt::LeftButton);
         }},
        {"quick connect, Escape",
         [&] { emit screen->header()->sessionMenu()->quickConnectRequested(); },
         [] { press(Qt::Key_Escape); }},
        {"password, typed and Enter",
         [&] {
             password.emplace(fields(screen, QStringLiteral("Password for deploy"),
                                     {FieldSpec{QStringLiteral("Password"), QString(), true}},
                                     FormOptions{QStringLiteral("Connect"),
                                                 QStringLiteral("Save password on this device"),
                                                 QStringLiteral("deploy@web2.example")}));
         },
         [] {
             // The text goes to the focus widget without looking up the field, so the dialog must
             // have put the keys there itself.
             QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("secret"));
             press(Qt::Key_Return);
         }},
        {"paste review, Enter on Cancel",
         [&] {
             // Opens the review directly instead of pasting into the terminal, so the offline tabs
             // of this fixture are enough.
             paste.emplace(reviewPaste(screen, QStringLiteral("deploy@web2.example"),
                                       QStringLiteral("ls\npwd")));
         },
         [] { press(Qt::Key_Return); }},
    };
    for (const Case& test : cases) {
        test.open();
        ASSERT_TRUE(dialogHasTheKeys()) << test.name;

        test.close();

        // The modal has to be gone before the focus is judged, since while it is open the keys
        // belong to it.
        EXPECT_TRUE(waitUntil([this] { return fixture.navigator->modals().isEmpty(); }, 5000))
            << test.name;
        EXPECT_TRUE(activeTerminalHasTheKeys()) << test.name;
    }
    // Both close-session questions were declined, so the two tabs from SetUp are still there.
    EXPECT_EQ(fixture.book.tabs().size(), 2);
}

TEST_F(TerminalFocus, ChromeButtonsNeverKeepTheKeys)
{
    struct Case {
        const char* name;
        // Called when the case's turn comes, not when the table is built, because the clicks
        // before it can change the page.
        std::function<QWidget*()> button;
    };
    const QList<Case> cases = {
        {"first tab", [this] { return screen->tabStrip()->items().front(); }},
        {"last tab", [this] { return screen->tabStrip()->items().back(); }},
        {"Reconnect", [this] { return screen->banner()->reconnectButton(); }},
        {"new shell", [this] { return screen->header()->newShellButton(); }},
        {"session menu", [this] { return screen->header()->sessionMenu(); }},
    };
    for (const Case& test : cases) {
        // The offscreen platform never activates the window again after a popup closed, so
        // nothing can take the keys there; the X11 run of this test checks the menu.
        if (QGuiApplication::platformName() == QStringLiteral("offscreen") &&
            QByteArrayView(test.name) == "session menu")
            continue;
        QWidget* button = test.button();
        ASSERT_TRUE(button && button->isVisible()) << test.name;

        // Clicked through the window, as the window system delivers a click: only such a click
        // gives a widget the focus its policy asks for.
        QWidget* window = button->window();
        // The event goes to the window, so the point is mapped from button to window coordinates:
        // 10 from the left edge and halfway down, which is (10, 20) within a button 40 high.
        QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {},
                          button->mapTo(window, QPoint(10, button->height() / 2)));
        // An open menu would hold the keys itself, so it is closed before the focus is checked.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        settle();

        EXPECT_TRUE(activeTerminalHasTheKeys()) << test.name;
    }

    // A Space typed now is the shell's: it does not switch tabs.
    SessionTab* active = fixture.book.active();
    // A focused button takes Space as a click, so a tab button that had kept the focus would act
    // here.
    press(Qt::Key_Space);
    settle();
    EXPECT_EQ(fixture.book.active(), active);
}

TEST_F(TerminalFocus, ClosingAnotherTabFromItsButtonLeavesTheKeysWithTheTerminal)
{
    QToolButton* close = screen->tabStrip()->items().front()->closeButton();

    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(dialogHasTheKeys());
    press(Qt::Key_Escape);

    EXPECT_TRUE(activeTerminalHasTheKeys());
    // Escape declined the question, so the tab whose button was clicked is still in the book.
    EXPECT_EQ(fixture.book.tabs().size(), 2);
}

} // namespace
} // namespace mirun::ui
