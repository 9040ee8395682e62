#include "support/sshd/posix_local_sshd.h"
#include "support/sshd/sshd_server.h"

namespace mirun::test {

class SshdServer::Backend : public LocalSshd {
public:
    using LocalSshd::LocalSshd;
};

SshdServer::SshdServer(QString extraSettings, QString sftpSubsystem)
    : m_backend(std::make_unique<Backend>(std::move(extraSettings), std::move(sftpSubsystem)))
{}

SshdServer::~SshdServer() = default;

QString SshdServer::password(const QString& user)
{
    return LocalSshd::password(user);
}
quint16 SshdServer::port() const
{
    return m_backend->port();
}
QString SshdServer::hostKeyFingerprint() const
{
    return m_backend->hostKeyFingerprint();
}
void SshdServer::authorizeKey(const QString& user, const QString& publicLine)
{
    m_backend->authorizeKey(user, publicLine);
}
void SshdServer::restartWithNewHostKey()
{
    m_backend->restartWithNewHostKey();
}
void SshdServer::freeze()
{
    m_backend->freeze();
}
void SshdServer::thaw()
{
    m_backend->thaw();
}
void SshdServer::dropConnections()
{
    m_backend->dropConnections();
}
void SshdServer::stop()
{
    m_backend->stop();
}
QString SshdServer::log() const
{
    return m_backend->log();
}
int SshdServer::authenticationRequests() const
{
    return m_backend->authenticationRequests();
}
bool SshdServer::waitForLog(const QString& text, int timeoutMs) const
{
    return m_backend->waitForLog(text, timeoutMs);
}

} // namespace mirun::test
