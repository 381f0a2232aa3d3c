/*
 * Inflates gzip data from a device and hands it out through read(), where 0 means the end.
 * inflateNext() tries the member at the front of the input buffer whole with libdeflate; where
 * that fails it restarts the same bytes with zlib, which carries on across calls until the member
 * ends. topUp() keeps compressed bytes in the buffer and count() holds the running total to the
 * cap. In ahead mode a thread started by the first read() does this work and read() only copies
 * from its pieces, so the buffer, the decompressors and the total then belong to that thread.
 */
#include "gzip_inflating_source.h"

#include "core/epg/gzip_member_writer.h"

#include <QIODevice>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

// Pieces inflated on the source's thread, handed to the caller in order: the thread fills free
// pieces while the caller copies out the oldest full one.
struct GzipInflatingSource::Ahead {
    struct Piece {
        std::unique_ptr<char[]> bytes{new char[gzipMemberPlainBytes]};
        size_t size = 0;
        size_t taken = 0;
        std::exception_ptr failure;
    };
    static constexpr int kPieces = 3;

    // Guards the two lists and `stopping`. A piece's own fields are used without the lock, because
    // a piece has one user at a time: the thread after taking it from `free`, the caller once it
    // is in `full`.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::unique_ptr<Piece>> owned;
    std::vector<Piece*> free;
    std::deque<Piece*> full;
    bool stopping = false;
    bool ended = false; // the caller has seen the end or a failure
    std::thread thread;

    ~Ahead()
    {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        changed.notify_all();
        // The thread looks at `stopping` only between pieces, so this waits out an inflateNext()
        // under way, device read included.
        if (thread.joinable()) thread.join();
    }

    void run(GzipInflatingSource& source)
    {
        for (;;) {
            Piece* piece = nullptr;
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this] { return stopping || !free.empty(); });
                if (stopping) return;
                piece = free.back();
                free.pop_back();
            }
            piece->size = 0;
            piece->taken = 0;
            try {
                piece->size = source.inflateNext(piece->bytes.get(), gzipMemberPlainBytes);
            } catch (...) {
                // The assignment above did not happen, so size is still 0; read() therefore has to
                // test `failure` before it takes an empty piece for the end.
                piece->failure = std::current_exception();
            }
            const bool last = piece->size == 0 || piece->failure;
            {
                std::lock_guard lock(mutex);
                full.push_back(piece);
            }
            changed.notify_all();
            if (last) return;
        }
    }
};

GzipInflatingSource::GzipInflatingSource(QIODevice& input, qint64 maxInflated, bool ahead)
    : m_input(input), m_maxInflated(maxInflated), m_zlib(std::make_unique<z_stream_s>()), m_aheadWanted(ahead)
{
    // A member of a full window compresses to at most this (stored blocks and the gzip frame).
    m_memberBound = gzipMemberPlainBytes + gzipMemberPlainBytes / 16 + 4096;
    // With members of 1048576 bytes the bound is 1048576 + 65536 + 4096 = 1118208, and the buffer
    // 2236416. Once topUp() has moved the leftover to the front, there is space to reach the bound
    // and read beyond it.
    m_inCapacity = 2 * m_memberBound;
    m_in.reset(new char[m_inCapacity]);
    m_decompressor = libdeflate_alloc_decompressor();
    if (!m_decompressor) throw GzipStreamError("no memory for inflating");
}

GzipInflatingSource::~GzipInflatingSource()
{
    m_ahead.reset(); // stops the thread before what it inflates with goes
    libdeflate_free_decompressor(m_decompressor);
    if (m_zlibReady) inflateEnd(m_zlib.get());
}

size_t GzipInflatingSource::minimumRoom() const
{
    // With less room a full member could not be inflated in one call and would fall back to zlib.
    return gzipMemberPlainBytes;
}

// Reads until `want` bytes are held (or the input ends); false when none are.
bool GzipInflatingSource::topUp(size_t want)
{
    // Once the input is done, fewer bytes than `want` still count as success: the last member is
    // usually shorter than the bound.
    if (m_inEnd - m_inPos >= want || m_inputDone) return m_inEnd > m_inPos;
    if (m_inPos) {
        std::memmove(m_in.get(), m_in.get() + m_inPos, m_inEnd - m_inPos);
        m_inEnd -= m_inPos;
        m_inPos = 0;
    }
    while (m_inEnd < want && !m_inputDone) {
        const qint64 got = m_input.read(m_in.get() + m_inEnd, qint64(m_inCapacity - m_inEnd));
        if (got < 0) throw GzipStreamError("the file cannot be read");
        if (got == 0) m_inputDone = true;
        m_inEnd += size_t(got);
    }
    return m_inEnd > m_inPos;
}

