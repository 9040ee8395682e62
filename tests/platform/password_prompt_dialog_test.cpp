/*
 * Works the password prompt through key presses, as a user would, and checks what its task gives
 * back. Each test calls ask(), picks up the window with shownPrompt(), closes it by confirming or
 * rejecting, and awaits the task last. The outcome is the typed text or none.
 */
#include "platform/password_prompt_dialog.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun {
namespace {

using mirun::testing::await;

// Goes by visibility, so a prompt that was closed but still exists is not taken for the new one.
// Null when none is showing.
PasswordPromptDialog* shownPrompt()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<PasswordPromptDialog*>(widget);
            dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

TEST(PasswordPromptDialog, GivesTheTypedTextWhenConfirmed)
{
    auto task = PasswordPromptDialog::ask(QStringLiteral("Unlock Mirun to access your servers"),
                                          QStringLiteral("Password: "), false);
    PasswordPromptDialog* dialog = shownPrompt();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->input()->echoMode(), QLineEdit::Password);

    QTest::keyClicks(dialog->input(), QStringLiteral("s3cret pass"));
    QTest::keyClick(dialog->input(), Qt::Key_Return);

    EXPECT_EQ(await(std::move(task)), std::optional<QString>(QStringLiteral("s3cret pass")));
}

// Text is typed before Escape, so a prompt that returned its field on cancelling would be caught.
TEST(PasswordPromptDialog, GivesNoneWhenCancelled)
{
    auto task =
        PasswordPromptDialog::ask(QStringLiteral("Unlock"), QStringLiteral("Password: "), false);
    PasswordPromptDialog* dialog = shownPrompt();
    ASSERT_NE(dialog, nullptr);

    QTest::keyClicks(dialog->input(), QStringLiteral("typed"));
    QTest::keyClick(dialog->input(), Qt::Key_Escape);

    EXPECT_EQ(await(std::move(task)), std::nullopt);
}

// The last argument of ask() decides the echo: true shows the typed text, false hides it as in the
// first test.
TEST(PasswordPromptDialog, AnEchoPromptShowsItsText)
{
    auto task = PasswordPromptDialog::ask(QStringLiteral("Unlock"),
                                          QStringLiteral("Verification code: "), true);
    PasswordPromptDialog* dialog = shownPrompt();
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(dialog->input()->echoMode(), QLineEdit::Normal);
    dialog->reject();
    EXPECT_EQ(await(std::move(task)), std::nullopt);
}

TEST(PasswordPromptDialog, AskingAgainSaysWhyAndTheFirstAskingSaysNothing)
{
    for (const QString& alert :
         {QString(), QStringLiteral("That password was not accepted. Try again.")}) {
        auto task = PasswordPromptDialog::ask(QStringLiteral("Unlock"),
                                              QStringLiteral("Password: "), false, alert);
        PasswordPromptDialog* dialog = shownPrompt();
        ASSERT_NE(dialog, nullptr);

        if (alert.isEmpty()) {
            // Without an alert the label is not there at all, instead of being present but empty.
            EXPECT_EQ(dialog->alertLabel(), nullptr);
        } else {
            ASSERT_NE(dialog->alertLabel(), nullptr);
            EXPECT_EQ(dialog->alertLabel()->text(), alert);
            // True only if the windows and widgets around the label are showing too, which setting
            // its text alone would not prove.
            EXPECT_TRUE(dialog->alertLabel()->isVisible());
        }
        // Closed in every round, so the next round's search finds the next prompt.
        dialog->reject();
        EXPECT_EQ(await(std::move(task)), std::nullopt);
    }
}

} // namespace
} // namespace mirun
