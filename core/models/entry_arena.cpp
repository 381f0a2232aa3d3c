#include "core/models/entry_arena.h"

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

// The start of every block: what freeing it needs.
struct EntryArenaBlock {
    EntryArena::DestroyAll destroyAll;
    char* end; // of the objects, written when the arena leaves the block
};
constexpr size_t kHeader = EntryArena::aligned(sizeof(EntryArenaBlock));

void freeEntryArenaBlock(const void* memory)
{
    auto* block = static_cast<EntryArenaBlock*>(const_cast<void*>(memory));
    block->destroyAll(reinterpret_cast<char*>(block) + kHeader, block->end);
    block->~EntryArenaBlock();
    std::free(block);
}

} // namespace

EntryArena::EntryArena(DestroyAll destroyAll) : m_destroyAll(destroyAll) {}

EntryArena::~EntryArena()
{
    leaveBlock();
}

void EntryArena::leaveBlock()
{
    if (!m_owner) return;
    // The last pointer into the block may go on another thread; releasing the arena's own
    // reference publishes the end to it.
    static_cast<EntryArenaBlock*>(const_cast<void*>(m_owner.get()))->end = m_next;
    m_owner.reset();
}

void EntryArena::newBlock(size_t bytes)
{
    do {
        m_nextSize = m_nextSize == 0 ? kFirstBlock : std::min(m_nextSize * 2, kLargestBlock);
    } while (m_nextSize - kHeader < bytes);
    void* memory = nullptr;
    if (m_nextSize == kLargestBlock) {
        memory = std::aligned_alloc(kLargestBlock, m_nextSize);
#if defined(MADV_HUGEPAGE)
        if (memory) ::madvise(memory, m_nextSize, MADV_HUGEPAGE);
#endif
    } else {
        memory = std::malloc(m_nextSize);
    }
    if (!memory) throw std::bad_alloc();
    // Empty until the arena leaves it: should making the count fail, the deleter frees it as is.
    auto* block = new (memory) EntryArenaBlock{m_destroyAll, static_cast<char*>(memory) + kHeader};
    std::shared_ptr<const void> owner(block, freeEntryArenaBlock);
    leaveBlock();
    m_owner = std::move(owner);
    m_next = static_cast<char*>(memory) + kHeader;
    m_end = static_cast<char*>(memory) + m_nextSize;
}

void EntryArena::expect(size_t bytes)
{
    // newBlock doubles the size before it uses it.
    while (m_nextSize < kLargestBlock / 2 && m_nextSize * 2 < bytes)
        m_nextSize = m_nextSize == 0 ? kFirstBlock : m_nextSize * 2;
}

void* EntryArena::allocate(size_t bytes)
{
    bytes = aligned(bytes);
    if (bytes > kLargestBlock / 16) return nullptr;
    if (!m_owner || size_t(m_end - m_next) < bytes) newBlock(bytes);
    void* memory = m_next;
    m_next += bytes;
    return memory;
}
