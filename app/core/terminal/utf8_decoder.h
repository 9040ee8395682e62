#pragma once

// A streaming UTF-8 decoder. Bytes arrive in pieces as the network delivers them, so a character
// split across two writes must still decode whole; the state between bytes lives here. Malformed
// input (a stray continuation byte, a sequence cut short, an overlong form, a surrogate, a value
// past U+10FFFF) becomes U+FFFD and decoding carries on with the next byte: bad bytes never stop
// the stream.

#include <QtGlobal>

namespace mirun {

class Utf8Decoder {
public:
    static constexpr char32_t replacement = 0xFFFD;
    static constexpr char32_t none = 0xFFFFFFFF;

    // Feeds one byte of 0x80 or more (ASCII never needs the decoder). `sink` is called with each
    // finished code point: up to two for one byte (a replacement for a cut-short sequence, then
    // the result of the new byte).
    template <typename Sink> void feed(quint8 byte, Sink&& sink)
    {
        if (m_needed > 0) {
            if ((byte & 0xC0) == 0x80 && byte >= m_lower && byte <= m_upper) {
                m_codePoint = (m_codePoint << 6) | (byte & 0x3F);
                m_lower = 0x80;
                m_upper = 0xBF;
                if (--m_needed == 0)
                    sink(m_codePoint);
                return;
            }
            // Cut short: the partial character is one replacement, and the byte starts afresh.
            m_needed = 0;
            sink(replacement);
        }
        start(byte, sink);
    }

    // An ASCII byte or a control arrived: an unfinished character becomes a replacement.
    template <typename Sink> void interrupt(Sink&& sink)
    {
        if (m_needed > 0) {
            m_needed = 0;
            sink(replacement);
        }
    }

    bool pending() const { return m_needed > 0; }

    // Decodes the whole, well-formed character of two to four bytes at `p` (where *p >= 0x80)
    // into `codePoint`; returns its length, or 0 when it is malformed or cut off by `end`. The
    // bounds on the second byte rule out overlong forms, surrogates and values past U+10FFFF,
    // as feed() does.
    static int decodeWhole(const quint8* p, const quint8* end, char32_t& codePoint)
    {
        const auto continuation = [](quint8 byte) { return (byte & 0xC0) == 0x80; };
        const quint8 byte = *p;
        const qsizetype left = end - p;
        if (byte >= 0xE0 && byte <= 0xEF) {
            if (left < 3)
                return 0;
            const quint8 lower = byte == 0xE0 ? 0xA0 : 0x80;
            const quint8 upper = byte == 0xED ? 0x9F : 0xBF;
            if (p[1] < lower || p[1] > upper || !continuation(p[2]))
                return 0;
            codePoint =
                (char32_t(byte & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
            return 3;
        }
        if (byte >= 0xC2 && byte <= 0xDF) {
            if (left < 2 || !continuation(p[1]))
                return 0;
            codePoint = (char32_t(byte & 0x1F) << 6) | (p[1] & 0x3F);
            return 2;
        }
        if (byte >= 0xF0 && byte <= 0xF4) {
            if (left < 4)
                return 0;
            const quint8 lower = byte == 0xF0 ? 0x90 : 0x80;
            const quint8 upper = byte == 0xF4 ? 0x8F : 0xBF;
            if (p[1] < lower || p[1] > upper || !continuation(p[2]) || !continuation(p[3]))
                return 0;
            codePoint = (char32_t(byte & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
                        (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
            return 4;
        }
        return 0;
    }
    void reset() { m_needed = 0; }

private:
    template <typename Sink> void start(quint8 byte, Sink&& sink)
    {
        m_lower = 0x80;
        m_upper = 0xBF;
        if (byte >= 0xC2 && byte <= 0xDF) {
            m_needed = 1;
            m_codePoint = byte & 0x1F;
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            m_needed = 2;
            m_codePoint = byte & 0x0F;
            // Bounds of the second byte rule out overlong forms and surrogates.
            if (byte == 0xE0)
                m_lower = 0xA0;
            else if (byte == 0xED)
                m_upper = 0x9F;
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            m_needed = 3;
            m_codePoint = byte & 0x07;
            if (byte == 0xF0)
                m_lower = 0x90;
            else if (byte == 0xF4)
                m_upper = 0x8F;
        } else {
            // A continuation byte with no lead, or a byte that never appears in UTF-8.
            sink(replacement);
        }
    }

    char32_t m_codePoint = 0;
    int m_needed = 0;
    quint8 m_lower = 0x80;
    quint8 m_upper = 0xBF;
};

} // namespace mirun
