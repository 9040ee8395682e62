#include "core/sftp/protocol/sftp_packet_reader.h"

#include "core/sftp/protocol/sftp_failure.h"

#include <QtEndian>

namespace mirun {

namespace {

constexpr quint32 kSize = 0x1;
constexpr quint32 kUidGid = 0x2;
constexpr quint32 kPermissions = 0x4;
constexpr quint32 kTimes = 0x8;
constexpr quint32 kExtended = 0x80000000u;

// The fewest bytes one entry of a NAME reply can take: two empty strings and empty attributes.
constexpr qsizetype kSmallestEntry = 12;
// A server announces a handful of extensions; more is noise we do not keep.
constexpr int kMaxExtensions = 256;

} // namespace

const char* SftpPacketReader::take(qsizetype count)
{
    if (count < 0 || count > remaining())
        throw SftpFailure::malformed();
    const char* at = m_data.data() + m_position;
    m_position += count;
    return at;
}

quint8 SftpPacketReader::u8()
{
    return quint8(*take(1));
}

quint32 SftpPacketReader::u32()
{
    return qFromBigEndian<quint32>(take(4));
}

quint64 SftpPacketReader::u64()
{
    return qFromBigEndian<quint64>(take(8));
}

QByteArrayView SftpPacketReader::string()
{
    const quint32 length = u32();
    if (length > quint32(remaining()))
        throw SftpFailure::malformed();
    return {take(qsizetype(length)), qsizetype(length)};
}

SftpAttributes SftpPacketReader::attributes()
{
    SftpAttributes attributes;
    const quint32 flags = u32();
    if (flags & kSize)
        attributes.size = u64();
    if (flags & kUidGid) {
        attributes.uid = u32();
        attributes.gid = u32();
    }
    if (flags & kPermissions)
        attributes.permissions = u32();
    if (flags & kTimes) {
        attributes.accessTime = u32();
        attributes.modificationTime = u32();
    }
    if (flags & kExtended) {
        const quint32 count = u32();
        // Each pair takes at least two empty strings.
        if (count > quint32(remaining() / 8))
            throw SftpFailure::malformed();
        for (quint32 i = 0; i < count; ++i) {
            string();
            string();
        }
    }
    return attributes;
}

SftpPacketReader::Status SftpPacketReader::status()
{
    Status status;
    status.code = u32();
    if (!atEnd())
        status.message = QString::fromUtf8(string());
    if (!atEnd())
        string();
    return status;
}

void SftpPacketReader::names(QList<SftpEntry>& entries, qsizetype& nameBytes,
                             const SftpListingLimits& limits)
{
    const quint32 count = u32();
    if (count > quint32(remaining() / kSmallestEntry))
        throw SftpFailure::malformed();
    if (entries.size() + qsizetype(count) > limits.maxEntries)
        throw SftpFailure(SftpStatus::failure, QStringLiteral("The folder has too many entries"));
    // No exact reserve per reply: growing to exactly this batch each time copied the whole
    // listing once per reply, quadratic in a large folder; append grows geometrically.
    for (quint32 i = 0; i < count; ++i) {
        const QByteArrayView name = string();
        string(); // the long form
        nameBytes += name.size();
        if (nameBytes > limits.maxNameBytes)
            throw SftpFailure(SftpStatus::failure,
                              QStringLiteral("The folder has too many entries"));
        SftpEntry entry;
        entry.name = QString::fromUtf8(name);
        entry.attributes = attributes();
        entries.append(std::move(entry));
    }
}

SftpServerInfo SftpPacketReader::version()
{
    SftpServerInfo info;
    info.version = u32();
    while (!atEnd()) {
        const QByteArrayView name = string();
        const QByteArrayView data = string();
        if (info.extensions.size() < kMaxExtensions)
            info.extensions.insert(QString::fromUtf8(name), data.toByteArray());
    }
    return info;
}

} // namespace mirun
