/*
 * Exercises the gate that puts a lock screen over the app, using a fake verifier whose answers the
 * tests choose. Three values are checked separately: locked, which has no value until the lock is
 * first turned on; obscured, which follows lifecycle events; and covered, which is what the user
 * meets. With the lock on, the gate covers the app when it is locked or obscured; with the lock
 * off it covers nothing. Tests usually build a Gate, choose an answer, then call unlock or send
 * lifecycle events and read the three values.
 */
#include "support/await.h"
#include "support/platform/fake_user_verification.h"
#include "support/qt_printers.h"
#include "ui/common/form_dialog.h"
#include "ui/common/navigator.h"
#include "ui/root/lock_gate.h"
#include "ui/root/lock_screen.h"
#include "ui/ui_test_window.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace mirun::ui {
namespace {

using mirun::testing::FakeUserVerification;
using mirun::testing::settle;
using Answer = FakeUserVerification::Answer;
using State = AppLifecycleState;

// Puts a LockGate with one page into a shown window. The gate is a plain pointer to a child of the
// window, so it stays valid only as long as the window does.
struct Gate {
    std::shared_ptr<FakeUserVerification> verification = std::make_shared<FakeUserVerification>();
    std::unique_ptr<QWidget> window = mirun::testing::shownWindow();
    Navigator* navigator = new Navigator;
    LockGate* gate = nullptr;

    explicit Gate(bool lockEnabled)
    {
        // The page is a line edit so that the focus test has something that can take keyboard
        // input; that test casts the current page back to QLineEdit.
        navigator->setRoot(new QLineEdit);
        gate = new LockGate(navigator, verification, window.get());
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(gate);
        gate->setLockEnabled(lockEnabled);
        settle();
    }

    void unlock()
    {
        // unlock() can return before the verifier has answered, so the result is read only after
        // settling. While the fake holds its requests, the unlock is still running when this
        // helper returns.
        gate->unlock();
        settle();
    }
};

TEST(LockGate, WithTheLockOnTheAppStartsLockedAndCovered)
{
    Gate g(true);

    EXPECT_EQ(g.gate->locked(), std::optional<bool>(true));
    EXPECT_TRUE(g.gate->covered());
    EXPECT_FALSE(g.navigator->isVisible());
    EXPECT_TRUE(g.gate->lockScreen()->isVisible());
    EXPECT_EQ(g.gate->lockScreen()->unlockButton()->text(), QStringLiteral("Unlock Mirun"));
    EXPECT_EQ(g.gate->lockMessage(), std::nullopt);
}

TEST(LockGate, WithTheLockOffNothingIsCoveredAndLockedHasNoValue)
{
    Gate g(false);

    // No value means the lock has not been on in this run. That differs from false, which means it
    // was on and has been unlocked.
    EXPECT_EQ(g.gate->locked(), std::nullopt);
    EXPECT_FALSE(g.gate->covered());
    EXPECT_TRUE(g.navigator->isVisible());
    EXPECT_FALSE(g.gate->lockScreen()->isVisible());
}

TEST(LockGate, TurningTheLockOnForTheFirstTimeInARunLocksAtOnce)
{
    Gate g(false);

    // Here locked goes from no value to true, and that step is what locks the app. Once it holds a
    // value, turning the setting on leaves it alone.
    g.gate->setLockEnabled(true);

    EXPECT_EQ(g.gate->locked(), std::optional<bool>(true));
    EXPECT_TRUE(g.gate->covered());
}

TEST(LockGate, TurningTheLockOffUncoversAtOnceWhateverLockedHolds)
{
    Gate g(true);

    g.gate->setLockEnabled(false);

    // Turning the setting off is not an unlock: locked keeps its true, and only the cover goes
    // away.
    EXPECT_EQ(g.gate->locked(), std::optional<bool>(true));
    EXPECT_FALSE(g.gate->covered());
    EXPECT_TRUE(g.navigator->isVisible());
}

TEST(LockGate, AfterAnUnlockTurningTheSettingOffAndOnDoesNotLockByItself)
{
    Gate g(true);
    g.unlock();
    ASSERT_FALSE(g.gate->covered());

    // The unlock left locked at false, so it has a value and turning the setting on again does not
    // replace it.
    g.gate->setLockEnabled(false);
    g.gate->setLockEnabled(true);

    EXPECT_EQ(g.gate->locked(), std::optional<bool>(false));
    EXPECT_FALSE(g.gate->covered());
}

TEST(LockGate, ASuccessfulUnlockClearsLockedObscuredAndTheMessage)
{
    Gate g(true);
    // The refused attempt comes first so that there is a message to clear; without it the later
    // check for no message would prove nothing.
    g.verification->answerWith(Answer::refused);
    g.unlock();
    ASSERT_TRUE(g.gate->lockMessage().has_value());

    g.verification->answerWith(Answer::verified);
    g.unlock();

    EXPECT_EQ(g.gate->locked(), std::optional<bool>(false));
    EXPECT_FALSE(g.gate->obscured());
    EXPECT_EQ(g.gate->lockMessage(), std::nullopt);
    EXPECT_FALSE(g.gate->covered());
    EXPECT_TRUE(g.navigator->isVisible());
    EXPECT_EQ(g.verification->reasons().back(),
              QStringLiteral("Unlock Mirun to access your servers"));
}

TEST(LockGate, ACancelledUnlockKeepsTheLockWithTheCancelMessageAndTheButtonUsable)
{
    Gate g(true);
    g.verification->answerWith(Answer::refused);

    // Clicks the button instead of calling unlock(), so the connection from the lock screen to the
    // gate is tested too.
    QTest::mouseClick(g.gate->lockScreen()->unlockButton(), Qt::LeftButton);
    settle();

    EXPECT_EQ(g.gate->locked(), std::optional<bool>(true));
    EXPECT_TRUE(g.gate->covered());
    EXPECT_EQ(g.gate->lockMessage(),
              std::optional<QString>(QStringLiteral("Unlock was cancelled. Try again.")));
    EXPECT_EQ(g.gate->lockScreen()->message(), QStringLiteral("Unlock was cancelled. Try again."));
    EXPECT_TRUE(g.gate->lockScreen()->unlockButton()->isEnabled());
    EXPECT_FALSE(g.gate->unlocking());
}

TEST(LockGate, EnterOnTheFocusedUnlockButtonUnlocks)
{
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Each key gets a new gate, because after the first unlock the second key would have
        // nothing left to prove.
        Gate g(true);
        QPushButton* button = g.gate->lockScreen()->unlockButton();
        button->setFocus(Qt::TabFocusReason);
        settle();
        ASSERT_TRUE(button->hasFocus());

        QTest::keyClick(button, key);
        settle();

        // One key press must lead to exactly one request, since the fake records a reason for
        // each.
        EXPECT_EQ(g.verification->reasons().size(), 1) << key;
        EXPECT_EQ(g.gate->locked(), std::optional<bool>(false)) << key;
        EXPECT_FALSE(g.gate->covered()) << key;
    }
}

