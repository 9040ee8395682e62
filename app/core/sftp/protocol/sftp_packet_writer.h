#pragma once

// Builds one SFTP packet: the length prefix, the type, then fields in network byte order.

#include <QByteArray>
#include <QString>

namespace mirun {

class SftpPacketWriter {
public:
    // Reserves room for a body of about `expectedBody` bytes.
    explicit SftpPacketWriter(quint8 type, qsizetype expectedBody = 64);

    SftpPacketWriter& u32(quint32 value);
    SftpPacketWriter& u64(quint64 value);
    SftpPacketWriter& string(QByteArrayView bytes);
    SftpPacketWriter& string(const QByteArray& bytes) { return string(QByteArrayView(bytes)); }
    SftpPacketWriter& string(const QString& text) { return string(QByteArrayView(text.toUtf8())); }
    // Attributes with no field set (flags 0).
    SftpPacketWriter& emptyAttributes() { return u32(0); }

    // The finished packet, length prefix included.
    QByteArray take();

private:
    QByteArray m_bytes;
};

} // namespace mirun
