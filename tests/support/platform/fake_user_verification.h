#pragma once

// OS user verification for tests: answers as told, at once or when the test releases it.

#include "platform/user_verification.h"
#include "ui/common/completion.h"

#include <QStringList>

namespace mirun::testing {

class FakeUserVerification : public UserVerification {
public:
    enum class Answer { verified, refused, unavailable };

    QCoro::Task<QList<VerificationMethod>> enrolledMethods() override
    {
        if (m_answer == Answer::unavailable)
            throw VerificationUnavailable(
                QStringLiteral("verification is switched off in this test"));
        co_return m_methods;
    }

    QCoro::Task<bool> verify(QString reason) override
    {
        m_reasons.append(reason);
        Answer answer = m_answer;
        if (m_hold) {
            ui::Completion<Answer> pending;
            m_pending.append(pending);
            answer = co_await pending;
        }
        switch (answer) {
        case Answer::verified:
            co_return true;
        case Answer::refused:
            co_return false;
        case Answer::unavailable:
            break;
        }
        throw VerificationUnavailable(QStringLiteral("verification is switched off in this test"));
    }

    // The answer of every later verification.
    void answerWith(Answer answer) { m_answer = answer; }
    // While held, verifications wait until `release` answers them.
    void hold(bool held) { m_hold = held; }
    // Answers the oldest waiting verification; false when none waits.
    bool release(Answer answer)
    {
        if (m_pending.isEmpty())
            return false;
        m_pending.takeFirst().complete(answer);
        return true;
    }
    void setMethods(QList<VerificationMethod> methods) { m_methods = std::move(methods); }

    const QStringList& reasons() const { return m_reasons; }
    qsizetype waiting() const { return m_pending.size(); }

private:
    Answer m_answer = Answer::verified;
    bool m_hold = false;
    QList<ui::Completion<Answer>> m_pending;
    QList<VerificationMethod> m_methods{VerificationMethod::password};
    QStringList m_reasons;
};

} // namespace mirun::testing
