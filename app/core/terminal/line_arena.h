#pragma once

// Storage for the packed lines of one Buffer's scrollback.
//
// Lines are packed as they scroll off the screen and, once the scrollback is full, dropped from
// its top in the same order. Taking them one after another from blocks of 16 KiB, and handing a
// block back when its last line goes, costs a pointer bump per line instead of a trip through the
// heap, and spares hundreds of thousands of small lines the heap's overhead on each. A line
// released out of order (pulled back onto the screen, cleared) only keeps its block until the
// block's other lines go too; the Buffer repacks its scrollback after re-wrapping it, so blocks
// stay filled in the order their lines leave.

#include <QtGlobal>

#include <cstddef>

namespace mirun {

class LineArena {
public:
    static constexpr size_t blockBytes = 16 * 1024;

    struct Allocation {
        void* memory;
        // How far back the block starts, in units of 8 bytes; 0 for storage from the heap.
        quint16 blockOffset;
    };

    LineArena() = default;
    ~LineArena();
    LineArena(const LineArena&) = delete;
    LineArena& operator=(const LineArena&) = delete;

    // `bytes` of storage aligned to 8: from a block, or from the heap when too large for one.
    Allocation allocate(size_t bytes);
    // Gives back storage from allocate(), from whichever arena it came.
    static void release(void* memory, quint16 blockOffset);

private:
    struct Block;

    Block* m_current = nullptr;
    size_t m_used = 0;
    // Emptied blocks kept for the next ones needed (a list through their headers): in a steady
    // flood the blocks the oldest lines leave are the ones the newest take next.
    Block* m_spare = nullptr;
    int m_spareCount = 0;
};

} // namespace mirun
