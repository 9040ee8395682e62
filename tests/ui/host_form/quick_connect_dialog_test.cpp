/*
 * Drives the Quick Connect dialog as a whole: its start state, its collapsible options, the ways
 * to leave it, its layout in low windows and its return from the connection guide. The fields
 * belong to the HostForm inside, while the title, the card and the Connect and Cancel buttons
 * belong to the dialog. A Host reaches the test through quickOutcome() after the dialog has
 * closed, and a dismissed dialog gives none. The workspace and preferences are checked to stay
 * untouched, as connecting this way saves nothing.
 */
#include "support/qt_printers.h"
#include "ui/host_form/drop_down.h"
#include "ui/host_form/host_form_fixture.h"
#include "ui/host_form/quick_connect_dialog.h"
#include "ui/host_form/switch_row.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::HostFormFixture;
using mirun::testing::settle;

using QuickConnect = HostFormFixture;

TEST_F(QuickConnect, OpensWithTitleSubtitleAndTheAddressFocusedAndOptionsCollapsed)
{
    QuickConnectDialog* dialog = openQuickConnect();
    ASSERT_NE(dialog, nullptr);
    HostForm* form = dialog->form();

    EXPECT_EQ(dialog->title(), QStringLiteral("Quick Connect"));
    auto* subtitle = dialog->findChild<QLabel*>(QStringLiteral("quickConnectSubtitle"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_EQ(subtitle->text(),
              QStringLiteral("Open a shell now. Save the server from your session."));
    EXPECT_EQ(dialog->card()->width(), 480);
    EXPECT_EQ(QApplication::focusWidget(), form->addressField()->input());
    EXPECT_EQ(dialog->connectButton()->text(), QStringLiteral("Connect"));
    // Fields that make sense only for a saved server do not exist here, and neither does the
    // form's own submit button. The options further down do exist but are hidden, so the two
    // groups need different checks.
    EXPECT_EQ(form->labelField(), nullptr);
    EXPECT_EQ(form->groupField(), nullptr);
    EXPECT_EQ(form->favoriteSwitch(), nullptr);
    EXPECT_EQ(form->submitButton(), nullptr);
    ASSERT_NE(form->optionsToggle(), nullptr);
    EXPECT_EQ(form->optionsToggle()->text(), QStringLiteral("Connection options"));
    EXPECT_FALSE(form->environmentChoice()->isVisible());
    EXPECT_FALSE(form->identityChoice()->isVisible());
    EXPECT_FALSE(form->tmuxSwitch()->isVisible());
    EXPECT_TRUE(form->guideButton()->isVisible());
    dialog->dismiss();
}

TEST_F(QuickConnect, ExpandedOptionsReachTheHostAndNothingIsSaved)
{
    // Added before the dialog opens, so that the key is among the identities it offers.
    workspace->keys().append(
        KeyInfo{QStringLiteral("00000000000000c3"), QStringLiteral("Work laptop"), {}, false});
    QuickConnectDialog* dialog = openQuickConnect();
    ASSERT_NE(dialog, nullptr);
    HostForm* form = dialog->form();

    QTest::mouseClick(form->optionsToggle(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(form->optionsExpanded());
    EXPECT_TRUE(form->environmentChoice()->isVisible());
    EXPECT_TRUE(form->tmuxSwitch()->isVisible());
    EXPECT_EQ(form->tmuxSwitch()->subtitle(), QStringLiteral("Requires tmux on the server."));
    form->environmentChoice()->select(QStringLiteral("Development"));
    // select() takes the stored value, here the key's id, and not the shown text "Work laptop".
    form->identityChoice()->select(QStringLiteral("00000000000000c3"));
    QTest::mouseClick(form->tmuxSwitch(), Qt::LeftButton);
    type(form->addressField(), QStringLiteral("deploy@203.0.113.10"));
    QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
    const std::optional<Host> host = quickOutcome();

    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->endpoint.display(), QStringLiteral("deploy@203.0.113.10"));
    EXPECT_EQ(host->environment, QStringLiteral("Development"));
    EXPECT_EQ(host->keyId, std::optional<QString>(QStringLiteral("00000000000000c3")));
    EXPECT_TRUE(host->tmux);
    EXPECT_FALSE(workspace->isSaved(*host));
    // Checks the store as well as the list, since a write could happen without adding the host.
    EXPECT_TRUE(preferences->writes().isEmpty());
}

// Collapsing only hides the options. A switch turned on before must still count when the user
// connects.
TEST_F(QuickConnect, CollapsingTheOptionsAgainKeepsTheirValues)
{
    QuickConnectDialog* dialog = openQuickConnect();
    ASSERT_NE(dialog, nullptr);
    HostForm* form = dialog->form();
    QTest::mouseClick(form->optionsToggle(), Qt::LeftButton);
    QTest::mouseClick(form->tmuxSwitch(), Qt::LeftButton);

    // The second click on the same toggle collapses the options again.
    QTest::mouseClick(form->optionsToggle(), Qt::LeftButton);
    settle();

    EXPECT_FALSE(form->tmuxSwitch()->isVisible());
    type(form->addressField(), QStringLiteral("root@server"));
    // The address carries a user, so Enter submits from this field without the Connect button.
    QTest::keyClick(form->addressField()->input(), Qt::Key_Return);
    const std::optional<Host> host = quickOutcome();
    ASSERT_TRUE(host.has_value());
    EXPECT_TRUE(host->tmux);
}

// One way to leave the dialog, with the name its test gets.
struct Dismissal {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing. They
    // must return void, which ASSERT_TRUE requires of the function it is used in.
    void (*dismiss)(QuickConnectDialog*);
};

const Dismissal dismissals[] = {
    {"Escape",
     [](QuickConnectDialog* dialog) {
         // The key goes to the focused input and not to the dialog, as it would for a user who is
         // typing. It must still close the dialog.
         QTest::keyClick(dialog->form()->addressField()->input(), Qt::Key_Escape);
     }},
    {"ClickOutside",
     [](QuickConnectDialog* dialog) {
         // The dialog is larger than its card, so a point 5 pixels from its corner lies beside the
         // card.
         QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(5, 5));
     }},
    // A visible way out, beside Connect.
    {"CancelButton",
     [](QuickConnectDialog* dialog) {
         // A failure here leaves only this lambda. The test itself goes on and then fails on its
         // own checks.
         ASSERT_TRUE(dialog->cancelButton()->isVisible());
         EXPECT_EQ(dialog->cancelButton()->text(), QStringLiteral("Cancel"));
         EXPECT_EQ(dialog->cancelButton()->y(), dialog->connectButton()->y());
         QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
     }},
};

class QuickConnectDismissal : public HostFormFixture,
                              public ::testing::WithParamInterface<Dismissal> {};

TEST_P(QuickConnectDismissal, GivesNone)
{
    QuickConnectDialog* dialog = openQuickConnect();
    ASSERT_NE(dialog, nullptr);
    // With a complete address in place, only the way of leaving can be the reason that no host
    // comes out.
    type(dialog->form()->addressField(), QStringLiteral("root@server"));

    GetParam().dismiss(dialog);

    EXPECT_FALSE(quickOutcome().has_value());
    // The dialog must also be gone from the navigator, not just have given its result.
    EXPECT_TRUE(navigator->modals().isEmpty());
    EXPECT_TRUE(workspace->hosts().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Ways, QuickConnectDismissal, ::testing::ValuesIn(dismissals),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuickConnect, TheButtonStaysBelowTheFieldsUnlessTheWindowIsVeryShort)
{
    QuickConnectDialog* dialog = openQuickConnect();
    ASSERT_NE(dialog, nullptr);
    // Expanding the options makes the form taller, so that it no longer fits into the low windows
    // below.
    QTest::mouseClick(dialog->form()->optionsToggle(), Qt::LeftButton);
    settle();
    ASSERT_TRUE(dialog->buttonFixed());

    // Tall enough to keep the button, too short for all the fields: they scroll above it.
    window->resize(1280, 300);
    settle();
    EXPECT_TRUE(dialog->buttonFixed());
    EXPECT_TRUE(dialog->connectButton()->isVisible());
    const QRect button(dialog->connectButton()->mapTo(dialog->card(), QPoint(0, 0)),
                       dialog->connectButton()->size());
    // Visible alone would not be enough, as a widget can be cut off by its parent. The button's
    // whole rectangle must lie inside the card.
    EXPECT_TRUE(dialog->card()->rect().contains(button));

    // At this height a fixed button would leave too little room for the fields, so it gives up its
    // place.
    window->resize(1280, 120);
    settle();
    EXPECT_FALSE(dialog->buttonFixed());
    // The button now scrolls with the fields, below them.
    EXPECT_EQ(dialog->connectButton()->parentWidget(), dialog->form()->parentWidget());

    // Going back to full height must undo the move, and the button must still submit after it has
    // changed parents.
    window->resize(1280, 720);
    settle();
    EXPECT_TRUE(dialog->buttonFixed());
    type(dialog->form()->addressField(), QStringLiteral("root@server"));
    QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
    EXPECT_TRUE(quickOutcome().has_value());
}

TEST_F(QuickConnect, TheGuideOpensAboveAndTheDialogComesBackWithWhatWasTyped)
{
    QuickConnectDialog* dialog = openQuickConnect();
    ASSERT_NE(dialog, nullptr);
    type(dialog->form()->addressField(), QStringLiteral("root@server"));

    QTest::mouseClick(dialog->form()->guideButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(navigator->currentPage()->objectName(), QStringLiteral("connectionGuide"));
    // The dialog is hidden while the guide is open, but not destroyed, which is why the same
    // pointer is used again afterwards.
    EXPECT_FALSE(dialog->isVisible());

    navigator->pop();
    settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->form()->addressField()->text(), QStringLiteral("root@server"));
    // Connecting after the return shows that the dialog still works and its result was not settled
    // by the detour.
    QTest::mouseClick(dialog->connectButton(), Qt::LeftButton);
    const std::optional<Host> host = quickOutcome();
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->endpoint.username(), QStringLiteral("root"));
}

} // namespace
} // namespace mirun::ui
