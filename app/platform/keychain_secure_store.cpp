#include "platform/keychain_secure_store.h"

#include "core/models/text_helpers.h"
#include "core/storage/serial_queue.h"

#include <QLoggingCategory>
#include <qt6keychain/keychain.h>

namespace mirun {

Q_LOGGING_CATEGORY(lcKeychain, "mirun.storage")

namespace {

// Jobs delete themselves later, never inside their own finished signal.
struct LaterDeleter {
    void operator()(QObject* object) const { object->deleteLater(); }
};

template <typename JobType> using JobPointer = std::unique_ptr<JobType, LaterDeleter>;

template <typename JobType> JobPointer<JobType> makeJob(const QString& service, const QString& key)
{
    JobPointer<JobType> job(new JobType(service));
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// Starts the job and resumes when it has finished. The signal is connected before the job
// starts, so a job that finishes early is not missed.
QCoro::Task<> run(QKeychain::Job& job)
{
    auto finished = std::make_shared<Gate>();
    QObject::connect(&job, &QKeychain::Job::finished, &job, [finished] { finished->open(); });
    job.start();
    co_await *finished;
}

[[noreturn]] void fail(const char* operation, const QString& key, const QKeychain::Job& job)
{
    // The key names an entry, never its secret, so it may be logged.
    qCWarning(lcKeychain) << operation << key << "failed:" << job.error() << job.errorString();
    throw SecureStoreError(QStringLiteral("The secure store could not %1 %2: %3")
                               .arg(QString::fromLatin1(operation), key, job.errorString()));
}

} // namespace

KeychainSecureStore::KeychainSecureStore(QString service)
    : m_service(std::move(service))
{}

QCoro::Task<std::optional<QString>> KeychainSecureStore::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await run(*job);
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        fail("read", key, *job);
    // QtKeychain's textData() would turn damaged bytes into U+FFFD; they are refused instead,
    // so nothing changed on the way is ever written back.
    const std::optional<QString> text = strictUtf8(job->binaryData());
    if (!text) {
        qCWarning(lcKeychain) << "read" << key << "failed: not UTF-8 text";
        throw SecureStoreError(
            QStringLiteral("The secure store entry %1 is not UTF-8 text.").arg(key));
    }
    co_return *text;
}

QCoro::Task<> KeychainSecureStore::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await run(*job);
    if (job->error() != QKeychain::NoError)
        fail("write", key, *job);
}

QCoro::Task<> KeychainSecureStore::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await run(*job);
    if (job->error() == QKeychain::EntryNotFound)
        co_return;
    if (job->error() != QKeychain::NoError)
        fail("delete", key, *job);
}

} // namespace mirun
