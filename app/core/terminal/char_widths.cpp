/*
 * Builds the two-level width table by asking utf8proc about each code point once and storing
 * identical blocks of 256 only once, so that later lookups just read two arrays.
 */
#include "core/terminal/char_widths.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>
#include <utf8proc.h>

namespace mirun {

const CharWidths& CharWidths::instance()
{
    static const CharWidths widths;
    return widths;
}

CharWidths::CharWidths()
{
    // Reused without clearing, since the inner loop writes all 256 entries on each pass.
    std::array<quint8, 256> block{};
    QHash<QByteArray, quint16> known;
    for (size_t high = 0; high < m_index.size(); ++high) {
        for (size_t low = 0; low < 256; ++low) {
            const auto codePoint = utf8proc_int32_t((high << 8) | low);
            if (codePoint >= 0x80 && codePoint < 0xA0) {
                block[low] = ignored;
                continue;
            }
            block[low] = quint8(std::clamp(utf8proc_charwidth(codePoint), 0, 2));
        }
        // Most blocks repeat one already seen (unassigned planes, whole scripts of width 1).
        const QByteArray key(reinterpret_cast<const char*>(block.data()), qsizetype(block.size()));
        auto seen = known.constFind(key);
        if (seen == known.cend()) {
            // The number is taken before the block is appended, so it is the position the block is
            // about to get: with 512 bytes stored, the new block is number 2.
            seen = known.insert(key, quint16(m_blocks.size() / 256));
            m_blocks.insert(m_blocks.end(), block.begin(), block.end());
        }
        m_index[high] = *seen;
    }
}

} // namespace mirun
