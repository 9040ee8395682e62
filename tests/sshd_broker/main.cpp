// Runs OpenSSH servers for tests that cannot start one themselves: Windows test executables
// under wine, which share this machine's loopback. Each TCP connection to the broker owns one
// server, which lives until that connection closes. Requests and replies are single lines;
// texts travel as base64 so any byte survives.
//
//   start <settings> [<sftp>]   ok <port> <fingerprint>
//   password <user>             ok <password>
//   authorize <user> <line>     ok
//   restart                     ok <port> <fingerprint>
//   freeze | thaw | drop | stop ok
//   log                         ok <log>
//   requests                    ok <count>
//   waitlog <ms> <text>         ok 1 | ok 0
// A failure answers "error <message>".
//
// Usage: mirun_sshd_broker <port file>: listens on a free port of 127.0.0.1, writes the port to
// the file once it accepts connections, and serves until it is terminated.

#include "support/sshd/posix_local_sshd.h"

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <cstdio>
#include <memory>
#include <netinet/in.h>
#include <signal.h>
#include <stdexcept>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

using mirun::test::LocalSshd;

namespace {

QByteArray text(const QByteArray& base64)
{
    return QByteArray::fromBase64(base64);
}

QByteArray encoded(const QString& value)
{
    return value.toUtf8().toBase64();
}

class Connection {
public:
    explicit Connection(int socket)
        : m_socket(socket)
    {}

    bool readLine(QByteArray& line)
    {
        for (;;) {
            const qsizetype end = m_pending.indexOf('\n');
            if (end >= 0) {
                line = m_pending.left(end);
                m_pending.remove(0, end + 1);
                return true;
            }
            char buffer[4096];
            const ssize_t got = ::recv(m_socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
                return false;
            m_pending.append(buffer, got);
        }
    }

    void reply(const QByteArray& line)
    {
        const QByteArray data = line + '\n';
        qsizetype sent = 0;
        while (sent < data.size()) {
            const ssize_t wrote =
                ::send(m_socket, data.constData() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (wrote <= 0)
                return;
            sent += wrote;
        }
    }

private:
    int m_socket;
    QByteArray m_pending;
};

QByteArray endpoint(const LocalSshd& server)
{
    return "ok " + QByteArray::number(server.port()) + ' ' + server.hostKeyFingerprint().toUtf8();
}

QByteArray answer(std::unique_ptr<LocalSshd>& server, const QList<QByteArray>& words)
{
    const QByteArray& verb = words.value(0);
    if (verb == "start") {
        // The SFTP subsystem's command is optional: internal-sftp without options.
        const QString sftp = words.size() > 2 ? QString::fromUtf8(text(words.value(2)))
                                              : QStringLiteral("internal-sftp");
        server = std::make_unique<LocalSshd>(QString::fromUtf8(text(words.value(1))), sftp);
        return endpoint(*server);
    }
    if (verb == "password")
        return "ok " + encoded(LocalSshd::password(QString::fromUtf8(text(words.value(1)))));
    if (!server)
        throw std::runtime_error("no server was started on this connection");
    if (verb == "authorize") {
        server->authorizeKey(QString::fromUtf8(text(words.value(1))),
                             QString::fromUtf8(text(words.value(2))));
        return "ok";
    }
    if (verb == "restart") {
        server->restartWithNewHostKey();
        return endpoint(*server);
    }
    if (verb == "freeze")
        server->freeze();
    else if (verb == "thaw")
        server->thaw();
    else if (verb == "drop")
        server->dropConnections();
    else if (verb == "stop")
        server->stop();
    else if (verb == "log")
        return "ok " + encoded(server->log());
    else if (verb == "requests")
        return "ok " + QByteArray::number(server->authenticationRequests());
    else if (verb == "waitlog")
        return server->waitForLog(QString::fromUtf8(text(words.value(2))), words.value(1).toInt())
                   ? "ok 1"
                   : "ok 0";
    else
        throw std::runtime_error("unknown request " + verb.toStdString());
    return "ok";
}

void serve(int socket)
{
    Connection connection(socket);
    std::unique_ptr<LocalSshd> server;
    QByteArray line;
    while (connection.readLine(line)) {
        try {
            connection.reply(answer(server, line.trimmed().split(' ')));
        } catch (const std::exception& error) {
            connection.reply("error " + QByteArray(error.what()).toBase64());
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <port file>\n", argv[0]);
        return 2;
    }
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (listener < 0 ||
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(listener, 64) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        std::perror("mirun_sshd_broker");
        return 1;
    }
    const std::string portFile = argv[1];
    const std::string partial = portFile + ".partial";
    FILE* file = std::fopen(partial.c_str(), "w");
    if (!file || std::fprintf(file, "%d\n", ntohs(address.sin_port)) < 0 ||
        std::fclose(file) != 0 || std::rename(partial.c_str(), portFile.c_str()) != 0) {
        std::perror("mirun_sshd_broker: port file");
        return 1;
    }
    // Connections are served by children, which nobody waits for.
    ::signal(SIGCHLD, SIG_IGN);
    for (;;) {
        const int socket = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        if (::fork() == 0) {
            // The fixture waits for its own sshd processes.
            ::signal(SIGCHLD, SIG_DFL);
            ::close(listener);
            serve(socket);
            ::_exit(0);
        }
        ::close(socket);
    }
}
