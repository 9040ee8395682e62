#include "core/terminal/line_arena.h"

#include <cstdint>
#include <new>
#include <utility>

namespace mirun {

// A block starts with this header; blocks are aligned to their size, so storage finds its block
// by masking its address.
struct alignas(8) LineArena::Block {
    LineArena* owner; // null once the arena is gone and the block lives on for its last lines
    Block* next;      // the next spare block
    int live;         // allocations not yet released
};

namespace {

constexpr size_t alignment = 8;
// Larger storage would leave too much of a block unused at its end.
constexpr size_t largest = LineArena::blockBytes / 4;
// Lines vary in length, so blocks empty and fill at uneven times: a few spares absorb that.
constexpr int maxSpares = 3;

} // namespace

LineArena::~LineArena()
{
    while (m_spare)
        freeBlock(std::exchange(m_spare, m_spare->next));
    if (m_current) {
        if (m_current->live == 0)
            freeBlock(m_current);
        else
            m_current->owner = nullptr;
    }
}

void LineArena::freeBlock(Block* block)
{
    ::operator delete(static_cast<void*>(block), std::align_val_t(blockBytes));
}

void* LineArena::allocate(size_t bytes)
{
    bytes = (bytes + alignment - 1) & ~(alignment - 1);
    if (bytes > largest)
        return nullptr;
    if (!m_current || m_used + bytes > blockBytes) {
        if (m_current && m_current->live == 0) {
            m_used = sizeof(Block);
        } else {
            // The full block lives on until its last line is released.
            if (m_spare) {
                m_current = std::exchange(m_spare, m_spare->next);
                --m_spareCount;
            } else {
                m_current =
                    static_cast<Block*>(::operator new(blockBytes, std::align_val_t(blockBytes)));
            }
            m_current->owner = this;
            m_current->live = 0;
            m_used = sizeof(Block);
        }
    }
    void* memory = reinterpret_cast<char*>(m_current) + m_used;
    m_used += bytes;
    ++m_current->live;
    return memory;
}

void LineArena::release(void* memory)
{
    auto* block = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(memory) &
                                           ~std::uintptr_t(blockBytes - 1));
    if (--block->live > 0)
        return;
    LineArena* owner = block->owner;
    if (!owner) {
        freeBlock(block);
    } else if (block == owner->m_current) {
        owner->m_used = sizeof(Block);
    } else if (owner->m_spareCount < maxSpares) {
        block->next = owner->m_spare;
        owner->m_spare = block;
        ++owner->m_spareCount;
    } else {
        freeBlock(block);
    }
}

} // namespace mirun
