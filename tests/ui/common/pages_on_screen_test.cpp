// Every page pushed on the navigator and every dialog covers what lies under it on the screen:
// read from the screen's pixels, since a widget painting itself alone looks fine either way.

#include "core/sessions/session_book.h"
#include "core/storage/workspace.h"
#include "support/await.h"
#include "support/sessions/test_dialers.h"
#include "support/storage/memory_preferences_store.h"
#include "support/storage/memory_secure_store.h"
#include "ui/common/app_bar_page.h"
#include "ui/common/confirm_dialog.h"
#include "ui/common/navigator.h"
#include "ui/connection_guide/connection_guide.h"
#include "ui/host_form/form_field.h"
#include "ui/host_form/host_form.h"
#include "ui/host_form/host_form_page.h"
#include "ui/root/scope.h"
#include "ui/screen_picture.h"
#include "ui/ui_test_window.h"

#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::await;
using mirun::testing::pixelsNear;
using mirun::testing::screenPicture;
using mirun::testing::settle;

// A colour no page of the program uses: any of it on the screen is a page showing through.
constexpr QRgb markColour = 0xFFFF00FF;

// Stands at the bottom of the navigator and fills its whole area with the mark, so a gap in a page
// above it shows up as marked pixels.
class MarkedPage : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor::fromRgb(markColour));
    }
};

// Sets up a window whose navigator has the marked page as its root. Tests push real pages over it
// and count marked pixels on the screen: zero means covered, a large number means the root page is
// in view.
class PagesOnScreen : public ::testing::Test {
protected:
    // The workspace is loaded first because the scope, and later the form pages, receive a plain
    // pointer to it. The scope must be in the window before a page is pushed that might look for
    // it.
    void SetUp() override
    {
        workspace = await(Workspace::load([this] { return preferences; }, DeviceVault(secure)));
        window = mirun::testing::shownWindow(QSize(1000, 700));
        new Scope(window.get(), workspace.get(), &book, {});
        auto* layout = new QVBoxLayout(window.get());
        // Without margins the navigator fills the window, so its picture has about as many pixels
        // as the window.
        layout->setContentsMargins(0, 0, 0, 0);
        navigator = new Navigator;
        layout->addWidget(navigator);
        navigator->setRoot(new MarkedPage);
        settle();
        // The window has 1000 x 700 = 700000 pixels, and 600000 leaves some slack. Seeing the mark
        // here is what gives a later count of zero its meaning, since a broken picture would have
        // none either.
        ASSERT_GT(marks(), 600000);
    }

    // Takes a new picture of the screen on each call, so settle() has to come first or the count
    // may describe the page before.
    int marks() { return pixelsNear(screenPicture(navigator), markColour, 8); }

    std::shared_ptr<mirun::testing::MemoryPreferencesStore> preferences =
        std::make_shared<mirun::testing::MemoryPreferencesStore>();
    std::shared_ptr<mirun::testing::MemorySecureStore> secure =
        std::make_shared<mirun::testing::MemorySecureStore>();
    std::unique_ptr<Workspace> workspace;
    // Has to stand before the book, whose initialiser takes it: members are built in the order
    // they are declared.
    test::UnreachableDialer dialer;
    SessionBook book{dialer, [](Diagnostic) {}, [] { return 20; }};
    // Declared after the workspace and the book, so it is destroyed before them. The scope and the
    // pages inside hold pointers to both and must not outlive them.
    std::unique_ptr<QWidget> window;
    Navigator* navigator = nullptr;
};

// Pushes one page at a time on the bare marked page. Each must hide it completely, and popping
// must bring it back, so one case cannot hide a failure in the next.
TEST_F(PagesOnScreen, EveryPushedPageCoversThePageBelow)
{
    struct Case {
        const char* name;
        // A factory and not a finished page, so that each page is built only when its turn comes,
        // right before it is pushed.
        std::function<QWidget*()> make;
    };
    const QList<Case> cases = {
        {"add server", [this] { return new HostFormPage(std::nullopt, false, workspace.get()); }},
        {"server profile",
         [this] {
             return new HostFormPage(
                 Host{.id = QStringLiteral("00000000000000a1"),
                      .endpoint = Endpoint::parse(QStringLiteral("deploy@web.example"))},
                 false, workspace.get());
         }},
        {"connection guide", [] { return new ConnectionGuide; }},
        {"placeholder",
         [] { return new PlaceholderPage(QStringLiteral("Files"), QStringLiteral("Soon.")); }},
    };
    for (const Case& test : cases) {
        navigator->push(test.make());
        settle();

        EXPECT_EQ(marks(), 0) << test.name;

        navigator->pop();
        settle();
        // Checks that the page is really gone. If it stayed, the next case would find zero marks
        // whatever its own page painted.
        EXPECT_GT(marks(), 600000) << test.name;
    }
}

