#include "gzip_inflating_source.h"

#include "core/epg/gzip_member_writer.h"

#include <QIODevice>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>

GzipInflatingSource::GzipInflatingSource(QIODevice& input, qint64 maxInflated)
    : m_input(input), m_maxInflated(maxInflated), m_zlib(std::make_unique<z_stream_s>())
{
    // A member of a full window compresses to at most this (stored blocks and the gzip frame).
    m_memberBound = gzipMemberPlainBytes + gzipMemberPlainBytes / 16 + 4096;
    m_inCapacity = 2 * m_memberBound;
    m_in.reset(new char[m_inCapacity]);
    m_decompressor = libdeflate_alloc_decompressor();
    if (!m_decompressor) throw GzipStreamError("no memory for inflating");
}

GzipInflatingSource::~GzipInflatingSource()
{
    libdeflate_free_decompressor(m_decompressor);
    if (m_zlibReady) inflateEnd(m_zlib.get());
}

size_t GzipInflatingSource::minimumRoom() const
{
    return gzipMemberPlainBytes;
}

// Reads until `want` bytes are held (or the input ends); false when none are.
bool GzipInflatingSource::topUp(size_t want)
{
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
    if (m_inflated > m_maxInflated) throw GzipStreamError("the text inflates past its cap");
}

size_t GzipInflatingSource::read(char* out, size_t room)
{
    for (;;) {
        if (m_streaming) {
            const size_t produced = inflateStreaming(out, room);
            if (produced) return produced;
            continue;
        }
        if (!topUp(m_memberBound)) return 0; // every member read
        size_t used = 0;
        size_t produced = 0;
        const libdeflate_result result = libdeflate_gzip_decompress_ex(
            m_decompressor, m_in.get() + m_inPos, m_inEnd - m_inPos, out, room, &used, &produced);
        if (result == LIBDEFLATE_SUCCESS) {
            m_inPos += used;
            count(produced);
            if (produced) return produced;
            continue;
        }
        // A member larger than the window, or damage: zlib reads it as it comes, and decides.
        if (!m_zlibReady) {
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
    z.avail_out = uInt(std::min<size_t>(room, size_t(1) << 30));
    const uInt offered = z.avail_out;
    while (z.avail_out > 0) {
        if (!topUp(1)) throw GzipStreamError("the gzip stream is cut short");
        z.next_in = reinterpret_cast<Bytef*>(m_in.get() + m_inPos);
        const auto available = uInt(std::min<size_t>(m_inEnd - m_inPos, size_t(1) << 30));
        z.avail_in = available;
        const int result = inflate(&z, Z_NO_FLUSH);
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
