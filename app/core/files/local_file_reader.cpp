#include "core/files/local_file_reader.h"

#include "core/background.h"
#include "core/files/transfer_failures.h"

#include <QFile>

namespace mirun {

namespace {

QCoro::Task<QByteArray> readChunk(std::shared_ptr<QFile> file)
{
    return runInBackground([file] {
        QByteArray chunk = file->read(LocalFileReader::kChunk);
        if (chunk.isEmpty() && file->error() != QFileDevice::NoError)
            throw FileSystemError(file->errorString());
        return chunk;
    });
}

} // namespace

LocalFileReader::LocalFileReader(std::shared_ptr<QFile> file, qint64 length)
    : m_file(std::move(file))
    , m_length(length)
{}

LocalFileReader::~LocalFileReader() = default;

QCoro::Task<std::shared_ptr<LocalFileReader>> LocalFileReader::open(QString path)
{
    return runInBackground([path] {
        auto file = std::make_shared<QFile>(path);
        if (!file->open(QIODevice::ReadOnly))
            throw FileSystemError(file->errorString());
        const qint64 length = file->size();
        return std::make_shared<LocalFileReader>(std::move(file), length);
    });
}

QCoro::Task<QByteArray> LocalFileReader::next()
{
    QCoro::Task<QByteArray> current = m_ahead ? std::move(*m_ahead) : readChunk(m_file);
    m_ahead.reset();
    QByteArray chunk = co_await std::move(current);
    if (!chunk.isEmpty())
        m_ahead.emplace(readChunk(m_file));
    co_return chunk;
}

} // namespace mirun
