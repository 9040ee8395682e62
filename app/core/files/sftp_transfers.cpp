#include "core/files/sftp_transfers.h"

#include "core/files/local_file_reader.h"
#include "core/files/local_file_writer.h"
#include "core/files/transfer_failures.h"
#include "core/models/text_helpers.h"
#include "core/sftp/protocol/sftp_failure.h"
#include "core/sftp/sftp_client.h"

#include <deque>
#include <utility>

namespace mirun {

namespace {

const QString kRemoteSizeChanged = QStringLiteral("Remote size changed.");
const QString kSourceSizeChanged = QStringLiteral("Source size changed.");

// Chunks of an upload sent and not yet acknowledged: on a long link, enough to keep a channel
// window in flight on each session a chunk is spread over (LocalFileReader::kChunk each).
constexpr qsizetype kWritesUnderWay = 4;

// A name in the same folder as `path`, by POSIX path rules.
QString besidePath(const QString& path, const QString& name)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash < 0 ? name : path.left(slash + 1) + name;
}

QString temporaryName(const char* suffix)
{
    return QStringLiteral(".mirun-") + newId() + QLatin1String(suffix);
}

void report(const TransferProgress& progress, qint64 done, qint64 total)
{
    if (progress)
        progress(done, total);
}

} // namespace

QCoro::Task<std::optional<SftpAttributes>> remoteStat(SftpClient& client, QString path)
{
    std::optional<SftpAttributes> attributes;
    try {
        attributes = co_await client.lstat(path);
    } catch (const SftpFailure& failure) {
        if (failure.status() != SftpStatus::noSuchFile)
            throw;
    }
    co_return attributes;
}

