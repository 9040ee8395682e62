// Pages answer Enter as dialogs do: it presses the focused button, as Space does. Switches and
// chips keep toggling with Space only, a field keeps its own Enter, and a row's menu button
// opens its menu rather than tapping the row it sits in.

#include "support/qt_printers.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/navigator.h"
#include "ui/common/tap_row.h"
#include "ui/ui_test_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::settle;
using mirun::testing::shownWindow;

// A page pushed over a root page, as the host form or the key manager is, with one control of
// each kind that can hold the focus.
struct PageWithControls {
    // The struct itself owns only the window. The widgets below start without a parent and are
    // handed to layouts, the page and the navigator in the constructor, so the struct has no
    // deletes of its own.
    std::unique_ptr<QWidget> window = shownWindow();
    Navigator* navigator = new Navigator;
    AppBarPage* page = new AppBarPage(QStringLiteral("Add Server"));
    QPushButton* push = new QPushButton(QStringLiteral("Save server"));
    QToolButton* tool = new QToolButton;
    QPushButton* toggle = new QPushButton(QStringLiteral("Esc"));
    QLineEdit* field = new QLineEdit;

    // Fills the page before pushing it and settles last, so a test starts with the page current
    // and can give focus to a control at once.
    PageWithControls()
    {
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(navigator);
        navigator->setRoot(new QWidget);
        tool->setText(QStringLiteral("New snippet"));
        toggle->setCheckable(true);
        // The casts give the braced list one element type, which the loop needs to deduce it. The
        // same focus policy for all four keeps differing defaults of the widget classes out of the
        // tests.
        for (QWidget* control : {static_cast<QWidget*>(push), static_cast<QWidget*>(tool),
                                 static_cast<QWidget*>(toggle), static_cast<QWidget*>(field)}) {
            control->setFocusPolicy(Qt::StrongFocus);
            page->body()->addWidget(control);
        }
        navigator->push(page);
        settle();
    }
};

// One key to try, with a name for the failure message.
struct EnterCase {
    const char* name;
    Qt::Key key;
};

// Qt reports the main Enter key as Key_Return and the one on the keypad as Key_Enter, so code that
// handles one of them does not cover the other.
const QList<EnterCase> enterKeys = {{"Enter", Qt::Key_Return}, {"keypad Enter", Qt::Key_Enter}};

// Builds a fresh page for each key and a fresh spy for each button, so the count starts at zero
// every time.
TEST(PageKeys, EnterPressesTheFocusedPushOrToolButton)
{
    for (const EnterCase& test : enterKeys) {
        PageWithControls p;
        for (QAbstractButton* button :
             {static_cast<QAbstractButton*>(p.push), static_cast<QAbstractButton*>(p.tool)}) {
            QSignalSpy clicked(button, &QAbstractButton::clicked);
            button->setFocus(Qt::TabFocusReason);
            settle();
            ASSERT_TRUE(button->hasFocus()) << test.name;

            QTest::keyClick(button, test.key);
            settle();

            // keyClick sends a press and a release. Exactly one click means the button does not
            // fire on both.
            EXPECT_EQ(clicked.size(), 1) << test.name << " on " << button->text().toStdString();
        }
    }
}

// The toggle is a push button like the others and differs only in being checkable, so that
// property is what must exempt it from Enter.
TEST(PageKeys, EnterLeavesSwitchesAndFieldsToThemselves)
{
    PageWithControls p;
    QSignalSpy toggled(p.toggle, &QAbstractButton::clicked);
    QSignalSpy pushed(p.push, &QAbstractButton::clicked);
    p.toggle->setFocus(Qt::TabFocusReason);
    settle();

    QTest::keyClick(p.toggle, Qt::Key_Return);
    settle();

    // No click and no change of state: either would mean Enter had pressed the toggle.
    EXPECT_EQ(toggled.size(), 0);
    EXPECT_FALSE(p.toggle->isChecked());

    p.field->setFocus(Qt::TabFocusReason);
    settle();
    QSignalSpy entered(p.field, &QLineEdit::returnPressed);

    QTest::keyClick(p.field, Qt::Key_Return);
    settle();

    EXPECT_EQ(entered.size(), 1);
    // This spy has watched since before the first key, so it shows that neither Enter reached the
    // save button.
    EXPECT_EQ(pushed.size(), 0);
}

// Nests a button inside a row that reacts to Enter as well. The key must be used up by the menu
// button and not travel on to its parent, while the row still answers when it has the focus
// itself.
TEST(PageKeys, EnterOnARowsMenuButtonOpensTheMenuAndDoesNotTapTheRow)
{
    PageWithControls p;
    auto* row = new TapRow;
    auto* menu = new QMenu(row);
    menu->addAction(QStringLiteral("Edit"));
    QToolButton* menuButton = rowMenuButton(menu, QStringLiteral("serverActions"));
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->addStretch(1);
    rowLayout->addWidget(menuButton);
    p.page->body()->addWidget(row);
    // The row joins a page that is already on screen, so it needs its own round of events before
    // it can take the focus.
    settle();
    int menusShown = 0;
    QObject::connect(menu, &QMenu::aboutToShow, menu, [&] {
        ++menusShown;
        // Closing is put off to the next turn of the event loop, because the menu is not up yet
        // when aboutToShow fires. Without it the menu would stay open while the test goes on to
        // the row.
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    QSignalSpy tapped(row, &TapRow::tapped);
    menuButton->setFocus(Qt::TabFocusReason);
    settle();
    ASSERT_TRUE(menuButton->hasFocus());

    QTest::keyClick(menuButton, Qt::Key_Return);
    settle();

    EXPECT_EQ(menusShown, 1);
    EXPECT_EQ(tapped.size(), 0);

    row->setFocus(Qt::TabFocusReason);
    settle();
    QTest::keyClick(row, Qt::Key_Return);

    // The row's first tap comes from this second Enter, and the menu count stays at 1 because the
    // menu button no longer has the focus.
    EXPECT_EQ(tapped.size(), 1);
    EXPECT_EQ(menusShown, 1);
}

} // namespace
} // namespace mirun::ui
