#include "core/epg/large_memory.h"

#include <cstdlib>

#include <sys/mman.h>

namespace large_memory {

void* allocate(size_t bytes)
{
    if (bytes < hugePage) return ::operator new(bytes);
    const size_t rounded = (bytes + hugePage - 1) / hugePage * hugePage;
    void* memory = std::aligned_alloc(hugePage, rounded);
    if (!memory) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
    madvise(memory, rounded, MADV_HUGEPAGE); // a hint: refused, the pages stay small
#endif
    return memory;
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
