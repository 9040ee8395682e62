#pragma once

// Cuts the byte stream from the server into SFTP packets. A packet longer than the limit
// (OpenSSH's 256 KiB message limit plus room for headers) cannot be skipped safely, so the
// framer then stops for good: the stream is out of step and the SFTP session is over.

#include <QByteArray>
#include <QByteArrayView>

namespace mirun {

class SftpPacketFramer {
public:
    static constexpr qsizetype kMaxPacket = 256 * 1024 + 1024;

    void append(QByteArrayView bytes);
    // The next whole packet (without its length prefix), valid until the next append(); false
    // when none is complete yet or the stream is broken.
    bool next(QByteArrayView& packet);
    bool broken() const { return m_broken; }
    qsizetype buffered() const { return m_buffer.size() - m_start; }

private:
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_broken = false;
};

} // namespace mirun