TEST(LockGate, AFailingVerifierGivesTheUnavailableMessageAndLeavesLockedAsItWas)
{
    Gate g(true);
    // A verifier that cannot run is reported with a different message from a refusal, but both
    // leave the app locked and allow another attempt.
    g.verification->answerWith(Answer::unavailable);

    g.unlock();

    EXPECT_EQ(g.gate->locked(), std::optional<bool>(true));
    EXPECT_TRUE(g.gate->covered());
    EXPECT_EQ(g.gate->lockMessage(),
              std::optional<QString>(QStringLiteral(
                  "Windows Hello is unavailable. Check your Windows sign-in settings and retry.")));
    EXPECT_FALSE(g.gate->unlocking());
}

TEST(LockGate, WhileUnlockingTheButtonIsDisabledAndASecondUnlockDoesNothing)
{
    Gate g(true);
    // With hold on, the request stays open until release(), which keeps the gate in its unlocking
    // state. The second unlock must stop before it reaches the verifier, so only one reason is
    // recorded.
    g.verification->hold(true);

    g.unlock();
    g.unlock();

    EXPECT_TRUE(g.gate->unlocking());
    EXPECT_FALSE(g.gate->lockScreen()->unlockButton()->isEnabled());
    EXPECT_EQ(g.verification->reasons().size(), 1);
    ASSERT_TRUE(g.verification->release(Answer::verified));
    settle();
    EXPECT_FALSE(g.gate->unlocking());
    EXPECT_FALSE(g.gate->covered());
}

TEST(LockGate, LifecycleEventsWhileUnlockingChangeNothing)
{
    Gate g(true);
    g.verification->hold(true);
    g.unlock();

    // The list contains states that would normally lock and ends with one that would obscure, so
    // handling any of them during an unlock could leave a trace in the values checked below.
    for (State state :
         {State::inactive, State::hidden, State::paused, State::resumed, State::inactive})
        g.gate->handleLifecycle(state);

    EXPECT_FALSE(g.gate->obscured());
    g.verification->release(Answer::verified);
    settle();
    EXPECT_FALSE(g.gate->covered());
    EXPECT_EQ(g.gate->locked(), std::optional<bool>(false));
}

TEST(LockGate, AVerificationThatEndsAfterTheGateIsGoneChangesNothing)
{
    auto verification = std::make_shared<FakeUserVerification>();
    verification->hold(true);
    QWidget parent;
    // Built by hand instead of through Gate, so the gate can be deleted alone while its request is
    // open. The test keeps its own reference to the verifier, which therefore outlives the gate.
    auto* gate = new LockGate(new QWidget, verification, &parent);
    gate->setLockEnabled(true);
    gate->unlock();
    ASSERT_EQ(verification->waiting(), 1);

    delete gate;
    const bool answered = verification->release(Answer::verified);
    settle();

    // The answer reached the flow, which ended without building anything into the gate's place.
    EXPECT_TRUE(answered);
    EXPECT_EQ(verification->waiting(), 0);
    EXPECT_TRUE(parent.findChildren<QObject*>().isEmpty());
}

