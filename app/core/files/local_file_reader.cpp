#include "core/files/local_file_reader.h"

#include "core/background.h"
#include "core/files/transfer_failures.h"

#include <QFile>

namespace mirun {

namespace {

// Reads into `buffer`'s memory when nothing else holds it any more.
QCoro::Task<QByteArray> readChunk(std::shared_ptr<QFile> file, QByteArray buffer)
{
    return runInBackground([file, buffer = std::move(buffer)]() mutable {
        buffer.resize(LocalFileReader::kChunk);
        const qint64 read = file->read(buffer.data(), LocalFileReader::kChunk);
        if (read < 0)
            throw FileSystemError(file->errorString());
        buffer.resize(read);
        return std::move(buffer);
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
    QCoro::Task<QByteArray> current = m_ahead ? std::move(*m_ahead) : readChunk(m_file, spare());
    m_ahead.reset();
    QByteArray chunk = co_await std::move(current);
    if (!chunk.isEmpty()) {
        m_handed.push_back(chunk);
        if (m_handed.size() > kKeptChunks)
            m_handed.pop_front();
        m_ahead.emplace(readChunk(m_file, spare()));
    }
    co_return chunk;
}

QByteArray LocalFileReader::spare()
{
    // A chunk the caller and the network no longer hold is read into again: a fresh chunk of
    // megabytes costs page faults to fill and an unmapping wherever its last holder lets go.
    for (auto it = m_handed.begin(); it != m_handed.end(); ++it) {
        if (it->isDetached()) {
            QByteArray buffer = std::move(*it);
            m_handed.erase(it);
            return buffer;
        }
    }
    return QByteArray();
}

} // namespace mirun
