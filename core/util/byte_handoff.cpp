/*
 * Passes bytes from a producer to a consumer thread through a bounded queue of buffers. write
 * fills a buffer and handOver queues it once full; run takes buffers from the front, calls the
 * consumer outside the lock, and returns the emptied ones for reuse. One mutex and one condition
 * variable guard the queue, the flags and the failure, and serve both directions of waiting.
 */
#include "byte_handoff.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct ByteHandoff::Shared {
    Consumer consumer;
    size_t bufferBytes = 0;
    size_t most = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<char>> full;
    std::vector<std::vector<char>> spare;
    // Touched without the mutex by write and finish, so those must not run at the same time on
    // different threads.
    std::vector<char> filling;
    bool ended = false;
    bool stopping = false;
    std::exception_ptr failure;
    std::thread thread;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [this] { return stopping || ended || !full.empty(); });
            // Stopping abandons buffers still queued, whereas ending alone lets the loop go on
            // until the queue is empty.
            if (stopping || failure) break;
            if (full.empty()) break; // ended, and all taken
            std::vector<char> buffer = std::move(full.front());
            full.pop_front();
            // A place in the queue is free now, which handOver may be waiting for.
            changed.notify_all();
            lock.unlock();
            try {
                consumer(std::string_view(buffer.data(), buffer.size()));
            } catch (...) {
                // The producer reads the failure under the mutex, so the lock is taken again
                // before it is set.
                lock.lock();
                failure = std::current_exception();
                changed.notify_all();
                break;
            }
            // Clearing keeps the capacity, so a reused buffer needs no new allocation.
            buffer.clear();
            lock.lock();
            spare.push_back(std::move(buffer));
        }
    }
};

ByteHandoff::ByteHandoff(Consumer consumer, size_t bufferBytes, int buffers) : m_shared(std::make_unique<Shared>())
{
    Shared& shared = *m_shared;
    shared.consumer = std::move(consumer);
    // With a size of 0 write would take 0 bytes a round and never end.
    shared.bufferBytes = std::max<size_t>(bufferBytes, 1);
    shared.most = size_t(std::max(buffers, 1));
    shared.filling.reserve(shared.bufferBytes);
    // Started last, when the fields that run reads are set.
    shared.thread = std::thread([&shared] { shared.run(); });
}

ByteHandoff::~ByteHandoff()
{
    Shared& shared = *m_shared;
    {
        std::lock_guard lock(shared.mutex);
        shared.stopping = true;
    }
    shared.changed.notify_all();
    if (shared.thread.joinable()) shared.thread.join();
}

// Queues the filled buffer, waiting while the queue is full; rethrows the consumer's failure.
void ByteHandoff::handOver()
{
    Shared& shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    // A failure ends the wait too, because a consumer that has stopped frees no more places.
    shared.changed.wait(lock, [&shared] { return shared.failure || shared.full.size() < shared.most; });
    if (shared.failure) std::rethrow_exception(shared.failure);
    shared.full.push_back(std::move(shared.filling));
    if (!shared.spare.empty()) {
        shared.filling = std::move(shared.spare.back());
        shared.spare.pop_back();
    } else {
        shared.filling = {};
        shared.filling.reserve(shared.bufferBytes);
    }
    shared.changed.notify_all();
}

void ByteHandoff::write(std::string_view bytes)
{
    Shared& shared = *m_shared;
    while (!bytes.empty()) {
        // With buffers of 4 bytes, writing 10 queues two full ones and leaves 2 bytes for the next
        // write or finish.
        const size_t take = std::min(bytes.size(), shared.bufferBytes - shared.filling.size());
        shared.filling.insert(shared.filling.end(), bytes.data(), bytes.data() + take);
        bytes.remove_prefix(take);
        if (shared.filling.size() == shared.bufferBytes) handOver();
    }
}

void ByteHandoff::finish()
{
    Shared& shared = *m_shared;
    if (!shared.filling.empty()) handOver();
    {
        std::lock_guard lock(shared.mutex);
        shared.ended = true;
    }
    shared.changed.notify_all();
    if (shared.thread.joinable()) shared.thread.join();
    // The thread has been joined, so the failure can be read without the lock.
    if (shared.failure) std::rethrow_exception(shared.failure);
}
