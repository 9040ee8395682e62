#pragma once

// Plain values of SFTP version 3 as the client uses them: attributes, directory entries, open
// flags, status codes and the server's announcement. They cross from the connection's I/O
// thread to the UI thread by value.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace mirun {

namespace SftpStatus {
constexpr quint32 ok = 0;
constexpr quint32 endOfFile = 1;
constexpr quint32 noSuchFile = 2;
constexpr quint32 permissionDenied = 3;
constexpr quint32 failure = 4;
constexpr quint32 badMessage = 5;
constexpr quint32 noConnection = 6;
constexpr quint32 connectionLost = 7;
constexpr quint32 unsupported = 8;
} // namespace SftpStatus

namespace SftpOpen {
constexpr quint32 read = 0x01;
constexpr quint32 write = 0x02;
constexpr quint32 append = 0x04;
constexpr quint32 create = 0x08;
constexpr quint32 truncate = 0x10;
constexpr quint32 exclusive = 0x20;
} // namespace SftpOpen

// A file's attributes; every field is optional on the wire.
struct SftpAttributes {
    std::optional<quint64> size;
    std::optional<quint32> uid;
    std::optional<quint32> gid;
    std::optional<quint32> permissions;
    std::optional<quint32> accessTime;
    std::optional<quint32> modificationTime;

    // The file-type bits of the permission word; 0 without one.
    quint32 fileType() const { return permissions ? (*permissions & 0xF000u) : 0u; }
    // Attributes without a permission word never count as any type.
    bool isRegularFile() const { return fileType() == 0x8000u; }
    bool isDirectory() const { return fileType() == 0x4000u; }
    bool isSymbolicLink() const { return fileType() == 0xA000u; }

    bool operator==(const SftpAttributes&) const = default;
};

// One entry of a directory listing. The server's long form (ls -l text) is dropped.
struct SftpEntry {
    QString name;
    SftpAttributes attributes;
};

// An open file or directory on the server; opaque bytes chosen by the server.
struct SftpHandle {
    QByteArray bytes;
};

// What the server announced when the SFTP session started, and how soon it answered.
struct SftpServerInfo {
    quint32 version = 3;
    // Extension name to its version text ("posix-rename@openssh.com" -> "1").
    QHash<QString, QByteArray> extensions;
    // The shortest round trip of the greeting's exchanges (version, then limits when the server
    // offers them), timed on the connection's I/O thread: the link's delay plus the server's.
    std::chrono::microseconds roundTrip{0};

    bool hasPosixRename() const
    {
        return extensions.value(QStringLiteral("posix-rename@openssh.com")) == "1";
    }
};

} // namespace mirun
