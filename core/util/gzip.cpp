/*
 * Wraps zlib for data held whole in memory. Compression reserves the worst-case size and finishes
 * in one call. Decompression cannot know its final size, so it grows the output round by round and
 * checks the limit after each.
 */
#include "gzip.h"

#include <zlib.h>

#include <algorithm>

QByteArray gzipCompress(const QByteArray& plain, int level)
{
    z_stream stream{};
    // Adding 16 to the window bits selects the gzip header and trailer instead of zlib's own.
    if (deflateInit2(&stream, level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    QByteArray out;
    out.resize(qsizetype(deflateBound(&stream, uLong(plain.size()))) + 32);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    stream.avail_in = uInt(plain.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // An empty result means failure, as even empty input compresses to a header and trailer.
    out.resize(result == Z_STREAM_END ? qsizetype(stream.total_out) : 0);
    deflateEnd(&stream);
    return out;
}

std::optional<QByteArray> gzipDecompress(const QByteArray& compressed, qint64 maxSize)
{
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.constData()));
    stream.avail_in = uInt(compressed.size());
    QByteArray out;
    qint64 produced = 0;
    int result = Z_OK;
    while (result == Z_OK) {
        // Twice the input, held between 64 KiB and 64 MiB: 10 KiB of input gets 64 KiB a round, 1
        // MiB gets 2 MiB.
        const qint64 room = std::min<qint64>(std::max<qint64>(compressed.size() * 2, 64 * 1024), 64 << 20);
        out.resize(produced + room);
        // Set anew each round, because the resize may have moved the buffer.
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
        stream.avail_out = uInt(room);
        result = inflate(&stream, Z_NO_FLUSH);
        produced = qint64(stream.total_out);
        if (produced > maxSize) break;
        if (result == Z_BUF_ERROR && stream.avail_in == 0) break;
    }
    inflateEnd(&stream);
    // Truncated input runs out before Z_STREAM_END and is refused here.
    if (result != Z_STREAM_END || produced > maxSize) return std::nullopt;
    out.resize(produced);
    return out;
}
