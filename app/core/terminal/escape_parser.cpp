#include "core/terminal/escape_parser.h"

#include <algorithm>

namespace mirun {

namespace {

constexpr quint8 can = 0x18;
constexpr quint8 sub = 0x1A;
constexpr quint8 esc = 0x1B;
constexpr quint8 bel = 0x07;
constexpr int maxParameterValue = 65535;

bool isExecuted(quint8 byte)
{
    return byte < 0x20 && byte != can && byte != sub && byte != esc;
}

} // namespace

void EscapeParser::reset()
{
    m_state = State::ground;
    m_utf8.reset();
    m_string.clear();
    m_stringOverflow = false;
    m_textLength = 0;
}

void EscapeParser::flushText(Handler& handler)
{
    if (m_textLength > 0) {
        handler.print(m_text.data(), m_textLength);
        m_textLength = 0;
    }
}

void EscapeParser::pushText(char32_t codePoint, Handler& handler)
{
    m_text[size_t(m_textLength++)] = codePoint;
    if (m_textLength == int(m_text.size()))
        flushText(handler);
}

void EscapeParser::feed(QByteArrayView bytes, Handler& handler)
{
    const auto* p = reinterpret_cast<const quint8*>(bytes.data());
    const auto* end = p + bytes.size();
    auto sink = [&](char32_t codePoint) { pushText(codePoint, handler); };
    while (p < end) {
        if (m_state != State::ground) {
            const quint8 byte = *p++;
            switch (m_state) {
            case State::escape:
            case State::escapeIntermediate:
                escapeByte(byte, handler);
                break;
            case State::csiEntry:
            case State::csiParameter:
            case State::csiIntermediate:
            case State::csiIgnore:
                csiByte(byte, handler);
                break;
            default:
                stringByte(byte, handler);
                break;
            }
            continue;
        }
        // The common case by far: printable ASCII, handed over as one run.
        const quint8* start = p;
        while (p < end && *p >= 0x20 && *p < 0x7F)
            ++p;
        if (p < end && *p >= 0x80) {
            // Text beyond ASCII: the handler prints what it can straight from the bytes; the
            // rest is decoded in bulk, the ASCII around it included, into runs.
            if (!m_utf8.pending() && m_textLength == 0) {
                const quint8* printed = handler.printUtf8(start, end);
                if (printed > start) {
                    p = printed;
                    continue;
                }
            }
            if (m_utf8.pending() && p > start)
                m_utf8.interrupt(sink);
            for (const quint8* ascii = start; ascii < p; ++ascii)
                pushText(*ascii, handler);
            p = decodeText(p, end, handler);
            continue;
        }
        if (p > start) {
            m_utf8.interrupt(sink);
            flushText(handler);
            handler.printAscii(reinterpret_cast<const char*>(start), int(p - start));
            continue;
        }
        const quint8 byte = *p++;
        if (byte >= 0x80) {
            m_utf8.feed(byte, sink);
            continue;
        }
        m_utf8.interrupt(sink);
        flushText(handler);
        if (byte == esc) {
            m_state = State::escape;
            m_escIntermediate = 0;
        } else if (byte != 0x7F) {
            handler.execute(byte);
        }
    }
    flushText(handler);
}

const quint8* EscapeParser::decodeText(const quint8* p, const quint8* end, Handler& handler)
{
    auto sink = [&](char32_t codePoint) { pushText(codePoint, handler); };
    char32_t* const text = m_text.data();
    const int capacity = int(m_text.size());
    while (p < end) {
        if (m_utf8.pending()) {
            // A character split by the previous write, or a malformed one: byte by byte.
            if (*p < 0x80)
                m_utf8.interrupt(sink);
            else
                m_utf8.feed(*p++, sink);
            continue;
        }
        if (m_textLength == capacity)
            flushText(handler);
        // Whole, well-formed characters decode here, into the run through a local cursor. Every
        // character takes at least one byte, so stopping at `limit` keeps the run in bounds
        // without a check per character.
        int length = m_textLength;
        const quint8* const limit = p + std::min<qsizetype>(end - p, capacity - length);
        bool stop = false;
        while (p < limit) {
            const quint8 byte = *p;
            if (byte < 0x80) {
                if (byte < 0x20 || byte == 0x7F) {
                    stop = true; // a control or an escape: back to the state machine
                    break;
                }
                text[length++] = byte;
                ++p;
                continue;
            }
            char32_t codePoint = 0;
            if (const int bytes = Utf8Decoder::decodeWhole(p, end, codePoint)) {
                text[length++] = codePoint;
                p += bytes;
                continue;
            }
            // Malformed, or cut off by the end of this write: the streaming decoder takes it.
            m_textLength = length;
            m_utf8.feed(byte, sink);
            length = m_textLength;
            ++p;
            break;
        }
        m_textLength = length;
        if (stop)
            break;
    }
    return p;
}

void EscapeParser::escapeByte(quint8 byte, Handler& handler)
{
    if (isExecuted(byte)) {
        handler.execute(byte);
    } else if (byte == can || byte == sub) {
        m_state = State::ground;
    } else if (byte == esc) {
        m_state = State::escape;
        m_escIntermediate = 0;
    } else if (byte >= 0x20 && byte <= 0x2F) {
        m_escIntermediate = char(byte);
        m_state = State::escapeIntermediate;
    } else if (byte >= 0x30 && byte <= 0x7E) {
        m_state = State::ground;
        if (m_escIntermediate == 0) {
            switch (byte) {
            case '[':
                enterCsi();
                return;
            case ']':
                m_state = State::oscString;
                m_string.clear();
                m_stringOverflow = false;
                return;
            case 'P':
                m_state = State::dcsString;
                return;
            case 'X':
            case '^':
            case '_':
                m_state = State::ignoredString;
                return;
            default:
                break;
            }
        }
        handler.escDispatch(m_escIntermediate, char(byte));
    }
    // DEL and bytes of 0x80 and above inside an escape sequence are ignored.
}

void EscapeParser::enterCsi()
{
    m_state = State::csiEntry;
    m_csi.prefix = 0;
    m_csi.intermediate = 0;
    m_csi.final = 0;
    m_csi.count = 0;
    m_csi.subParameters = 0;
    m_parameterStarted = false;
}

void EscapeParser::collectParameter(quint8 byte)
{
    if (m_csi.count == 0) {
        m_csi.count = 1;
        m_csi.parameters[0] = CsiSequence::absent;
    }
    if (byte >= '0' && byte <= '9') {
        int& value = m_csi.parameters[size_t(m_csi.count - 1)];
        if (value == CsiSequence::absent)
            value = 0;
        value = std::min(value * 10 + (byte - '0'), maxParameterValue);
        return;
    }
    // ';' starts the next parameter, ':' the next sub-parameter. Parameters past the limit are
    // dropped, the sequence itself still runs.
    if (m_csi.count == CsiSequence::maxParameters) {
        m_csi.parameters[size_t(m_csi.count - 1)] = CsiSequence::absent;
        return;
    }
    if (byte == ':')
        m_csi.subParameters |= 1u << m_csi.count;
    m_csi.parameters[size_t(m_csi.count++)] = CsiSequence::absent;
}

void EscapeParser::csiByte(quint8 byte, Handler& handler)
{
    if (isExecuted(byte)) {
        handler.execute(byte);
        return;
    }
    if (byte == can || byte == sub) {
        m_state = State::ground;
        return;
    }
    if (byte == esc) {
        m_state = State::escape;
        m_escIntermediate = 0;
        return;
    }
    if (byte >= 0x40 && byte <= 0x7E) {
        const bool ignore = m_state == State::csiIgnore;
        m_state = State::ground;
        if (!ignore) {
            m_csi.final = char(byte);
            handler.csiDispatch(m_csi);
        }
        return;
    }
    if (m_state == State::csiIgnore || byte == 0x7F || byte >= 0x80)
        return;
    if (byte >= 0x20 && byte <= 0x2F) {
        m_csi.intermediate = char(byte);
        m_state = State::csiIntermediate;
        return;
    }
    // 0x30-0x3F: parameters, or a private marker right after the CSI.
    if (m_state == State::csiIntermediate) {
        m_state = State::csiIgnore;
        return;
    }
    if (byte >= 0x3C) {
        if (m_state == State::csiEntry) {
            m_csi.prefix = char(byte);
            m_state = State::csiParameter;
        } else {
            m_state = State::csiIgnore;
        }
        return;
    }
    m_state = State::csiParameter;
    collectParameter(byte);
}

void EscapeParser::stringByte(quint8 byte, Handler& handler)
{
    if (byte == esc || (byte == bel && m_state == State::oscString)) {
        // ESC ends the string (it is normally the start of ST, ESC \, whose backslash the
        // escape state then ignores) and starts whatever follows.
        if (m_state == State::oscString && !m_stringOverflow)
            handler.oscDispatch(m_string);
        m_string.clear();
        m_stringOverflow = false;
        m_state = byte == esc ? State::escape : State::ground;
        m_escIntermediate = 0;
        return;
    }
    if (byte == can || byte == sub) {
        m_string.clear();
        m_stringOverflow = false;
        m_state = State::ground;
        return;
    }
    if (m_state != State::oscString || byte < 0x20)
        return;
    if (m_string.size() >= maxStringLength) {
        m_stringOverflow = true;
        return;
    }
    m_string.append(char(byte));
}

} // namespace mirun
