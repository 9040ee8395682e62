#include "core/sessions/utf8_chunk_aligner.h"

namespace mirun {
namespace {

// How many bytes the sequence that starts with this lead byte has; 0 for a byte that cannot
// start one (continuation bytes and bytes never valid in UTF-8).
int sequenceLength(quint8 lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

// The length of an unfinished character at the end of the bytes, 0 when they end on a boundary.
// Only a lead byte within the last three bytes, followed by continuation bytes only, can start
// one; anything else is either complete or malformed, and malformed bytes go through at once.
qsizetype unfinishedTail(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= size; ++back) {
        const auto byte = quint8(bytes[size - back]);
        if ((byte & 0xC0) == 0x80)
            continue;
        const int length = sequenceLength(byte);
        return length > back ? back : 0;
    }
    return 0;
}

} // namespace

QByteArray Utf8ChunkAligner::take(const QByteArray& chunk)
{
    QByteArray bytes;
    if (m_tail.isEmpty()) {
        if (unfinishedTail(chunk) == 0)
            return chunk;
        bytes = chunk;
    } else {
        bytes = m_tail;
        bytes.append(chunk);
        m_tail.clear();
    }
    const qsizetype tail = unfinishedTail(bytes);
    if (tail > 0) {
        m_tail = bytes.right(tail);
        bytes.chop(tail);
    }
    return bytes;
}

QByteArray Utf8ChunkAligner::flush()
{
    return std::exchange(m_tail, QByteArray());
}

} // namespace mirun
