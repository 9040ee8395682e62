#pragma once

#include "platform/hello_verifier.h"
#include "platform/user_verification.h"

#include <memory>

namespace mirun {

// OS user verification on Windows Hello. Windows does not say which methods (PIN, face,
// fingerprint) are set up, only whether any is, so an available Hello reports `other`.
// A Hello that is missing, not set up or disabled has no methods; a verification it cannot run
// is VerificationUnavailable; a cancelled or failed one is a refusal.
class HelloUserVerification : public UserVerification {
public:
    explicit HelloUserVerification(std::shared_ptr<HelloVerifier> verifier);

    QCoro::Task<QList<VerificationMethod>> enrolledMethods() override;
    QCoro::Task<bool> verify(QString reason) override;

private:
    std::shared_ptr<HelloVerifier> m_verifier;
};

} // namespace mirun
