#include "core/models/entry_arena.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <new>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace {

// Blocks grow from small (a list of ten entries keeps little) to the largest, which is one huge
// page where the system offers them: fewer page faults for big lists.
constexpr size_t kFirstBlock = size_t(16) << 10;
constexpr size_t kLargestBlock = size_t(2) << 20;
constexpr size_t kAlignment = alignof(std::max_align_t);
constexpr size_t kHeader = (sizeof(EntryArena::Block) + kAlignment - 1) & ~(kAlignment - 1);

size_t aligned(size_t bytes)
{
    return (bytes + kAlignment - 1) & ~(kAlignment - 1);
}

} // namespace

EntryArena::~EntryArena()
{
    if (m_current) release(m_current);
}

EntryArena::Block* EntryArena::newBlock(size_t size)
{
    void* memory = nullptr;
    if (size == kLargestBlock) {
        memory = std::aligned_alloc(kLargestBlock, size);
#if defined(MADV_HUGEPAGE)
        if (memory) ::madvise(memory, size, MADV_HUGEPAGE);
#endif
    } else {
        memory = std::malloc(size);
    }
    if (!memory) throw std::bad_alloc();
    auto* block = new (memory) Block;
    block->next = static_cast<char*>(memory) + kHeader;
    block->end = static_cast<char*>(memory) + size;
    block->size = size;
    return block;
}

EntryArena::Block* EntryArena::reserve(size_t bytes)
{
    bytes = aligned(bytes);
    if (bytes > kLargestBlock / 16) return nullptr;
    if (m_current && size_t(m_current->end - m_current->next) >= bytes) return m_current;
    do {
        m_nextSize = m_nextSize == 0 ? kFirstBlock : std::min(m_nextSize * 2, kLargestBlock);
    } while (m_nextSize - kHeader < bytes);
    Block* block = newBlock(m_nextSize);
    if (m_current) release(m_current);
    m_current = block;
    return block;
}

void* EntryArena::take(Block* block, size_t bytes)
{
    bytes = aligned(bytes);
    // reserve() promised the room: running out here is a fault in the caller, not in the input.
    if (size_t(block->end - block->next) < bytes) qFatal("EntryArena: a take larger than its reserve");
    void* memory = block->next;
    block->next += bytes;
    block->references.fetch_add(1, std::memory_order_relaxed);
    return memory;
}

void EntryArena::release(Block* block)
{
    if (block->references.fetch_sub(1, std::memory_order_acq_rel) != 1) return;
    block->~Block();
    std::free(block);
}