// One row of the rule table: the events are sent in order to an unlocked gate, and the three flags
// are the values expected afterwards. The name becomes part of the test's name, so it must be
// unique and use only letters and digits.
struct LifecycleCase {
    const char* name;
    std::vector<State> events;
    bool locked;
    bool obscured;
    bool covered;
};

class LockGateLifecycle : public ::testing::TestWithParam<LifecycleCase> {};

TEST_P(LockGateLifecycle, FollowsTheLifecycleRules)
{
    const LifecycleCase& c = GetParam();
    Gate g(true);
    // Starts from an unlocked gate; otherwise locked would already be true and the rows that lock
    // would pass without any event.
    g.unlock();
    ASSERT_FALSE(g.gate->covered());

    for (State state : c.events)
        g.gate->handleLifecycle(state);

    EXPECT_EQ(g.gate->locked(), std::optional<bool>(c.locked));
    EXPECT_EQ(g.gate->obscured(), c.obscured);
    EXPECT_EQ(g.gate->covered(), c.covered);
    EXPECT_EQ(g.navigator->isVisible(), !c.covered);
}

// Inactive and detached only obscure, while hidden and paused also lock. Resumed clears obscured
// but never locked: hidden sets both to true, then resumed leaves locked true and obscured false,
// so the gate still covers the app until an unlock.
INSTANTIATE_TEST_SUITE_P(
    Rules, LockGateLifecycle,
    ::testing::Values(
        LifecycleCase{"InactiveCoversWithoutLocking", {State::inactive}, false, true, true},
        LifecycleCase{"InactiveThenResumedUncoversWithoutVerification",
                      {State::inactive, State::resumed},
                      false,
                      false,
                      false},
        LifecycleCase{"DetachedCoversWithoutLocking", {State::detached}, false, true, true},
        LifecycleCase{"HiddenLocks", {State::hidden}, true, true, true},
        LifecycleCase{
            "HiddenThenResumedStaysLocked", {State::hidden, State::resumed}, true, false, true},
        LifecycleCase{"PausedLocks", {State::paused}, true, true, true},
        LifecycleCase{"PausedThenResumedStaysLocked",
                      {State::inactive, State::paused, State::resumed},
                      true,
                      false,
                      true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LockGate, WithTheLockOffLifecycleEventsAreIgnored)
{
    Gate g(false);

    g.gate->handleLifecycle(State::hidden);

    // The event must not give locked a value either, or the gate would no longer treat the next
    // switch-on as the first.
    EXPECT_EQ(g.gate->locked(), std::nullopt);
    EXPECT_FALSE(g.gate->obscured());
    EXPECT_FALSE(g.gate->covered());
}

TEST(LockGate, CoversDialogsAsWellAsPagesAndKeepsThemAlive)
{
    Gate g(true);
    g.unlock();
    // The task stays open as long as the dialog does, so it shows whether covering the app ended
    // the dialog.
    auto task = fields(g.navigator->currentPage(), QStringLiteral("Rename"),
                       {{QStringLiteral("Name"), QStringLiteral("a"), false, false, std::nullopt}});
    settle();
    auto* dialog = g.navigator->findChild<FormDialog*>();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(dialog->isVisible());

    g.gate->handleLifecycle(State::hidden);

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(g.navigator->currentPage()->isVisible());
    // Hidden is not closed: the dialog keeps its state and returns after the unlock. Only
    // dismiss() ends the task, which then yields no value.
    EXPECT_FALSE(dialog->isClosed());
    EXPECT_TRUE(g.gate->lockScreen()->isVisible());
    g.unlock();
    EXPECT_TRUE(dialog->isVisible());
    dialog->dismiss();
    EXPECT_FALSE(mirun::testing::await(std::move(task)).has_value());
}

TEST(LockGate, CoveredContentCannotTakeTheFocusAndGetsItBackAfterUnlock)
{
    Gate g(true);
    g.unlock();
    auto* input = qobject_cast<QLineEdit*>(g.navigator->currentPage());
    input->setFocus();
    settle();
    ASSERT_TRUE(input->hasFocus());

    g.gate->handleLifecycle(State::hidden);
    // Asks for the focus while the page is covered, which must have no effect. After the unlock
    // the input regains it without another setFocus call from the test.
    input->setFocus();
    settle();
    EXPECT_FALSE(input->hasFocus());

    g.unlock();
    EXPECT_TRUE(input->hasFocus());
}

} // namespace
} // namespace mirun::ui
