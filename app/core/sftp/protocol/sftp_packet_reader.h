#pragma once

// Reads the fields of one received SFTP packet. Every read checks the bytes that are left and
// throws SftpFailure::malformed() when the packet is too short or a count or length could not
// fit, so a broken or hostile server can neither read past the packet nor make the client
// reserve memory the packet does not back.

#include "core/sftp/protocol/sftp_types.h"

#include <QByteArrayView>

namespace mirun {

// Limits on what one listing may hold, so a server cannot grow it without end.
struct SftpListingLimits {
    qsizetype maxEntries = 250'000;
    qsizetype maxNameBytes = 32 * 1024 * 1024;
};

class SftpPacketReader {
public:
    explicit SftpPacketReader(QByteArrayView packet)
        : m_data(packet)
    {}

    quint8 u8();
    quint32 u32();
    quint64 u64();
    // A length-prefixed string as a view into the packet.
    QByteArrayView string();
    SftpAttributes attributes();

    // The body of a STATUS reply after its id: code, then message and language (both optional:
    // some servers leave them out).
    struct Status {
        quint32 code = 0;
        QString message;
    };
    Status status();
    // The body of a NAME reply after its id. Entries are appended to `entries`; `nameBytes`
    // counts the names' bytes so far and both stay within `limits`.
    void names(QList<SftpEntry>& entries, qsizetype& nameBytes, const SftpListingLimits& limits);
    // The body of a VERSION packet after its type.
    SftpServerInfo version();

    qsizetype remaining() const { return m_data.size() - m_position; }
    bool atEnd() const { return remaining() == 0; }

private:
    const char* take(qsizetype count);

    QByteArrayView m_data;
    qsizetype m_position = 0;
};

} // namespace mirun
