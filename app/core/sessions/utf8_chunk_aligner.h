#pragma once

// Keeps one output stream's chunks on UTF-8 character boundaries. The network may split a
// character across two chunks, and the shell's standard output and standard error are
// interleaved into one terminal: a character cut at the end of a stdout chunk must be completed
// by the next stdout chunk, not by whatever stderr delivers in between. So each stream holds back
// its own unfinished tail (at most three bytes) and hands the terminal only whole characters;
// the terminal's decoder still turns malformed bytes into U+FFFD without stopping the stream.

#include <QByteArray>
#include <QByteArrayView>

namespace mirun {

class Utf8ChunkAligner {
public:
    // The bytes that can be decoded now: the held-back tail of the previous chunk, then this
    // chunk, minus a character that it leaves unfinished. A chunk that needs neither shares its
    // bytes rather than copying them: a flood passes through here 64 KiB at a time.
    QByteArray take(const QByteArray& chunk);
    // At the end of the stream: whatever is held back (an unfinished character, which the
    // terminal shows as a replacement character).
    QByteArray flush();

    qsizetype pending() const { return m_tail.size(); }

private:
    QByteArray m_tail;
};

} // namespace mirun
