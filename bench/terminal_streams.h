#pragma once

// The five kinds of output the ingest table measures, each about `bytes` long and deterministic so
// that runs compare: plain ASCII lines, SGR-coloured `ls -l` output, UTF-8 text (CJK, emoji,
// accents written as combining marks, Cyrillic), full-screen redraws as htop makes them, and
// lines fed into a scroll region. The last two depend on the screen size.

#include <QByteArray>
#include <QList>

#include <algorithm>
#include <cstdint>

namespace mirun::bench {

enum class StreamKind { plainLines, colouredListing, utf8Text, fullScreenRedraws, scrollRegion };

struct StreamInfo {
    StreamKind kind;
    const char* name;
};

inline const QList<StreamInfo>& streamKinds()
{
    static const QList<StreamInfo> kinds = {
        {StreamKind::plainLines, "plain ASCII lines"},
        {StreamKind::colouredListing, "SGR-coloured ls output"},
        {StreamKind::utf8Text, "UTF-8: CJK, emoji, combining"},
        {StreamKind::fullScreenRedraws, "full-screen redraws (htop)"},
        {StreamKind::scrollRegion, "scroll region + LF"},
    };
    return kinds;
}

class StreamRandom {
public:
    std::uint32_t next()
    {
        m_seed = m_seed * 1664525u + 1013904223u;
        return m_seed >> 8;
    }
    int below(int n) { return int(next() % std::uint32_t(n)); }

private:
    std::uint32_t m_seed = 12345;
};

inline void appendWords(QByteArray& out, StreamRandom& random, int length)
{
    static const char* const words[] = {
        "the",     "terminal",  "output",   "of",       "a",
        "build",   "with",      "warnings", "0x7ffd",   "src/main.cpp:42:7",
        "error",   "note:",     "in",       "function", "'int",
        "main()'", "compiled",  "12.5s",    "[100%]",   "linking",
        "CXX",     "executable"};
    const qsizetype end = out.size() + length;
    while (out.size() < end) {
        out += words[random.below(22)];
        out += ' ';
    }
    out.truncate(end);
}

inline QByteArray plainLines(qsizetype bytes)
{
    QByteArray out;
    out.reserve(bytes + 256);
    StreamRandom random;
    while (out.size() < bytes) {
        appendWords(out, random, 20 + random.below(80));
        out += "\r\n";
    }
    return out;
}

inline QByteArray colouredListing(qsizetype bytes)
{
    static const char* const names[] = {
        "README.md",      "build",  "CMakeLists.txt", "src",       "terminal_core.cpp",
        "archive.tar.gz", "run.sh", "notes",          "image.png", "Makefile"};
    static const char* const colours[] = {
        "\x1b[01;34m",           "\x1b[01;32m", "\x1b[01;31m", "\x1b[38;5;208m",
        "\x1b[38;2;200;120;40m", "\x1b[0m",     "\x1b[01;35m", "\x1b[33m"};
    QByteArray out;
    out.reserve(bytes + 256);
    StreamRandom random;
    while (out.size() < bytes) {
        out += (random.next() & 1) ? "drwxr-xr-x  2 " : "-rw-r--r--  1 ";
        out += "user  staff ";
        out += QByteArray::number(random.below(9000000)).rightJustified(8, ' ');
        out += " Dec 17 11:";
        out += QByteArray::number(10 + random.below(50));
        out += ' ';
        out += colours[random.below(8)];
        out += names[random.below(10)];
        out += "\x1b[0m\r\n";
    }
    return out;
}

inline QByteArray utf8Text(qsizetype bytes)
{
    static const char* const pieces[] = {
        "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad\xe3\x82\xb9"
        "\xe3\x83\x88",                                      // 日本語のテキスト
        "\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97\xe7\xac\xa6",  // 中文字符
        "\xed\x95\x9c\xea\xb5\xad\xec\x96\xb4",              // 한국어
        "\xf0\x9f\x98\x80\xf0\x9f\x9a\x80\xf0\x9f\x8e\x89",  // emoji
        "Cafe\xcc\x81 re\xcc\x81sume\xcc\x81 nai\xcc\x88ve", // accents as combining marks
        "Vie\xcc\xa3\xcc\x82t Nam",                          // two marks on one letter
        "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80", // Привет мир
        "\xce\xb1\xce\xb2\xce\xb3 \xce\xb4\xce\xb5",                                 // αβγ δε
        "plain ascii words",
    };
    QByteArray out;
    out.reserve(bytes + 256);
    StreamRandom random;
    while (out.size() < bytes) {
        const int count = 3 + random.below(6);
        for (int i = 0; i < count; ++i) {
            out += pieces[random.below(9)];
            out += ' ';
        }
        out += "\r\n";
    }
    return out;
}

// A process table redrawn screen after screen: every row addressed, coloured fields, the rest
// of the row erased, as top and htop do.
inline QByteArray fullScreenRedraws(qsizetype bytes, int columns, int rows)
{
    QByteArray out;
    out.reserve(bytes + 4096);
    StreamRandom random;
    while (out.size() < bytes) {
        out += "\x1b[H";
        for (int row = 1; row <= rows && out.size() < bytes + 4096; ++row) {
            out += "\x1b[" + QByteArray::number(row) + ";1H";
            out +=
                "\x1b[32m" + QByteArray::number(1000 + random.below(90000)).rightJustified(6, ' ');
            out += " \x1b[0mroot     20   0 ";
            out += "\x1b[1m" + QByteArray::number(random.below(999999)).rightJustified(7, ' ');
            out += "\x1b[0m \x1b[36m" + QByteArray::number(random.below(100)) + "." +
                   QByteArray::number(random.below(10)) + "\x1b[0m ";
            appendWords(out, random, std::min(columns - 40, 20 + random.below(40)));
            out += "\x1b[K";
        }
    }
    return out;
}

// Lines fed at the bottom of a scroll region that leaves a title row and a status row alone.
inline QByteArray scrollRegion(qsizetype bytes, int rows)
{
    QByteArray out;
    out.reserve(bytes + 256);
    StreamRandom random;
    out +=
        "\x1b[2;" + QByteArray::number(rows - 1) + "r\x1b[" + QByteArray::number(rows - 1) + ";1H";
    while (out.size() < bytes) {
        appendWords(out, random, 20 + random.below(60));
        out += "\r\n";
    }
    return out;
}

inline QByteArray stream(StreamKind kind, qsizetype bytes, int columns, int rows)
{
    switch (kind) {
    case StreamKind::plainLines:
        return plainLines(bytes);
    case StreamKind::colouredListing:
        return colouredListing(bytes);
    case StreamKind::utf8Text:
        return utf8Text(bytes);
    case StreamKind::fullScreenRedraws:
        return fullScreenRedraws(bytes, columns, rows);
    case StreamKind::scrollRegion:
        return scrollRegion(bytes, rows);
    }
    return {};
}

} // namespace mirun::bench
