#pragma once

#include <cstddef>
#include <memory>

// Memory for the entries of one parse or one read. Entries are carved one after another out of
// large blocks instead of being one heap allocation each: a big list read back spent most of
// its time in the allocator and in faulting in scattered pages. A block has one reference
// count for all its entries (entries hand out pointers that share it), so an entry carries no
// count of its own. A block is freed, its entries destroyed, when the last pointer into it
// goes, on whichever thread that happens. One arena per thread.
class EntryArena {
public:
    // Destroys the objects laid out one after another in [first, end) of a block; each object
    // starts at a multiple of kAlignment.
    using DestroyAll = void (*)(char* first, char* end);
    static constexpr size_t kAlignment = 8;

    explicit EntryArena(DestroyAll destroyAll);
    ~EntryArena();
    EntryArena(const EntryArena&) = delete;
    EntryArena& operator=(const EntryArena&) = delete;

    // `bytes` of the current block for the next object, which the caller constructs there at
    // once; null when an object that big is better off on the heap on its own.
    void* allocate(size_t bytes);
    // Tells that about `bytes` will follow: a big list starts with the largest blocks at once
    // instead of growing to them through small ones, and a thread of the arena's own makes
    // those blocks a few ahead of use (faulting in fresh memory is a good part of a big read).
    // A hint only, however large: the blocks made ahead are a few at most.
    void expect(size_t bytes);
    // Keeps the block of the last allocate() alive: what pointers to its objects share.
    const std::shared_ptr<const void>& owner() const { return m_owner; }

    static constexpr size_t aligned(size_t bytes) { return (bytes + kAlignment - 1) & ~(kAlignment - 1); }

private:
    class BlocksAhead;

    void newBlock(size_t bytes);
    void leaveBlock();

    DestroyAll m_destroyAll;
    std::unique_ptr<BlocksAhead> m_ahead; // made by expect for a big list
    std::shared_ptr<const void> m_owner; // the current block
    char* m_next = nullptr;
    char* m_end = nullptr;
    size_t m_nextSize = 0;
};