// Whoever opens the server form types at once: the keys are in its first field, not on the
// back button, and stay with the page it was opened from after going back.
TEST_F(PagesOnScreen, TheServerFormTakesTheKeysAtItsFirstTypableField)
{
    auto* home = new QPushButton(QStringLiteral("Add Server"));
    navigator->push(home);
    settle();
    // Gives the focus to the button that stands for the opener, so each form has to take the keys
    // away from a widget that holds them.
    home->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), home);
    const Host saved{.id = QStringLiteral("00000000000000a2"),
                     .endpoint = Endpoint::parse(QStringLiteral("deploy@web.example"))};
    struct Case {
        const char* name;
        std::function<HostFormPage*()> make;
        // Picks the field that should have the focus. It is the address, except when the endpoint
        // is locked, where the label is the first one that can be typed into.
        std::function<FormField*(HostForm&)> first;
    };
    const Case cases[] = {
        {"add server", [this] { return new HostFormPage(std::nullopt, false, workspace.get()); },
         [](HostForm& form) { return form.addressField(); }},
        {"server profile", [&] { return new HostFormPage(saved, false, workspace.get()); },
         [](HostForm& form) { return form.addressField(); }},
        {"locked endpoint", [&] { return new HostFormPage(saved, true, workspace.get()); },
         [](HostForm& form) { return form.labelField(); }},
    };

    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        HostFormPage* page = test.make();
        navigator->push(page);
        settle();
        QLineEdit* first = test.first(*page->form())->input();

        EXPECT_EQ(QApplication::focusWidget(), first);
        // Types into whatever has the focus, not into the expected field, so the text lands where
        // a user's keys would go.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("typed"));
        // Compares only the end, because the field of a saved server may already hold text in
        // front of what is typed.
        EXPECT_TRUE(first->text().endsWith(QStringLiteral("typed"))) << first->text().toStdString();

        navigator->pop();
        settle();
        // Puts the focus back on the opener, so every round starts from the same state.
        home->setFocus(Qt::OtherFocusReason);
    }
}

// Compares pictures of the form from before and after a visit to the guide, so leftovers of the
// guide or a shifted layout would show up as differing pixels.
TEST_F(PagesOnScreen, GoingBackFromTheGuideShowsTheFormAlone)
{
    HostFormPage* form = new HostFormPage(std::nullopt, false, workspace.get());
    navigator->push(form);
    settle();
    // A blinking text cursor or a focus frame could differ between the two pictures. The focus is
    // therefore cleared before each of them.
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    const QImage before = mirun::testing::saveScreenPicture(navigator, QStringLiteral("host-form"));

    openConnectionGuide(form);
    settle();
    ASSERT_NE(qobject_cast<ConnectionGuide*>(navigator->currentPage()), nullptr);
    EXPECT_EQ(marks(), 0);
    mirun::testing::saveScreenPicture(navigator, QStringLiteral("connection-guide"));
    navigator->pop();
    settle();
    if (QWidget* focus = QApplication::focusWidget())
        focus->clearFocus();
    const QImage after = screenPicture(navigator);

    ASSERT_EQ(after.size(), before.size());
    // Both pictures are brought to the same format without alpha, so only the visible colours are
    // compared.
    EXPECT_EQ(after.convertToFormat(QImage::Format_RGB32),
              before.convertToFormat(QImage::Format_RGB32));
}

TEST_F(PagesOnScreen, ADialogDimsThePageWithoutShowingWhatLiesBelowIt)
{
    navigator->push(new HostFormPage(std::nullopt, false, workspace.get()));
    settle();
    // The task is kept in a variable while the dialog is open and is awaited at the end, after the
    // dismissal has given it an answer.
    QCoro::Task<bool> asking = confirm(navigator->currentPage(), QStringLiteral("Delete server?"),
                                       QStringLiteral("web.example"), QStringLiteral("Delete"));
    settle();
    // Must hold before modals().front() is used below.
    ASSERT_EQ(navigator->modals().size(), 1);

    // Dimmed magenta would be a dark purple: nothing of the marked page may come through.
    const QImage picture =
        mirun::testing::saveScreenPicture(navigator, QStringLiteral("dialog-over-host-form"));
    EXPECT_EQ(pixelsNear(picture, markColour, 8), 0);
    // Pure magenta has 255 in red and blue, and 105 is about 41 per cent of that. The wide
    // tolerance of 30 catches the mark even if the dimming differs somewhat.
    EXPECT_EQ(pixelsNear(picture, qRgb(105, 0, 105), 30), 0);

    navigator->modals().front()->dismiss();
    // Dismissing the question counts as a no, so nothing would be deleted.
    EXPECT_FALSE(await(std::move(asking)));
}

} // namespace
} // namespace mirun::ui
