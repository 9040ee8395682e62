#pragma once

// A new local file written by a download. Every disk operation runs on Qt's thread pool, one at
// a time, so the UI thread never waits for the disk.

#include <QCoroTask>
#include <QString>

#include <memory>

class QFile;

namespace mirun {

class LocalFileWriter {
public:
    // Creates the file, failing when anything exists at the path (FileConflict) or when it
    // cannot be created (FileSystemError).
    static QCoro::Task<std::shared_ptr<LocalFileWriter>> createNew(QString path);
    ~LocalFileWriter();

    // Appends the bytes; completes once they are written.
    QCoro::Task<> append(QByteArray bytes);
    // Flushes and closes the file.
    QCoro::Task<> finish();
    // Closes the file if it is still open, ignoring errors.
    QCoro::Task<> abandon();

    static QCoro::Task<bool> exists(QString path);
    static QCoro::Task<> removeQuietly(QString path);

    explicit LocalFileWriter(std::shared_ptr<QFile> file);

private:
    std::shared_ptr<QFile> m_file;
};

} // namespace mirun
