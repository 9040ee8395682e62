#include "support/sshd/sshd_server.h"

#include <QByteArray>
#include <QList>

#include <winsock2.h>

#include <stdexcept>
#include <ws2tcpip.h>

namespace mirun::test {

namespace {

[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

QByteArray encoded(const QString& text)
{
    return text.toUtf8().toBase64();
}

QString decoded(const QByteArray& base64)
{
    return QString::fromUtf8(QByteArray::fromBase64(base64));
}

struct WinsockStarted {
    WinsockStarted()
    {
        WSADATA data;
        if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
            fail(QStringLiteral("WSAStartup failed"));
    }
};

} // namespace

// One connection to tests/sshd_broker on this machine's loopback; the server it started lives
// as long as the connection.
class SshdServer::Backend {
public:
    Backend()
    {
        static WinsockStarted winsock;
        const QByteArray port = qgetenv("MIRUN_TEST_SSHD_BROKER");
        if (port.isEmpty()) {
            fail(QStringLiteral("MIRUN_TEST_SSHD_BROKER is not set: Windows tests reach OpenSSH "
                                "through tests/sshd_broker on a Linux machine (scripts/windows "
                                "starts it)"));
        }
        m_socket = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<u_short>(port.toUInt()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_socket == INVALID_SOCKET ||
            ::connect(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            fail(QStringLiteral("cannot reach the sshd broker on port %1")
                     .arg(QString::fromLatin1(port)));
    }

    ~Backend()
    {
        if (m_socket != INVALID_SOCKET)
            ::closesocket(m_socket);
    }

    // Sends one request and returns the words of its "ok" answer.
    QList<QByteArray> ask(const QByteArray& request) const
    {
        const QByteArray line = request + '\n';
        qsizetype sent = 0;
        while (sent < line.size()) {
            const int wrote = ::send(m_socket, line.constData() + sent, int(line.size() - sent), 0);
            if (wrote <= 0)
                fail(QStringLiteral("the sshd broker went away"));
            sent += wrote;
        }
        QByteArray answer;
        for (;;) {
            const qsizetype end = m_pending.indexOf('\n');
            if (end >= 0) {
                answer = m_pending.left(end);
                m_pending.remove(0, end + 1);
                break;
            }
            char buffer[4096];
            const int got = ::recv(m_socket, buffer, sizeof(buffer), 0);
            if (got <= 0)
                fail(QStringLiteral("the sshd broker went away"));
            m_pending.append(buffer, got);
        }
        QList<QByteArray> words = answer.trimmed().split(' ');
        if (words.value(0) != "ok")
            fail(QStringLiteral("sshd broker: %1").arg(decoded(words.value(1))));
        words.removeFirst();
        return words;
    }

    void takeEndpoint(const QList<QByteArray>& words)
    {
        port = static_cast<quint16>(words.value(0).toUInt());
        fingerprint = QString::fromUtf8(words.value(1));
    }

    quint16 port = 0;
    QString fingerprint;

private:
    SOCKET m_socket = INVALID_SOCKET;
    mutable QByteArray m_pending;
};

SshdServer::SshdServer(QString extraSettings, QString sftpSubsystem)
    : m_backend(std::make_unique<Backend>())
{
    m_backend->takeEndpoint(
        m_backend->ask("start " + encoded(extraSettings) + ' ' + encoded(sftpSubsystem)));
}

SshdServer::~SshdServer() = default;

QString SshdServer::password(const QString& user)
{
    Backend broker;
    return decoded(broker.ask("password " + encoded(user)).value(0));
}

quint16 SshdServer::port() const
{
    return m_backend->port;
}
QString SshdServer::hostKeyFingerprint() const
{
    return m_backend->fingerprint;
}

void SshdServer::authorizeKey(const QString& user, const QString& publicLine)
{
    m_backend->ask("authorize " + encoded(user) + ' ' + encoded(publicLine));
}

void SshdServer::restartWithNewHostKey()
{
    m_backend->takeEndpoint(m_backend->ask("restart"));
}
void SshdServer::freeze()
{
    m_backend->ask("freeze");
}
void SshdServer::thaw()
{
    m_backend->ask("thaw");
}
void SshdServer::dropConnections()
{
    m_backend->ask("drop");
}
void SshdServer::stop()
{
    m_backend->ask("stop");
}
QString SshdServer::log() const
{
    return decoded(m_backend->ask("log").value(0));
}

int SshdServer::authenticationRequests() const
{
    return m_backend->ask("requests").value(0).toInt();
}

bool SshdServer::waitForLog(const QString& text, int timeoutMs) const
{
    return m_backend->ask("waitlog " + QByteArray::number(timeoutMs) + ' ' + encoded(text))
               .value(0) == "1";
}

} // namespace mirun::test
