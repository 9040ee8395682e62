#pragma once

// The DEC/ANSI escape-sequence parser: turns the byte stream from the remote side into printable
// characters, control functions and complete sequences for the terminal state (TerminalCore).
//
// It is the state machine of the DEC VT500 family (ground, escape, CSI, OSC, DCS and SOS/PM/APC
// strings) and keeps its state between feed() calls, so a sequence or a UTF-8 character split by
// the network arrives whole. OSC and DCS strings are bounded: a longer one is read to its end
// and dropped. Printable text is handed over in runs, never one virtual call per character.

#include "core/terminal/utf8_decoder.h"

#include <QByteArray>
#include <QByteArrayView>

#include <array>

namespace mirun {

struct CsiSequence {
    static constexpr int maxParameters = 32;
    static constexpr int absent = -1;

    char prefix = 0;       // private marker: '?', '>', '=', '<' or 0
    char intermediate = 0; // the last intermediate byte (' ', '!', '"', '$', ...) or 0
    char final = 0;
    int count = 0;
    std::array<int, maxParameters> parameters{};
    // Bit i: parameter i was joined to the one before it by ':' (a sub-parameter).
    quint32 subParameters = 0;

    // Parameter i, or `fallback` when absent or 0 where 0 means the default.
    int at(int i, int fallback) const
    {
        return i < count && parameters[size_t(i)] != absent ? parameters[size_t(i)] : fallback;
    }
    bool isSub(int i) const { return i < count && (subParameters >> i) & 1; }
};

class EscapeParser {
public:
    // Longest OSC or DCS payload kept, in bytes.
    static constexpr int maxStringLength = 16384;

    class Handler {
    public:
        virtual ~Handler() = default;
        // A run of printable ASCII (0x20-0x7E).
        virtual void printAscii(const char* text, int length) = 0;
        // A run of decoded characters beyond ASCII (U+FFFD for malformed input).
        virtual void print(const char32_t* codePoints, int count) = 0;
        // Printable UTF-8 text from `begin`, decoded and printed straight away, as far as the
        // handler can; returns where it stopped: at a control, an escape, a malformed or cut-off
        // character, or at anything it leaves to print(). The parser decodes from there.
        virtual const quint8* printUtf8(const quint8* begin, const quint8* end)
        {
            Q_UNUSED(end);
            return begin;
        }
        // A C0 control (BEL, BS, HT, LF, VT, FF, CR, SO, SI, ...).
        virtual void execute(quint8 control) = 0;
        virtual void escDispatch(char intermediate, char final) = 0;
        virtual void csiDispatch(const CsiSequence& sequence) = 0;
        // The payload of a complete OSC sequence, without the terminator.
        virtual void oscDispatch(QByteArrayView payload) = 0;
    };

    void feed(QByteArrayView bytes, Handler& handler);
    void reset();

private:
    enum class State : quint8 {
        ground,
        escape,
        escapeIntermediate,
        csiEntry,
        csiParameter,
        csiIntermediate,
        csiIgnore,
        oscString,
        dcsString,     // read to its end and dropped: no DCS function is supported
        ignoredString, // SOS, PM, APC
    };

    void flushText(Handler& handler);
    // Decodes printable text from p up to the first control, escape or DEL (or `end`) into the
    // pending run; returns where it stopped.
    const quint8* decodeText(const quint8* p, const quint8* end, Handler& handler);
    void pushText(char32_t codePoint, Handler& handler);
    void enterCsi();
    void collectParameter(quint8 byte);
    void csiByte(quint8 byte, Handler& handler);
    void escapeByte(quint8 byte, Handler& handler);
    void stringByte(quint8 byte, Handler& handler);

    State m_state = State::ground;
    Utf8Decoder m_utf8;
    CsiSequence m_csi;
    char m_escIntermediate = 0;
    bool m_parameterStarted = false;
    bool m_stringOverflow = false;
    QByteArray m_string;
    std::array<char32_t, 1024> m_text{};
    int m_textLength = 0;
};

} // namespace mirun
