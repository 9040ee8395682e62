/*
 * Drives the modal form that fields() opens over a host widget, from the first focus to the
 * answer. Each test with a host starts the task, finds the dialog among the host's descendants,
 * acts on it by mouse, keys or direct calls, and then awaits the task. A submit yields the typed
 * texts and the check box state, and a dismissal yields no value. A test that leaves the dialog
 * open must dismiss it before awaiting, since the task finishes only when the dialog does.
 */
#include "support/await.h"
#include "support/qt_printers.h"
#include "ui/common/form_dialog.h"
#include "ui/common/text_field.h"
#include "ui/ui_test_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::await;
using mirun::testing::settle;
using mirun::testing::shownWindow;

// Settles first so that pending events are handled before the search. The result is null when no
// dialog lies under the host, so callers assert on it before use.
FormDialog* openDialog(QWidget* host)
{
    settle();
    return host->findChild<FormDialog*>();
}

// The positional values are label, initial text, hidden input, may be empty, and placeholder. The
// order matters: two neighbouring bools would swap without a compile error.
FieldSpec required(const QString& label, const QString& value = {})
{
    return {label, value, false, false, std::nullopt};
}

// Differs from required() only in the fourth value, which lets the field be submitted empty.
FieldSpec optional(const QString& label, const QString& value = {})
{
    return {label, value, false, true, std::nullopt};
}

// Only the first field is required. The two passphrase fields are hidden and may stay empty, so an
// untouched submit can fail on index 0 alone.
QList<FieldSpec> keySpecs()
{
    return {
        required(QStringLiteral("Key name")),
        {QStringLiteral("Passphrase (optional)"), {}, true, true, std::nullopt},
        {QStringLiteral("Confirm passphrase"), {}, true, true, std::nullopt},
    };
}

// Clicks the action button with all three fields untouched and checks that the refusal is reported
// under the key name while the two optional fields stay without an error.
TEST(Fields, SubmittingWithAnEmptyRequiredFieldKeepsTheDialogOpenWithTheErrorUnderThatFieldOnly)
{
    auto window = shownWindow();
    FormOptions options;
    options.action = QStringLiteral("Generate");
    auto task = fields(window.get(), QStringLiteral("Generate Ed25519 key"), keySpecs(), options);
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);

    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    settle();

    ASSERT_FALSE(dialog->isClosed());
    EXPECT_EQ(dialog->fieldWidgets()[0]->error(), QStringLiteral("Enter a value"));
    EXPECT_EQ(dialog->fieldWidgets()[1]->error(), QString());
    EXPECT_EQ(dialog->fieldWidgets()[2]->error(), QString());
    // The refused submit left the task pending, so it is ended by hand. Awaiting it without this
    // would wait for an answer nobody gives.
    dialog->dismiss();
    EXPECT_FALSE(await(std::move(task)).has_value());
}

// One form and what is typed into it. The texts in typed go to the fields by index, so there must
// not be more of them than specs.
struct ValidationCase {
    const char* name;
    QList<FieldSpec> specs;
    QStringList typed;
    bool submits;
};

class FieldsValidation : public ::testing::TestWithParam<ValidationCase> {};

// Submits each form through submit() instead of a click, then checks three things against the
// case: whether the dialog closed, whether the task has a value, and whether the values equal the
// typed texts in field order.
TEST_P(FieldsValidation, OnlyEmptyRequiredFieldsBlockTheSubmit)
{
    const ValidationCase& c = GetParam();
    auto window = shownWindow();
    auto task = fields(window.get(), QStringLiteral("Form"), c.specs);
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < c.typed.size(); ++i) {
        // Clearing first makes the field hold exactly the typed text. An empty text then leaves
        // the field empty, since keyClicks sends nothing for it.
        dialog->fieldWidgets()[i]->input()->clear();
        QTest::keyClicks(dialog->fieldWidgets()[i]->input(), c.typed[i]);
    }

    dialog->submit();
    settle();

    EXPECT_EQ(dialog->isClosed(), c.submits);
    // Only a refused form is still open here and needs ending. A submitted one has already settled
    // its answer.
    if (!c.submits)
        dialog->dismiss();
    const std::optional<Answers> answers = await(std::move(task));
    EXPECT_EQ(answers.has_value(), c.submits);
    if (answers) {
        EXPECT_EQ(answers->values, c.typed);
    }
}

