#pragma once

// A folder on an SFTP server for tests, with a client on it. The server runs on this machine, so
// the folder's absolute path is the same locally and on the server: tests prepare and inspect
// files directly. Sites differ in how the client reaches the server (a pipe to sftp-server, or
// the sshd fixture over a real SSH connection) and in whether posix-rename@openssh.com is
// announced.

#include "core/sftp/sftp_client.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace mirun::test {

class SftpSite {
public:
    virtual ~SftpSite() = default;

    virtual SftpClient& client() = 0;
    // Ends the connection under the client without a goodbye.
    virtual void dropConnection() = 0;

    // The folder, writable by the server's account.
    QString root() const { return m_root.path(); }
    QString path(const QString& name) const { return m_root.filePath(name); }

protected:
    SftpSite();

private:
    QTemporaryDir m_root;
};

enum class SiteKind { pipe, sshd };

// `posixRename` false hides that extension from the client.
std::unique_ptr<SftpSite> openSftpSite(SiteKind kind, bool posixRename);

// Test files: random content of the given size, and the SHA-256 of a file.
void writeRandomFile(const QString& path, qint64 size);
QByteArray sha256Of(const QString& path);

} // namespace mirun::test
