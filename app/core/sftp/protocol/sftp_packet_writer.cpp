/*
 * Packets grow in one buffer whose length prefix stays zero until take(), called once and last,
 * fills it in.
 */
#include "core/sftp/protocol/sftp_packet_writer.h"

#include <QtEndian>

namespace mirun {

SftpPacketWriter::SftpPacketWriter(quint8 type, qsizetype expectedBody)
{
    m_bytes.reserve(5 + expectedBody);
    m_bytes.append(4, '\0');
    m_bytes.append(char(type));
}

SftpPacketWriter& SftpPacketWriter::u32(quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    m_bytes.append(bytes, 4);
    return *this;
}

SftpPacketWriter& SftpPacketWriter::u64(quint64 value)
{
    char bytes[8];
    qToBigEndian(value, bytes);
    m_bytes.append(bytes, 8);
    return *this;
}

SftpPacketWriter& SftpPacketWriter::string(QByteArrayView bytes)
{
    // An empty string still takes four bytes, its zero length.
    u32(quint32(bytes.size()));
    m_bytes.append(bytes.data(), bytes.size());
    return *this;
}

QByteArray SftpPacketWriter::take()
{
    // The prefix leaves out its own four bytes: a type and one u32 make 9 bytes, so it holds 5.
    qToBigEndian(quint32(m_bytes.size() - 4), m_bytes.data());
    return std::move(m_bytes);
}

} // namespace mirun
