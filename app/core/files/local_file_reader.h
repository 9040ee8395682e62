#pragma once

// The local file an upload sends, read in large chunks on Qt's thread pool. The next chunk is
// read while the caller sends the current one, so the disk and the network overlap. Chunks the
// caller let go of are read into again.

#include <QCoroTask>
#include <QString>

#include <deque>
#include <memory>
#include <optional>

class QFile;

namespace mirun {

class LocalFileReader {
public:
    // Reading a chunk is one unbroken stretch of processor time on a pool thread, and the UI
    // thread, woken by that thread, may wait behind it on the same processor: with 8 MiB chunks
    // on a busy machine the UI's event loop stood still for 50 to 70 ms during an upload.
    static constexpr qint64 kChunk = 2 * 1024 * 1024;

    // Opens the file for reading (FileSystemError when it cannot) and notes its length.
    static QCoro::Task<std::shared_ptr<LocalFileReader>> open(QString path);
    ~LocalFileReader();

    qint64 length() const { return m_length; }
    // The next chunk; empty at the end of the file.
    QCoro::Task<QByteArray> next();

    LocalFileReader(std::shared_ptr<QFile> file, qint64 length);

private:
    // How many chunks handed out are kept for reading into again once their holders let go: an
    // upload keeps up to four under way, and holds the one it sends next.
    static constexpr std::size_t kKeptChunks = 5;
    QByteArray spare();

    std::shared_ptr<QFile> m_file;
    qint64 m_length = 0;
    std::optional<QCoro::Task<QByteArray>> m_ahead;
    std::deque<QByteArray> m_handed;
};

} // namespace mirun
