#pragma once

#include <cstddef>
#include <memory>
#include <new>

// Memory for the large arrays of a guide (records, text blocks). Fresh pages cost a fault each,
// and a guide of a million programmes touches hundreds of megabytes of them: blocks of 2 MiB and
// more are placed on 2 MiB boundaries and offered to the kernel for huge pages, which cuts the
// faults by 512 where transparent huge pages are on (always, or on request).
namespace large_memory {

constexpr size_t hugePage = size_t(2) << 20;

void* allocate(size_t bytes);
// Offers the whole huge pages inside memory allocated elsewhere (a big QByteArray).
void adviseHugePages(void* memory, size_t bytes) noexcept;
void release(void* memory, size_t bytes) noexcept;

struct Release {
    size_t bytes = 0;
    void operator()(char* memory) const noexcept { release(memory, bytes); }
};
using Bytes = std::unique_ptr<char[], Release>;

inline Bytes allocateBytes(size_t bytes)
{
    return Bytes(static_cast<char*>(allocate(bytes)), Release{bytes});
}

} // namespace large_memory

// A std::vector allocator for such arrays.
template <typename T> struct LargeAllocator {
    using value_type = T;

    LargeAllocator() = default;
    template <typename U> LargeAllocator(const LargeAllocator<U>&) noexcept {}

    T* allocate(size_t n)
    {
        if (n > size_t(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(large_memory::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { large_memory::release(p, n * sizeof(T)); }

    template <typename U> bool operator==(const LargeAllocator<U>&) const noexcept { return true; }
};
