#include "support/sshd/sshd_packets.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QRegularExpression>

namespace mirun::test {

SshdPackets sshdPackets(const QString& log)
{
    const auto received = [&log](int type) {
        const QRegularExpression line(QStringLiteral("receive packet: type %1\\b").arg(type));
        int count = 0;
        for (auto it = line.globalMatch(log); it.hasNext(); it.next())
            ++count;
        return count;
    };
    return {received(20), received(5), received(50), int(log.count(sshdConnectionClosed))};
}

bool waitForLogCount(const SshdServer& server, const QString& text, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (server.log().count(text) < count && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return server.log().count(text) >= count;
}

} // namespace mirun::test
