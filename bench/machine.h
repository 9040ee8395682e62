#pragma once

// What the benchmarks share about the machine they run on: the load they ran at, printed with
// every figure, and large files of random bytes to move.

#include <QByteArray>
#include <QFile>
#include <QRandomGenerator>
#include <QString>

#include <algorithm>

namespace mirun::bench {

// The 1, 5 and 15 minute load averages, as /proc/loadavg has them.
inline QByteArray loadNow()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    file.open(QIODevice::ReadOnly);
    return file.readAll().split(' ').mid(0, 3).join(' ');
}

// A file of `size` random bytes (so no link or disk can compress it), readable and writable by
// the test server's account.
inline void writeRandomFile(const QString& path, qint64 size)
{
    constexpr int blockSize = 4 * 1024 * 1024;
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    QByteArray block(blockSize, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(block.data()),
                                          block.size() / 4);
    for (qint64 left = size; left > 0; left -= block.size())
        file.write(block.constData(), std::min<qint64>(left, block.size()));
    file.close();
    QFile::setPermissions(path, QFile::Permissions(0x6666));
}

} // namespace mirun::bench
