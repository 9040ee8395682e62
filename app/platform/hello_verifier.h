#pragma once

// Windows Hello's consent verifier as the program sees it: its availability and one
// verification request, with the values Windows reports. WindowsHelloVerifier is the real one;
// tests give HelloUserVerification their own.

#include <QCoro/QCoroTask>
#include <QString>

namespace mirun {

// Windows.Security.Credentials.UI.UserConsentVerifierAvailability, same values.
enum class HelloAvailability {
    available = 0,
    deviceNotPresent = 1,
    notConfiguredForUser = 2,
    disabledByPolicy = 3,
    deviceBusy = 4,
};

// Windows.Security.Credentials.UI.UserConsentVerificationResult, same values.
enum class HelloResult {
    verified = 0,
    deviceNotPresent = 1,
    notConfiguredForUser = 2,
    disabledByPolicy = 3,
    deviceBusy = 4,
    retriesExhausted = 5,
    canceled = 6,
};

class HelloVerifier {
public:
    virtual ~HelloVerifier() = default;

    // Both throw VerificationUnavailable when Windows Hello cannot be reached at all (its class
    // is not registered, the call fails).
    virtual QCoro::Task<HelloAvailability> checkAvailability() = 0;
    virtual QCoro::Task<HelloResult> requestVerification(QString message) = 0;
};

} // namespace mirun
