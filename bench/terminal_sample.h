#pragma once

// Mixed coloured terminal output for the terminal benchmarks: `ls -l` style lines with SGR
// colours on the file names and sizes, some 256-colour and direct-colour runs, and every few
// lines a stretch of CJK text. Deterministic, so runs compare.

#include <QByteArray>

#include <cstdint>

namespace mirun::bench {

// About `bytes` of output, ending on a line boundary.
inline QByteArray mixedColouredOutput(qsizetype bytes)
{
    static const char* const names[] = {
        "README.md",      "build",  "CMakeLists.txt", "src",       "terminal_core.cpp",
        "archive.tar.gz", "run.sh", "notes",          "image.png", "Makefile"};
    static const char* const colours[] = {
        "\x1b[01;34m",           "\x1b[01;32m", "\x1b[01;31m", "\x1b[38;5;208m",
        "\x1b[38;2;200;120;40m", "\x1b[0m",     "\x1b[01;35m", "\x1b[33m"};
    QByteArray out;
    out.reserve(bytes + 512);
    std::uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int line = 0;
    while (out.size() < bytes) {
        const std::uint32_t r = next();
        out += (r & 1) ? "drwxr-xr-x  2 " : "-rw-r--r--  1 ";
        out += "user  staff ";
        out += "\x1b[32m";
        out += QByteArray::number(int(next() % 9000000)).rightJustified(8, ' ');
        out += "\x1b[0m Dec 17 11:";
        out += QByteArray::number(10 + int(next() % 50));
        out += ' ';
        out += colours[next() % 8];
        out += names[next() % 10];
        out += "\x1b[0m";
        if (line % 7 == 0)
            out += "  \xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e\xe3\x81\xae\xe3\x83\x86\xe3\x82\xad"
                   "\xe3\x82\xb9\xe3\x83\x88 \xe4\xb8\xad\xe6\x96\x87";
        if (line % 5 == 0)
            out += "  \x1b[1;4mtotal\x1b[22;24m \x1b[48;5;236m detail \x1b[49m";
        out += "\r\n";
        ++line;
    }
    return out;
}

// `lines` lines of exactly `columns` printable columns of coloured text.
inline QByteArray colouredHistory(int lines, int columns)
{
    static const char* const colours[] = {"\x1b[31m", "\x1b[32m", "\x1b[1;34m",
                                          "\x1b[0m",  "\x1b[33m", "\x1b[36m"};
    QByteArray out;
    for (int line = 0; line < lines; ++line) {
        int column = 0;
        int field = 0;
        while (column < columns) {
            out += colours[(line + field) % 6];
            const int width = std::min(columns - column, 6 + (line * 7 + field * 3) % 14);
            for (int i = 0; i < width; ++i)
                out += char('a' + (line + field + i) % 26);
            column += width;
            ++field;
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

} // namespace mirun::bench
