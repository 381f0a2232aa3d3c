#pragma once

#include <QList>

#include <cstddef>
#include <thread>

// Asks the system to back the whole 2 MiB pages of [data, data + bytes) with huge pages, for
// memory that nothing has written yet: a list of hundreds of thousands of entries filled in one
// go then costs one page fault per 2 MiB instead of one per 4 KiB, and each fault is dear in a
// virtual machine. Only a hint: nothing happens where the system offers none.
void adviseHugePages(const void* data, size_t bytes);

// The same for the room a list has reserved.
template <typename T> void adviseHugePages(const QList<T>& list)
{
    adviseHugePages(list.constData(), size_t(list.capacity()) * sizeof(T));
}

// Faults in the pages of [data, data + bytes) on a thread of its own, for memory the calling
// thread is about to fill in order (a big list's reserved room): the system zeroes each fresh
// page at its first write, and that wait then stays off the filling thread. Nothing for a small
// range or where the system cannot. The memory must outlive the thread given back, which joins
// when it goes.
std::jthread populateAhead(const void* data, size_t bytes);

template <typename T> std::jthread populateAhead(const QList<T>& list)
{
    return populateAhead(list.constData(), size_t(list.capacity()) * sizeof(T));
}
