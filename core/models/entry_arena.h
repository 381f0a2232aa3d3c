#pragma once

#include <atomic>
#include <cstddef>

// Memory for the entries of one parse or one read. Entries are carved one after another out of
// large blocks instead of being one heap allocation each: a big list read back spent most of
// its time in the allocator and in faulting in scattered pages. A block is freed when the last
// entry carved out of it goes, on whichever thread that happens. One arena per thread.
class EntryArena {
public:
    struct Block {
        std::atomic<size_t> references{1};
        char* next = nullptr;
        char* end = nullptr;
        size_t size = 0;
    };

    EntryArena() = default;
    ~EntryArena();
    EntryArena(const EntryArena&) = delete;
    EntryArena& operator=(const EntryArena&) = delete;

    // A block with at least `bytes` free, for the next take(); null when an entry that big is
    // better off on the heap on its own.
    Block* reserve(size_t bytes);

    // `bytes` of `block`, which reserve() gave with room for them; the block lives as long as
    // the memory is not released.
    static void* take(Block* block, size_t bytes);
    static void release(Block* block);

private:
    Block* newBlock(size_t size);

    Block* m_current = nullptr;
    size_t m_nextSize = 0;
};