QCoro::Task<> downloadFile(SftpClient& client, QString remotePath, QString localPath,
                           std::shared_ptr<const TransferControl> control,
                           TransferProgress progress)
{
    if (control->cancelled)
        throw TransferCancelled();
    // The download never writes to an existing local file.
    if (co_await LocalFileWriter::exists(localPath))
        throw FileConflict();
    const SftpHandle handle = co_await client.open(remotePath, SftpOpen::read);
    bool remoteOpen = true;
    bool created = false;
    std::shared_ptr<LocalFileWriter> local;
    std::exception_ptr failure;
    try {
        const SftpAttributes attributes = co_await client.fileStat(handle);
        const std::optional<quint64> total = attributes.size;
        local = co_await LocalFileWriter::createNew(localPath);
        created = true;
        const qint64 shownTotal = qint64(total.value_or(0));
        report(progress, 0, shownTotal);
        qint64 count = 0;
        for (;;) {
            const QByteArray chunk = co_await client.read(handle);
            if (chunk.isEmpty())
                break;
            if (control->cancelled)
                throw TransferCancelled();
            co_await local->append(chunk);
            count += chunk.size();
            report(progress, count, shownTotal);
        }
        if (control->cancelled)
            throw TransferCancelled();
        if (total && quint64(count) != *total)
            throw FileSystemError(kRemoteSizeChanged);
        co_await local->finish();
        local.reset();
        remoteOpen = false;
        co_await client.close(handle);
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (local)
        co_await local->abandon();
    if (remoteOpen) {
        try {
            co_await client.close(handle);
        } catch (...) {
            // A failure to close the remote file replaces the first one.
            failure = std::current_exception();
        }
    }
    if (created)
        co_await LocalFileWriter::removeQuietly(localPath);
    std::rethrow_exception(failure);
}

namespace {

// Swaps the finished temporary file in for the existing destination without a posix rename:
// the destination steps aside to a backup, the temporary file takes its name, and the backup is
// removed. A failed second rename puts the backup back.
QCoro::Task<> swapThroughBackup(SftpClient& client, QString temporary, QString destination)
{
    const QString backup = besidePath(destination, temporaryName(".backup"));
    co_await client.rename(destination, backup);
    std::exception_ptr failure;
    try {
        co_await client.rename(temporary, destination);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        try {
            co_await client.rename(backup, destination);
        } catch (...) {
        }
        std::rethrow_exception(failure);
    }
    co_await client.remove(backup);
}

bool unchanged(const std::optional<SftpAttributes>& now, const SftpAttributes& before)
{
    return now && now->isRegularFile() && now->size == before.size &&
           now->modificationTime == before.modificationTime;
}

} // namespace

QCoro::Task<> uploadFile(SftpClient& client, QString localPath, QString remotePath,
                         std::shared_ptr<const TransferControl> control, bool replace,
                         TransferProgress progress)
{
    if (control->cancelled)
        throw TransferCancelled();
    const std::optional<SftpAttributes> existing = co_await remoteStat(client, remotePath);
    if (existing && (!replace || !existing->isRegularFile()))
        throw FileConflict();
    const QString target = existing ? besidePath(remotePath, temporaryName(".part")) : remotePath;
    // Exclusive: opening fails when anything appeared at the target, so nothing is overwritten.
    const SftpHandle handle =
        co_await client.open(target, SftpOpen::write | SftpOpen::create | SftpOpen::exclusive);
    std::exception_ptr failure;
    try {
        std::exception_ptr copyFailure;
        try {
            std::shared_ptr<LocalFileReader> local = co_await LocalFileReader::open(localPath);
            const qint64 length = local->length();
            report(progress, 0, length);
            // Further chunks go out while the server still acknowledges earlier ones, so the
            // link never drains between chunks. On a long link the client spreads each chunk
            // over several sessions, and every session needs a whole channel window in flight
            // to fill its round trip: two chunks under way held each session to about a third
            // of that.
            qint64 count = 0;
            std::deque<std::pair<QCoro::Task<>, qint64>> writing; // with where each one ends
            std::exception_ptr sendFailure;
            try {
                for (;;) {
                    const QByteArray chunk = co_await local->next();
                    if (chunk.isEmpty())
                        break;
                    if (control->cancelled)
                        throw TransferCancelled();
                    count += chunk.size();
                    writing.emplace_back(client.write(handle, quint64(count - chunk.size()), chunk),
                                         count);
                    if (qsizetype(writing.size()) >= kWritesUnderWay) {
                        QCoro::Task<> oldest = std::move(writing.front().first);
                        const qint64 end = writing.front().second;
                        writing.pop_front();
                        co_await std::move(oldest);
                        report(progress, end, length);
                    }
                }
            } catch (...) {
                sendFailure = std::current_exception();
            }
            // Nothing is left under way before the file is closed, whatever happened.
            while (!writing.empty()) {
                QCoro::Task<> oldest = std::move(writing.front().first);
                const qint64 end = writing.front().second;
                writing.pop_front();
                try {
                    co_await std::move(oldest);
                    report(progress, end, length);
                } catch (...) {
                    if (!sendFailure)
                        sendFailure = std::current_exception();
                }
            }
            if (sendFailure)
                std::rethrow_exception(sendFailure);
            if (count != length)
                throw FileSystemError(kSourceSizeChanged);
            if (control->cancelled)
                throw TransferCancelled();
        } catch (...) {
            copyFailure = std::current_exception();
        }
        // The remote file is closed in every case; the first failure wins.
        try {
            co_await client.close(handle);
        } catch (...) {
            if (!copyFailure)
                copyFailure = std::current_exception();
        }
        if (copyFailure)
            std::rethrow_exception(copyFailure);
        if (control->cancelled)
            throw TransferCancelled();
        if (existing) {
            const std::optional<SftpAttributes> now = co_await remoteStat(client, remotePath);
            if (!unchanged(now, *existing))
                throw FileConflict();
            if (client.hasPosixRename())
                co_await client.posixRename(target, remotePath);
            else
                co_await swapThroughBackup(client, target, remotePath);
        }
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    // Whatever this upload wrote goes; the server may already refuse (connection lost).
    try {
        co_await client.remove(target);
    } catch (...) {
    }
    std::rethrow_exception(failure);
}

} // namespace mirun
