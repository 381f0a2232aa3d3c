#include "gzip_member_writer.h"

#include <libdeflate.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

int gzipMemberWriterThreads()
{
    // Compressing is nearly all of a big file's cost: every core the machine has, up to eight.
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

// One member's text and, once compressed, its bytes.
struct GzipMemberWriter::Slot {
    std::unique_ptr<char[]> plain{new char[gzipMemberPlainBytes]};
    size_t used = 0;
    std::unique_ptr<char[]> packed;
    size_t packedCapacity = 0;
    size_t packedSize = 0;
    bool done = false;
};

// The compressing threads, each with a compressor of its own, and the members in flight in the
// order they were given (the order they are written in).
struct GzipMemberWriter::Pool {
    std::mutex mutex;
    std::condition_variable work;
    std::condition_variable finished;
    std::deque<Slot*> queued;
    std::deque<Slot*> inFlight;
    std::vector<std::unique_ptr<Slot>> owned;
    std::vector<Slot*> idle;
    std::vector<std::thread> threads;
    bool stopping = false;

    ~Pool()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        work.notify_all();
        for (std::thread& thread : threads) thread.join();
    }

    void run(int level)
    {
        libdeflate_compressor* compressor = libdeflate_alloc_compressor(level);
        std::unique_lock lock(mutex);
        for (;;) {
            work.wait(lock, [this] { return stopping || !queued.empty(); });
            if (stopping) break;
            Slot* slot = queued.front();
            queued.pop_front();
            lock.unlock();
            slot->packedSize = compressor ? libdeflate_gzip_compress(compressor, slot->plain.get(), slot->used,
                                                                     slot->packed.get(), slot->packedCapacity)
                                          : 0;
            lock.lock();
            slot->done = true;
            finished.notify_all();
        }
        if (compressor) libdeflate_free_compressor(compressor);
    }
};

GzipMemberWriter::GzipMemberWriter(ByteSink& out, int level, int threads)
    : m_out(out), m_level(level), m_threads(std::max(1, threads))
{
    m_compressor = libdeflate_alloc_compressor(level);
    if (!m_compressor) return;
    m_pool = std::make_unique<Pool>();
    freeSlot();
    m_ok = true;
}

GzipMemberWriter::~GzipMemberWriter()
{
    m_pool.reset(); // stops the threads before the slots and the compressor go
    if (m_compressor) libdeflate_free_compressor(m_compressor);
}

// Makes the current slot one that holds no text: an idle one, a new one while the pool may
// grow, else the oldest in flight once it is written out.
GzipMemberWriter::Slot& GzipMemberWriter::freeSlot()
{
    Pool& pool = *m_pool;
    // One member compressing per thread, one done or queued, and the one being filled.
    const size_t most = m_threads == 1 ? 1 : size_t(m_threads) + 2;
    if (pool.idle.empty() && pool.owned.size() < most) {
        auto slot = std::make_unique<Slot>();
        slot->packedCapacity = libdeflate_gzip_compress_bound(m_compressor, gzipMemberPlainBytes);
        slot->packed.reset(new char[slot->packedCapacity]);
        pool.idle.push_back(slot.get());
        pool.owned.push_back(std::move(slot));
    }
    while (pool.idle.empty()) writeOldest();
    m_current = pool.idle.back();
    pool.idle.pop_back();
    m_current->used = 0;
    m_current->done = false;
    return *m_current;
}

// Compresses the current slot: at once with one thread, else on the pool (started with the
// first full member: a text that fits one member starts no thread).
void GzipMemberWriter::submit(bool last)
{
    Pool& pool = *m_pool;
    Slot* slot = m_current;
    m_current = nullptr;
    if (m_threads == 1 || (last && pool.threads.empty())) {
        slot->packedSize = libdeflate_gzip_compress(m_compressor, slot->plain.get(), slot->used, slot->packed.get(),
                                                    slot->packedCapacity);
        slot->done = true;
        pool.inFlight.push_back(slot);
        writeOldest();
        return;
    }
    if (pool.threads.empty()) {
        for (int i = 0; i < m_threads; ++i) pool.threads.emplace_back([&pool, level = m_level] { pool.run(level); });
    }
    {
        std::lock_guard lock(pool.mutex);
        pool.queued.push_back(slot);
        pool.inFlight.push_back(slot);
    }
    pool.work.notify_one();
}

// Waits for the oldest member in flight and writes it (or notes its failure).
void GzipMemberWriter::writeOldest()
{
    Pool& pool = *m_pool;
    Slot* slot = nullptr;
    {
        std::unique_lock lock(pool.mutex);
        slot = pool.inFlight.front();
        pool.finished.wait(lock, [slot] { return slot->done; });
        pool.inFlight.pop_front();
    }
    if (slot->packedSize == 0) m_ok = false;
    if (m_ok) m_out.write(std::string_view(slot->packed.get(), slot->packedSize));
    m_wroteMember = true;
    pool.idle.push_back(slot);
}

void GzipMemberWriter::write(std::string_view bytes)
{
    while (m_ok && !bytes.empty()) {
        Slot& slot = *m_current;
        const size_t take = std::min(bytes.size(), gzipMemberPlainBytes - slot.used);
        std::memcpy(slot.plain.get() + slot.used, bytes.data(), take);
        slot.used += take;
        bytes.remove_prefix(take);
        if (slot.used == gzipMemberPlainBytes) {
            submit(false);
            freeSlot();
        }
    }
}

bool GzipMemberWriter::finish()
{
    if (!m_pool) return false;
    if (m_current && (m_current->used || (!m_wroteMember && m_pool->inFlight.empty()))) submit(true);
    while (!m_pool->inFlight.empty()) writeOldest();
    if (!m_current) freeSlot();
    return m_ok;
}
