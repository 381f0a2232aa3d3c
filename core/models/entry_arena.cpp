#include "core/models/entry_arena.h"

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <new>
#include <thread>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#endif

namespace {

// Blocks grow from small (a list of ten entries keeps little) to the largest, which is one huge
// page where the system offers them: fewer page faults for big lists.
constexpr size_t kFirstBlock = size_t(16) << 10;
constexpr size_t kLargestBlock = size_t(2) << 20;
// From this many largest blocks on, they are made ahead of use, at most this many at a time.
constexpr size_t kBlocksAheadFrom = 4;
constexpr size_t kBlocksAhead = 4;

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

void* allocateLargestBlock()
{
    void* memory = std::aligned_alloc(kLargestBlock, kLargestBlock);
#if defined(MADV_HUGEPAGE)
    if (memory) ::madvise(memory, kLargestBlock, MADV_HUGEPAGE);
#endif
    return memory;
}

} // namespace

// Largest blocks allocated and written once (faulted in: the system zeroes fresh pages at the
// first write) on a thread of their own, a few ahead of the arena's use of them.
class EntryArena::BlocksAhead {
public:
    explicit BlocksAhead(size_t wanted) : m_wanted(wanted), m_thread([this](std::stop_token stop) { run(stop); }) {}

    ~BlocksAhead()
    {
        m_thread.request_stop();
        m_thread.join();
        for (void* block : m_ready)
            std::free(block);
    }

    // A block made ahead, or null when none is ready nor being made (the arena then makes its
    // own). One being made is waited for: making another would take as long.
    void* take()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_ready.empty() || !m_making; });
        ++m_used;
        void* block = nullptr;
        if (!m_ready.empty()) {
            block = m_ready.front();
            m_ready.pop_front();
        }
        m_changed.notify_all();
        return block;
    }

private:
    void run(std::stop_token stop)
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            if (!m_changed.wait(lock, stop, [this] {
                    // The hint is rough: a few more than it tells.
                    return m_ready.size() < kBlocksAhead && m_used + m_ready.size() < m_wanted + kBlocksAhead;
                }))
                return;
            m_making = true;
            lock.unlock();
            void* block = allocateLargestBlock();
            if (block)
                for (size_t at = 0; at < kLargestBlock; at += 4096)
                    static_cast<volatile char*>(block)[at] = 0;
            lock.lock();
            m_making = false;
            if (block) m_ready.push_back(block);
            m_changed.notify_all();
            if (!block) return; // the arena's own allocation reports the shortage
        }
    }

    const size_t m_wanted;
    std::mutex m_mutex;
    std::condition_variable_any m_changed;
    std::deque<void*> m_ready;
    size_t m_used = 0;
    bool m_making = false;
    std::jthread m_thread; // last: it starts once the rest is made
};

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
        if (m_ahead) memory = m_ahead->take();
        if (!memory) memory = allocateLargestBlock();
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
    const size_t blocks = bytes / kLargestBlock;
    if (!m_ahead && blocks >= kBlocksAheadFrom) m_ahead = std::make_unique<BlocksAhead>(blocks);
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
