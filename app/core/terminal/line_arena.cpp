#include "core/terminal/line_arena.h"

#include <new>
#include <utility>

namespace mirun {

// A block starts with this header.
struct alignas(8) LineArena::Block {
    LineArena* owner; // null once the arena is gone and the block lives on for its last lines
    Block* next;      // the next spare block
    int live;         // allocations not yet released
};

namespace {

constexpr size_t unit = 8;
// Larger storage would leave too much of a block unused at its end.
constexpr size_t largest = LineArena::blockBytes / 4;
// Lines vary in length, so blocks empty and fill at uneven times: a few spares absorb that.
constexpr int maxSpares = 3;

static_assert(LineArena::blockBytes / unit <= 0xFFFF, "offsets in a block fit 16 bits");

} // namespace

LineArena::~LineArena()
{
    while (m_spare)
        ::operator delete(std::exchange(m_spare, m_spare->next));
    if (m_current) {
        if (m_current->live == 0)
            ::operator delete(m_current);
        else
            m_current->owner = nullptr;
    }
}

LineArena::Allocation LineArena::allocate(size_t bytes)
{
    bytes = (bytes + unit - 1) & ~(unit - 1);
    if (bytes > largest)
        return {::operator new(bytes), 0};
    if (!m_current || m_used + bytes > blockBytes) {
        if (!m_current || m_current->live > 0) {
            // The full block lives on until its last line is released.
            if (m_spare) {
                m_current = std::exchange(m_spare, m_spare->next);
                --m_spareCount;
            } else {
                m_current = static_cast<Block*>(::operator new(blockBytes));
            }
            m_current->owner = this;
            m_current->live = 0;
        }
        m_used = sizeof(Block);
    }
    const Allocation allocation{reinterpret_cast<char*>(m_current) + m_used,
                                quint16(m_used / unit)};
    m_used += bytes;
    ++m_current->live;
    return allocation;
}

void LineArena::release(void* memory, quint16 blockOffset)
{
    if (blockOffset == 0) {
        ::operator delete(memory);
        return;
    }
    auto* block = reinterpret_cast<Block*>(static_cast<char*>(memory) - size_t(blockOffset) * unit);
    if (--block->live > 0)
        return;
    LineArena* owner = block->owner;
    if (!owner) {
        ::operator delete(block);
    } else if (block == owner->m_current) {
        owner->m_used = sizeof(Block);
    } else if (owner->m_spareCount < maxSpares) {
        block->next = owner->m_spare;
        owner->m_spare = block;
        ++owner->m_spareCount;
    } else {
        ::operator delete(block);
    }
}

} // namespace mirun
