#include "platform/hello_user_verification.h"
#include "platform/windows_hello_verifier.h"
#include "support/await.h"
#include "support/qt_printers.h"
#include "ui/common/navigator.h"
#include "ui/root/lock_gate.h"
#include "ui/ui_test_window.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

// The lock screen on the real Windows Hello of the machine. Where Hello is missing (wine), the
// unlock button must end in the lock screen's own "unavailable" message, with the app still
// locked.

namespace mirun::ui {

TEST(WindowsLockGate, WithoutWindowsHelloUnlockingSaysItIsUnavailable)
{
    auto hello = std::make_shared<WindowsHelloVerifier>();
    try {
        mirun::testing::await(hello->checkAvailability());
        GTEST_SKIP() << "Windows Hello is registered on this machine; unlocking needs a person";
    } catch (const VerificationUnavailable&) {
    }
    auto window = mirun::testing::shownWindow();
    auto* navigator = new Navigator;
    navigator->setRoot(new QLineEdit);
    auto* gate =
        new LockGate(navigator, std::make_shared<HelloUserVerification>(hello), window.get());
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(gate);
    gate->setLockEnabled(true);
    mirun::testing::settle();

    gate->unlock();

    ASSERT_TRUE(QTest::qWaitFor([&] { return gate->lockMessage().has_value(); }, 10000));
    EXPECT_EQ(gate->lockMessage(), std::optional<QString>(LockGate::unavailableMessage));
    EXPECT_EQ(gate->locked(), std::optional<bool>(true));
    EXPECT_TRUE(gate->covered());
}

} // namespace mirun::ui
