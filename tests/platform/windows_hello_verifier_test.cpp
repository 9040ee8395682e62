#include "platform/hello_user_verification.h"
#include "platform/windows_hello_verifier.h"
#include "support/await.h"

#include <gtest/gtest.h>

using namespace mirun;
using mirun::testing::await;

// The real WinRT calls. Where the UserConsentVerifier class is not registered (wine), both
// calls must fail as unavailable, which the screens turn into their own messages. Where it
// is, a verification would open Windows Hello's dialog, which needs a person.

TEST(WindowsHelloVerifier, WithoutHelloEveryCallIsUnavailable)
{
    auto hello = std::make_shared<WindowsHelloVerifier>();
    HelloUserVerification verification(hello);
    try {
        const HelloAvailability availability = await(hello->checkAvailability());
        GTEST_SKIP() << "Windows Hello is registered on this machine (availability "
                     << static_cast<int>(availability) << "); verifying needs a person at it";
    } catch (const VerificationUnavailable&) {
    }

    EXPECT_THROW(
        await(hello->requestVerification(QStringLiteral("Unlock Mirun to access your servers"))),
        VerificationUnavailable);
    EXPECT_THROW(await(verification.enrolledMethods()), VerificationUnavailable);
    EXPECT_THROW(await(verification.verify(QStringLiteral("Enable Mirun app lock"))),
                 VerificationUnavailable);
}
