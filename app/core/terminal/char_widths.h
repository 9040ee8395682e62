#pragma once

// How many cells a character takes: utf8proc's widths, looked up in a table built once.
//
// Printing asks for the width of every character it places, so the lookup must cost a couple of
// loads rather than a call into utf8proc. The table is two-level (blocks of 256 code points, equal
// blocks shared), about 40 KiB, and is built the first time a terminal needs it.

#include <QtGlobal>

#include <array>
#include <vector>

namespace mirun {

class CharWidths {
public:
    // A C1 control (U+0080 to U+009F): never printed from UTF-8 text.
    static constexpr quint8 ignored = 3;

    static const CharWidths& instance();

    // 0 for a combining mark or another zero-width character, 1 or 2 cells, or `ignored`.
    quint8 of(char32_t codePoint) const
    {
        if (codePoint > 0x10FFFF)
            return 1;
        return m_blocks[size_t(m_index[codePoint >> 8]) * 256 + (codePoint & 0xFF)];
    }

private:
    CharWidths();

    std::array<quint16, 0x1100> m_index{};
    std::vector<quint8> m_blocks;
};

} // namespace mirun
