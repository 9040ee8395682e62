#pragma once

#include "platform/hello_verifier.h"

namespace mirun {

// Windows Hello through the WinRT ABI: the UserConsentVerifier class's static interface, which
// mingw-w64 has no header for, is declared in the source. Each call activates the class
// afresh; where it is not registered (older Windows, wine) the calls throw
// VerificationUnavailable.
class WindowsHelloVerifier : public HelloVerifier {
public:
    QCoro::Task<HelloAvailability> checkAvailability() override;
    QCoro::Task<HelloResult> requestVerification(QString message) override;
};

} // namespace mirun
