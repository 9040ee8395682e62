// The SFTP client's reading of server bytes: the packet framer and every decoder, reached the
// way a server reaches them, through an engine with one request of each kind awaiting its reply.
// Request ids are small and predictable, so the fuzzer finds replies that match them.

#include "core/sftp/protocol/sftp_engine.h"
#include "core/sftp/protocol/sftp_failure.h"
#include "core/sftp/protocol/sftp_packet_reader.h"

#include <cstddef>
#include <cstdint>

namespace {

class NullTransport : public mirun::SftpTransport {
public:
    void send(QByteArray) override {}
    qint64 queuedBytes() const override { return 0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));

    // The decoders on their own.
    try {
        mirun::SftpPacketReader reader(input);
        QList<mirun::SftpEntry> entries;
        qsizetype nameBytes = 0;
        reader.names(entries, nameBytes, mirun::SftpListingLimits{});
    } catch (const mirun::SftpFailure&) {
    }
    try {
        mirun::SftpPacketReader(input).version();
    } catch (const mirun::SftpFailure&) {
    }

    // The engine, fed in two pieces so partial packets are exercised too.
    NullTransport transport;
    mirun::SftpEngine engine(transport);
    engine.start({});
    engine.list(QStringLiteral("/d"), {});
    engine.stat(QStringLiteral("/f"), false, {});
    engine.realPath(QStringLiteral("."), {});
    engine.open(QStringLiteral("/f"), mirun::SftpOpen::read, {});
    engine.readNext(mirun::SftpHandle{"h"}, {});
    engine.write(mirun::SftpHandle{"w"}, 0, QByteArray(70'000, 'x'), {});
    engine.rename(QStringLiteral("/a"), QStringLiteral("/b"), true, {});
    const qsizetype cut = input.isEmpty() ? 0 : qsizetype(data[0]) % (input.size() + 1);
    engine.receive(input.first(cut));
    engine.receive(input.sliced(cut));
    engine.readNext(mirun::SftpHandle{"h"}, {});
    engine.pump();
    return 0;
}
