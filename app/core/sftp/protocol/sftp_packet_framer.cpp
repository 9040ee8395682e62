#include "core/sftp/protocol/sftp_packet_framer.h"

#include <QtEndian>

namespace mirun {

void SftpPacketFramer::append(QByteArrayView bytes)
{
    if (m_broken)
        return;
    // Consumed bytes are dropped in one move once they are the larger part, so appending stays
    // linear however the stream is cut.
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.remove(0, m_start);
        m_start = 0;
    }
    m_buffer.append(bytes.data(), bytes.size());
}

bool SftpPacketFramer::next(QByteArrayView& packet)
{
    if (m_broken || buffered() < 4)
        return false;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_start);
    if (length > quint32(kMaxPacket)) {
        m_broken = true;
        m_buffer.clear();
        m_start = 0;
        return false;
    }
    if (buffered() < 4 + qsizetype(length))
        return false;
    packet = QByteArrayView(m_buffer.constData() + m_start + 4, qsizetype(length));
    m_start += 4 + qsizetype(length);
    return true;
}

} // namespace mirun
