/*
 * Runs real PAM conversations against a private configuration folder, so no system account or
 * password is involved. The fixture writes the service files and a checking script, and verifier()
 * builds a PamUserVerification whose prompt callback gives a fixed answer and records each prompt
 * in m_prompts. The tests then compare the verdict with how often, and with what text, the user
 * was asked. Tests that need a different answer each time pass a callback of their own.
 */
#include "platform/pam_user_verification.h"
#include "support/await.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace mirun {
namespace {

using mirun::testing::await;

const QString rightPassword = QStringLiteral("correct horse");

// A private PAM configuration shaped like Debian's common-auth: the "mirun-test" service checks
// the answer to PAM's password prompt with a script (through pam_exec) and denies otherwise, so
// the whole conversation runs for real.
class PamFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        const QString script = m_dir.filePath(QStringLiteral("check-password"));
        // The exit status of the last line is the verdict: "correct horse" gives 0, "battery
        // staple" gives 1. An empty IFS and read -r keep spaces and backslashes in the answer as
        // typed.
        writeFile(script,
                  QStringLiteral("#!/bin/sh\nIFS= read -r answer\n[ \"$answer\" = \"%1\" ]\n")
                      .arg(rightPassword));
        // pam_exec runs the script as a program, so the owner needs the execute bit.
        QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        // A zero exit ends the stack with success at once. Any other result is ignored and falls
        // through to pam_deny, which refuses; without that second line nothing would turn a wrong
        // password into a refusal.
        writeService(QStringLiteral("mirun-test"),
                     QStringLiteral(
                         "auth [success=done default=ignore] pam_exec.so expose_authtok quiet %1\n"
                         "auth requisite pam_deny.so\n")
                         .arg(script));
        // Names a module that does not exist, so this service cannot check any password.
        writeService(QStringLiteral("mirun-broken"),
                     QStringLiteral("auth required pam_no_such_module_here.so\n"));
    }

    void writeService(const QString& name, const QString& text)
    {
        writeFile(m_dir.filePath(name), text);
    }

    static void writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }

    // The same answer is given to every prompt, and none stands for cancelling. The callback
    // writes to this fixture, so the verifier must not outlive it.
    PamUserVerification verifier(std::optional<QString> answer,
                                 const QString& service = QStringLiteral("mirun-test"))
    {
        return PamUserVerification(
            [this, answer](PamPrompt prompt) -> QCoro::Task<std::optional<QString>> {
                m_prompts.append(prompt);
                co_return answer;
            },
            service, m_dir.path());
    }

    // Holds the script and the service files, and is also the configuration folder given to the
    // verifier.
    QTemporaryDir m_dir;
    QList<PamPrompt> m_prompts;
};

TEST_F(PamFixture, TheRightPasswordVerifies)
{
    PamUserVerification pam = verifier(rightPassword);

    EXPECT_TRUE(await(pam.verify(QStringLiteral("Unlock Mirun to access your servers"))));

    // One prompt only: a right answer must not be asked for twice.
    ASSERT_EQ(m_prompts.size(), 1);
    EXPECT_EQ(m_prompts.front().reason, QStringLiteral("Unlock Mirun to access your servers"));
    EXPECT_FALSE(m_prompts.front().echo);
    EXPECT_FALSE(m_prompts.front().message.isEmpty());
}

TEST_F(PamFixture, AWrongPasswordIsAskedForAgainAndARefusalOnlyAfterTheLastAttempt)
{
    PamUserVerification pam = verifier(QStringLiteral("battery staple"));

    EXPECT_FALSE(await(pam.verify(QStringLiteral("Unlock"))));

    ASSERT_EQ(m_prompts.size(), PamUserVerification::maxAttempts);
    EXPECT_TRUE(m_prompts[0].alert.isEmpty());
    // From the second prompt on, since the first has no earlier failure to explain.
    for (qsizetype i = 1; i < m_prompts.size(); ++i)
        EXPECT_EQ(m_prompts[i].alert, QStringLiteral("That password was not accepted. Try again."));
}

TEST_F(PamFixture, AMistypedPasswordCanBeCorrectedWithinOneVerification)
{
    // Each prompt takes the next answer: "wrong" is refused, the right password follows, and the
    // list is then empty, so a third prompt must not come.
    QStringList answers{QStringLiteral("wrong"), rightPassword};
    QList<PamPrompt> prompts;
    PamUserVerification pam(
        [&](PamPrompt prompt) -> QCoro::Task<std::optional<QString>> {
            prompts.append(prompt);
            co_return answers.takeFirst();
        },
        QStringLiteral("mirun-test"), m_dir.path());

    EXPECT_TRUE(await(pam.verify(QStringLiteral("Unlock"))));

    ASSERT_EQ(prompts.size(), 2);
    EXPECT_TRUE(prompts[0].alert.isEmpty());
    EXPECT_FALSE(prompts[1].alert.isEmpty());
}

TEST_F(PamFixture, CancellingThePromptIsARefusal)
{
    PamUserVerification pam = verifier(std::nullopt);

    EXPECT_FALSE(await(pam.verify(QStringLiteral("Unlock"))));
    // A single prompt shows that cancelling ends the verification and does not count as a wrong
    // attempt to be repeated.
    EXPECT_EQ(m_prompts.size(), 1);
}

// The password offered is the right one, so the exception comes from the service and not from the
// answer. False would wrongly say that the user was refused.
TEST_F(PamFixture, ABrokenServiceIsUnavailable)
{
    PamUserVerification pam = verifier(rightPassword, QStringLiteral("mirun-broken"));

    EXPECT_THROW(await(pam.verify(QStringLiteral("Unlock"))), VerificationUnavailable);
}

TEST_F(PamFixture, ThePasswordMethodIsEnrolledForTheCurrentUser)
{
    PamUserVerification pam = verifier(rightPassword);

    EXPECT_EQ(await(pam.enrolledMethods()),
              QList<VerificationMethod>{VerificationMethod::password});
}

// With three attempts to a verification, the first call uses up the three wrong answers and the
// second starts afresh with the right one. The same object serves both, so nothing of the refusal
// may stay in it.
TEST_F(PamFixture, ASecondVerificationAfterARefusalCanSucceed)
{
    QStringList answers{QStringLiteral("wrong"), QStringLiteral("wrong again"),
                        QStringLiteral("still wrong"), rightPassword};
    PamUserVerification pam(
        [&answers](PamPrompt) -> QCoro::Task<std::optional<QString>> {
            co_return answers.takeFirst();
        },
        QStringLiteral("mirun-test"), m_dir.path());

    EXPECT_FALSE(await(pam.verify(QStringLiteral("Unlock"))));
    EXPECT_TRUE(await(pam.verify(QStringLiteral("Unlock"))));
}

} // namespace
} // namespace mirun
