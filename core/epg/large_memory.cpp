/*
 * Serves small blocks from operator new and large ones from aligned_alloc. The size alone tells
 * release which way to free, so it must be the size given to allocate.
 */
#include "core/epg/large_memory.h"

#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace large_memory {

void* allocate(size_t bytes)
{
    if (bytes < hugePage) return ::operator new(bytes);
    // aligned_alloc takes a multiple of the alignment: 5 MiB becomes 6 MiB.
    const size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void* memory = std::aligned_alloc(hugePage, rounded);
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, rounded, MADV_HUGEPAGE); // a hint: refused, the pages stay small
#endif
    return memory;
}

void adviseHugePages(void* memory, size_t bytes) noexcept
{
#ifdef MADV_HUGEPAGE
    // The start rounds up and the end down: 6 MiB at address 3 MiB advises 4 to 8 MiB.
    const auto begin = (reinterpret_cast<std::uintptr_t>(memory) + hugePage - 1) / hugePage * hugePage;
    const auto end = (reinterpret_cast<std::uintptr_t>(memory) + bytes) / hugePage * hugePage;
    if (end > begin) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#endif
}

void release(void* memory, size_t bytes) noexcept
{
    if (!memory) return;
    if (bytes < hugePage)
        ::operator delete(memory);
    else
        std::free(memory);
}

} // namespace large_memory
