#include "core/files/local_file_writer.h"

#include "core/background.h"
#include "core/files/transfer_failures.h"

#include <QFile>
#include <QFileInfo>

namespace mirun {

LocalFileWriter::LocalFileWriter(std::shared_ptr<QFile> file)
    : m_file(std::move(file))
{}

LocalFileWriter::~LocalFileWriter() = default;

QCoro::Task<std::shared_ptr<LocalFileWriter>> LocalFileWriter::createNew(QString path)
{
    return runInBackground([path]() -> std::shared_ptr<LocalFileWriter> {
        auto file = std::make_shared<QFile>(path);
        if (!file->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (QFileInfo(path).exists() || QFileInfo(path).isSymLink())
                throw FileConflict();
            throw FileSystemError(file->errorString());
        }
        return std::make_shared<LocalFileWriter>(std::move(file));
    });
}

QCoro::Task<> LocalFileWriter::append(QByteArray bytes)
{
    return runInBackground([file = m_file, bytes] {
        if (file->write(bytes) != bytes.size())
            throw FileSystemError(file->errorString());
    });
}

QCoro::Task<> LocalFileWriter::finish()
{
    return runInBackground([file = m_file] {
        const bool flushed = file->flush();
        const QString error = file->errorString();
        file->close();
        if (!flushed || file->error() != QFileDevice::NoError)
            throw FileSystemError(error);
    });
}

QCoro::Task<> LocalFileWriter::abandon()
{
    return runInBackground([file = m_file] { file->close(); });
}

QCoro::Task<bool> LocalFileWriter::exists(QString path)
{
    return runInBackground([path] {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    });
}

QCoro::Task<> LocalFileWriter::removeQuietly(QString path)
{
    return runInBackground([path] { QFile::remove(path); });
}

} // namespace mirun