void GzipInflatingSource::count(size_t produced)
{
    m_inflated += qint64(produced);
    // Reaching the cap exactly is allowed. The bytes are already in `out`, within its room, but
    // the throw keeps them from being reported.
    if (m_inflated > m_maxInflated) throw GzipStreamError("the text inflates past its cap");
}

size_t GzipInflatingSource::read(char* out, size_t room)
{
    if (!m_aheadWanted) return inflateNext(out, room);
    if (!m_ahead) {
        m_ahead = std::make_unique<Ahead>();
        for (int i = 0; i < Ahead::kPieces; ++i) {
            m_ahead->owned.push_back(std::make_unique<Ahead::Piece>());
            m_ahead->free.push_back(m_ahead->owned.back().get());
        }
        // The thread gets the raw pointer because reset() clears m_ahead before the destructor
        // joins. The pieces are listed before it starts, so that needs no lock.
        m_ahead->thread = std::thread([this, ahead = m_ahead.get()] { ahead->run(*this); });
    }
    Ahead& ahead = *m_ahead;
    // A failure is thrown once; reads after it give 0, as reads after the end do.
    if (ahead.ended) return 0;
    Ahead::Piece* piece = nullptr;
    {
        std::unique_lock lock(ahead.mutex);
        ahead.changed.wait(lock, [&ahead] { return !ahead.full.empty(); });
        piece = ahead.full.front();
    }
    if (piece->failure) {
        ahead.ended = true;
        std::rethrow_exception(piece->failure);
    }
    if (piece->size == 0) {
        ahead.ended = true;
        return 0;
    }
    const size_t take = std::min(room, piece->size - piece->taken);
    std::memcpy(out, piece->bytes.get() + piece->taken, take);
    piece->taken += take;
    // Until it is drained the piece stays at the front of `full`, so the next read() goes on from
    // `taken`.
    if (piece->taken == piece->size) {
        {
            std::lock_guard lock(ahead.mutex);
            ahead.full.pop_front();
            ahead.free.push_back(piece);
        }
        ahead.changed.notify_all();
    }
    return take;
}

// The next inflated bytes at `out`, 0 at the end.
size_t GzipInflatingSource::inflateNext(char* out, size_t room)
{
    for (;;) {
        if (m_streaming) {
            const size_t produced = inflateStreaming(out, room);
            // Nothing is produced when the last call filled `out` just before the member's
            // trailer; the loop then goes on to the next member.
            if (produced) return produced;
            continue;
        }
        if (!topUp(m_memberBound)) return 0; // every member read
        size_t used = 0;
        size_t produced = 0;
        // On failure m_inPos has not moved, so zlib starts at the member's first byte and
        // overwrites whatever was left in `out`.
        const libdeflate_result result = libdeflate_gzip_decompress_ex(
            m_decompressor, m_in.get() + m_inPos, m_inEnd - m_inPos, out, room, &used, &produced);
        if (result == LIBDEFLATE_SUCCESS) {
            m_inPos += used;
            count(produced);
            // An empty member must not return 0, which would read as the end.
            if (produced) return produced;
            continue;
        }
        // A member larger than the window, or damage: zlib reads it as it comes, and decides.
        if (!m_zlibReady) {
            // Adding 16 makes zlib expect the gzip frame and check its CRC and length.
            if (inflateInit2(m_zlib.get(), 16 + MAX_WBITS) != Z_OK)
                throw GzipStreamError("no memory for inflating");
            m_zlibReady = true;
        } else if (inflateReset(m_zlib.get()) != Z_OK) {
            throw GzipStreamError("inflating failed");
        }
        m_streaming = true;
    }
}

size_t GzipInflatingSource::inflateStreaming(char* out, size_t room)
{
    z_stream_s& z = *m_zlib;
    z.next_out = reinterpret_cast<Bytef*>(out);
    // zlib counts in uInt, so sizes are clamped to 2^30 before the cast.
    z.avail_out = uInt(std::min<size_t>(room, size_t(1) << 30));
    const uInt offered = z.avail_out;
    while (z.avail_out > 0) {
        if (!topUp(1)) throw GzipStreamError("the gzip stream is cut short");
        z.next_in = reinterpret_cast<Bytef*>(m_in.get() + m_inPos);
        const auto available = uInt(std::min<size_t>(m_inEnd - m_inPos, size_t(1) << 30));
        z.avail_in = available;
        const int result = inflate(&z, Z_NO_FLUSH);
        // Moves on only by what inflate() consumed; bytes behind the member's end stay for the
        // next one.
        m_inPos += available - z.avail_in;
        if (result == Z_STREAM_END) {
            m_streaming = false; // the next member, if any, is tried whole again
            break;
        }
        if (result == Z_BUF_ERROR && z.avail_in == 0) continue; // wants more input
        if (result != Z_OK) throw GzipStreamError("the gzip stream is damaged");
    }
    const size_t produced = offered - z.avail_out;
    count(produced);
    return produced;
}