// Three spaces count as a value, so the check for emptiness does not trim. A form without fields
// submits and gives an empty list. The names become part of the test names, so they must be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FieldsValidation,
    ::testing::Values(
        ValidationCase{"RequiredFilled", {required("Name")}, {"web"}, true},
        ValidationCase{"RequiredEmpty", {required("Name")}, {""}, false},
        ValidationCase{"SpacesAreAValue", {required("Name")}, {"   "}, true},
        ValidationCase{"OptionalEmpty", {optional("Comment")}, {""}, true},
        ValidationCase{
            "SecondRequiredEmpty", {required("Name"), required("Command")}, {"web", ""}, false},
        ValidationCase{"MixedFilled", {required("Name"), optional("Comment")}, {"web", ""}, true},
        ValidationCase{"NoFields", {}, {}, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers the optional parts of a form together: action text, check box, note, hidden input and
// placeholder. The second field is never typed into, so its answer shows that an initial value is
// returned as it stands.
TEST(Fields, AnswersCarryTheTextsAsTypedAndTheCheckBoxState)
{
    auto window = shownWindow();
    FormOptions options;
    options.action = QStringLiteral("Connect");
    options.checkLabel = QStringLiteral("Save password on this device");
    options.note = QStringLiteral("alice@example.com:22");
    auto task = fields(window.get(), QStringLiteral("Password for alice"),
                       {{QStringLiteral("Password"), {}, true, false, std::nullopt},
                        {QStringLiteral("Comment"), QStringLiteral("kept"), false, true,
                         QStringLiteral("a hint")}},
                       options);
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Connect"));
    EXPECT_EQ(dialog->fieldWidgets()[0]->input()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog->fieldWidgets()[1]->input()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(dialog->fieldWidgets()[1]->input()->placeholderText(), QStringLiteral("a hint"));
    EXPECT_FALSE(dialog->checkBox()->isChecked());
    // The note is searched for among the texts of all labels in the dialog, so the test does not
    // depend on which label shows it.
    QStringList shownTexts;
    for (const QLabel* label : dialog->findChildren<QLabel*>())
        shownTexts.append(label->text());
    EXPECT_TRUE(shownTexts.contains(QStringLiteral("alice@example.com:22")));
    // The two spaces on each side must come back in the answer, because a password may begin or
    // end with a space.
    QTest::keyClicks(dialog->fieldWidgets()[0]->input(), QStringLiteral("  secret  "));
    dialog->checkBox()->setChecked(true);
    QTest::mouseClick(dialog->actionButton(), Qt::LeftButton);
    const std::optional<Answers> answers = await(std::move(task));

    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(answers->values, (QStringList{QStringLiteral("  secret  "), QStringLiteral("kept")}));
    EXPECT_TRUE(answers->checked);
}

// Passes no options at all, so both the missing check box and the "Save" text are defaults. The
// initial "a.txt" satisfies the required field, which lets submit() succeed without typing.
TEST(Fields, WithoutACheckBoxCheckedIsFalseAndTheDefaultActionIsSave)
{
    auto window = shownWindow();
    auto task = fields(window.get(), QStringLiteral("Rename"),
                       {required(QStringLiteral("Name"), QStringLiteral("a.txt"))});
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);

    EXPECT_EQ(dialog->checkBox(), nullptr);
    EXPECT_EQ(dialog->actionButton()->text(), QStringLiteral("Save"));
    dialog->submit();
    const std::optional<Answers> answers = await(std::move(task));

    ASSERT_TRUE(answers.has_value());
    EXPECT_FALSE(answers->checked);
}

// Return means two things depending on the field: in the first it moves the focus and leaves the
// dialog open, in the last it submits. Both fields are filled before their Return, so validation
// does not get in the way.
TEST(Fields, TheFirstFieldHasTheFocusAndDoneMovesToTheNextFieldThenSubmits)
{
    auto window = shownWindow();
    auto task = fields(window.get(), QStringLiteral("New snippet"),
                       {required(QStringLiteral("Name")), required(QStringLiteral("Command"))});
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);
    QLineEdit* first = dialog->fieldWidgets()[0]->input();
    QLineEdit* second = dialog->fieldWidgets()[1]->input();
    EXPECT_TRUE(first->hasFocus());

    QTest::keyClicks(first, QStringLiteral("logs"));
    QTest::keyClick(first, Qt::Key_Return);
    // The focus is checked only after pending events have run, so a move that is queued counts
    // too.
    settle();
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_TRUE(second->hasFocus());
    QTest::keyClicks(second, QStringLiteral("journalctl -f"));
    QTest::keyClick(second, Qt::Key_Return);
    const std::optional<Answers> answers = await(std::move(task));

    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(answers->values,
              (QStringList{QStringLiteral("logs"), QStringLiteral("journalctl -f")}));
}

// The answer must be "60". If the cursor merely stood behind the initial text, typing would give
// "3060", so the first field has to start in a state where the first key replaces its content.
TEST(Fields, TypingIntoAFirstFieldThatStartsWithAValueReplacesIt)
{
    auto window = shownWindow();
    auto task = fields(window.get(), QStringLiteral("Keepalive interval"),
                       {required(QStringLiteral("Seconds"), QStringLiteral("30"))});
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);
    QLineEdit* seconds = dialog->fieldWidgets()[0]->input();
    ASSERT_TRUE(seconds->hasFocus());

    QTest::keyClicks(seconds, QStringLiteral("60"));
    QTest::keyClick(seconds, Qt::Key_Return);

    const std::optional<Answers> answers = await(std::move(task));
    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(answers->values, QStringList{QStringLiteral("60")});
}

