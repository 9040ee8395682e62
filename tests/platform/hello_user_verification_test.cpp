/*
 * Checks how Windows Hello's answers turn into the application's own terms, with a scripted
 * verifier in place of the real one. Each test sets the fake's fields, hands it to
 * HelloUserVerification through a shared pointer, and keeps its own pointer to read back what was
 * asked. An answer can end in one of two ways: an ordinary result (a list of methods, or true or
 * false), or VerificationUnavailable when Hello could not give a verdict.
 */
#include "platform/hello_user_verification.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <gtest/gtest.h>

using namespace mirun;
using mirun::testing::await;

namespace {

// Stands where Windows Hello answers: each call returns what the test set, or fails like an
// unreachable Hello.
class ScriptedHello : public HelloVerifier {
public:
    // Being a coroutine, it keeps the exception in the task, so the caller meets it on awaiting
    // and not at the call itself.
    QCoro::Task<HelloAvailability> checkAvailability() override
    {
        if (unreachable)
            throw VerificationUnavailable(QStringLiteral("not registered"));
        co_return availability;
    }

    QCoro::Task<HelloResult> requestVerification(QString message) override
    {
        // Recorded before the failure check, so a request that fails still leaves its message
        // here.
        messages.append(message);
        if (unreachable)
            throw VerificationUnavailable(QStringLiteral("not registered"));
        co_return result;
    }

    // The defaults describe a Hello that works and says yes; a test changes only the field it is
    // about.
    bool unreachable = false;
    HelloAvailability availability = HelloAvailability::available;
    HelloResult result = HelloResult::verified;
    QStringList messages;
};

} // namespace

struct HelloAvailabilityCase {
    HelloAvailability availability;
    // Whether enrolledMethods() gives a non-empty list; which methods are in it is not compared.
    bool hasMethods;
};

class HelloAvailabilityTable : public ::testing::TestWithParam<HelloAvailabilityCase> {};

TEST_P(HelloAvailabilityTable, EnrolledMethodsFollowWindows)
{
    auto hello = std::make_shared<ScriptedHello>();
    hello->availability = GetParam().availability;
    HelloUserVerification verification(hello);

    const auto methods = await(verification.enrolledMethods());

    EXPECT_EQ(!methods.isEmpty(), GetParam().hasMethods);
}

INSTANTIATE_TEST_SUITE_P(
    HelloUserVerification, HelloAvailabilityTable,
    ::testing::Values(HelloAvailabilityCase{HelloAvailability::available, true},
                      HelloAvailabilityCase{HelloAvailability::deviceNotPresent, false},
                      HelloAvailabilityCase{HelloAvailability::notConfiguredForUser, false},
                      HelloAvailabilityCase{HelloAvailability::disabledByPolicy, false}));

// A busy device is left out of the table above because it gives an exception, not an empty list:
// an empty list would claim that the user has nothing set up.
TEST(HelloUserVerification, BusyDeviceIsUnavailableRatherThanNotSetUp)
{
    auto hello = std::make_shared<ScriptedHello>();
    hello->availability = HelloAvailability::deviceBusy;
    HelloUserVerification verification(hello);

    EXPECT_THROW(await(verification.enrolledMethods()), VerificationUnavailable);
}

TEST(HelloUserVerification, VerificationResultsBecomeSuccessRefusalOrUnavailable)
{
    struct Case {
        HelloResult result;
        std::optional<bool> verified; // none: VerificationUnavailable
    };
    const Case cases[] = {
        {HelloResult::verified, true},
        {HelloResult::canceled, false},
        {HelloResult::retriesExhausted, false},
        {HelloResult::deviceNotPresent, std::nullopt},
        {HelloResult::notConfiguredForUser, std::nullopt},
        {HelloResult::disabledByPolicy, std::nullopt},
        {HelloResult::deviceBusy, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.result));
        // A new fake for each case, so no answer carries over from the one before.
        auto hello = std::make_shared<ScriptedHello>();
        hello->result = c.result;
        HelloUserVerification verification(hello);

        // Cancelling and running out of retries are refusals by the user, hence false. The last
        // four results mean that nobody was checked, hence the exception.
        if (c.verified) {
            EXPECT_EQ(
                await(verification.verify(QStringLiteral("Unlock Mirun to access your servers"))),
                *c.verified);
        } else {
            EXPECT_THROW(await(verification.verify(QStringLiteral("Unlock"))),
                         VerificationUnavailable);
        }
    }
}

TEST(HelloUserVerification, ReasonIsWhatWindowsShows)
{
    auto hello = std::make_shared<ScriptedHello>();
    HelloUserVerification verification(hello);

    await(verification.verify(QStringLiteral("Enable Mirun app lock")));

    // Comparing the whole list also proves that one verification makes exactly one request.
    EXPECT_EQ(hello->messages, QStringList{QStringLiteral("Enable Mirun app lock")});
}

TEST(HelloUserVerification, UnreachableHelloIsUnavailableForBothCalls)
{
    auto hello = std::make_shared<ScriptedHello>();
    hello->unreachable = true;
    HelloUserVerification verification(hello);

    EXPECT_THROW(await(verification.enrolledMethods()), VerificationUnavailable);
    EXPECT_THROW(await(verification.verify(QStringLiteral("Unlock"))), VerificationUnavailable);
}