// With a single field the first is also the last, so Return submits at once. The empty value must
// then be refused with the same message that a click on the action button gives.
TEST(Fields, DoneOnTheLastFieldValidatesLikeTheActionButton)
{
    auto window = shownWindow();
    auto task =
        fields(window.get(), QStringLiteral("New folder"), {required(QStringLiteral("Name"))});
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);

    QTest::keyClick(dialog->fieldWidgets()[0]->input(), Qt::Key_Return);
    settle();

    EXPECT_FALSE(dialog->isClosed());
    EXPECT_EQ(dialog->fieldWidgets()[0]->error(), QStringLiteral("Enter a value"));
    dialog->dismiss();
    EXPECT_FALSE(await(std::move(task)).has_value());
}

// The order is tied to the table in dismissalName, which uses the enumerator's value as its index.
// A new way to dismiss needs an entry at the same place there, and one in the list of the suite.
enum class Dismissal { cancelButton, escape, outsideClick, hostGone };

// Turns the parameter into the readable end of the test name. For example, outsideClick has the
// value 2 and gives "OutsideClick".
std::string dismissalName(const ::testing::TestParamInfo<Dismissal>& info)
{
    static const char* const names[] = {"CancelButton", "Escape", "OutsideClick", "HostGone"};
    return names[static_cast<int>(info.param)];
}

class FieldsDismissal : public ::testing::TestWithParam<Dismissal> {};

// The field starts with "x", so the form could be submitted as it is. The missing value therefore
// comes from the dismissal and not from validation.
TEST_P(FieldsDismissal, GivesNone)
{
    auto window = shownWindow();
    auto task = fields(window.get(), QStringLiteral("Rename"),
                       {required(QStringLiteral("Name"), QStringLiteral("x"))});
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);

    switch (GetParam()) {
    case Dismissal::cancelButton:
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        break;
    case Dismissal::escape:
        // The key goes to the focused input and not to the dialog, so Escape has to work while
        // somebody is typing.
        QTest::keyClick(dialog->fieldWidgets()[0]->input(), Qt::Key_Escape);
        break;
    case Dismissal::outsideClick:
        // The point is in the dialog's own coordinates, close to its top left corner and so beside
        // the card. The dialog widget itself receives the click, which means it spans the area
        // around the card too.
        QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, QPoint(3, 3));
        break;
    case Dismissal::hostGone:
        // Destroys the host while the task is still waiting. The dialog pointer must not be used
        // after this, and the code below the switch touches only the task.
        window.reset();
        break;
    }

    EXPECT_FALSE(await(std::move(task)).has_value());
}

INSTANTIATE_TEST_SUITE_P(Ways, FieldsDismissal,
                         ::testing::Values(Dismissal::cancelButton, Dismissal::escape,
                                           Dismissal::outsideClick, Dismissal::hostGone),
                         dismissalName);

// The counterpart of the outside click. The event is sent to the dialog widget with a position on
// the card, so the dialog has to decide by position and cannot rely on a child having taken the
// click.
TEST(Fields, AClickInsideTheCardDoesNotDismiss)
{
    auto window = shownWindow();
    auto task = fields(window.get(), QStringLiteral("Rename"),
                       {required(QStringLiteral("Name"), QStringLiteral("x"))});
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);

    QTest::mouseClick(dialog, Qt::LeftButton, Qt::NoModifier, dialog->card()->geometry().center());
    settle();

    EXPECT_FALSE(dialog->isClosed());
    dialog->dismiss();
    EXPECT_FALSE(await(std::move(task)).has_value());
}

// A visible field next to the dialog in the same window gives Tab somewhere to escape to. Without
// it the test could pass simply because nothing else takes the focus.
TEST(Fields, TabStaysInsideTheDialog)
{
    auto window = shownWindow();
    auto* outside = new QLineEdit(window.get());
    outside->show();
    auto task = fields(window.get(), QStringLiteral("Form"),
                       {required(QStringLiteral("A"), QStringLiteral("a")),
                        required(QStringLiteral("B"), QStringLiteral("b"))});
    FormDialog* dialog = openDialog(window.get());
    ASSERT_NE(dialog, nullptr);

    // Six presses are more than the two fields and two buttons, so the focus has to wrap around at
    // least once. The key goes to whichever widget has the focus at that moment, as real typing
    // would.
    for (int i = 0; i < 6; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(dialog->isAncestorOf(QApplication::focusWidget()));
    }

    dialog->dismiss();
    EXPECT_FALSE(await(std::move(task)).has_value());
}

// Without a host there is nothing to open a dialog on, so the task must finish by itself with no
// value. Nothing here could dismiss it.
TEST(Fields, ANullPositionGivesNoneWithoutADialog)
{
    EXPECT_FALSE(await(fields(nullptr, QStringLiteral("Form"), {required(QStringLiteral("A"))}))
                     .has_value());
}

} // namespace
} // namespace mirun::ui
