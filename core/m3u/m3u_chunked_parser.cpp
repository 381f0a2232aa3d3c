#include "core/m3u/m3u_chunked_parser.h"

#include <cstring>

namespace {

// The length a line counts against the bound: the CR of a CR LF is not part of it, so a CR LF
// file parses exactly like its LF twin.
qsizetype countedLength(const char* start, qsizetype length)
{
    return length > 0 && start[length - 1] == '\r' ? length - 1 : length;
}

} // namespace

M3uChunkedParser::M3uChunkedParser(std::optional<qint64> cap, M3uAccumulator::Sink sink,
                                   std::unique_ptr<CategoryRefiner> refiner, qsizetype maxLineBytes)
    : m_accumulator(cap, std::move(sink), std::move(refiner)), m_maxLineBytes(maxLineBytes)
{
}

void M3uChunkedParser::add(QByteArrayView chunk)
{
    if (m_skipping) {
        const qsizetype lf = chunk.indexOf('\n');
        if (lf < 0) return;
        m_skipping = false;
        chunk = chunk.sliced(lf + 1);
    }
    const qsizetype last = chunk.lastIndexOf('\n');
    if (last < 0) {
        keepTail(chunk);
        return;
    }
    QByteArrayView block = chunk.first(last + 1);
    if (!m_tail.isEmpty()) {
        // Only the first line straddles the chunks; the rest is parsed in place.
        const qsizetype first = block.indexOf('\n');
        const bool endsInCr = first > 0 ? block[first - 1] == '\r' : m_tail.endsWith('\r');
        if (m_tail.size() + first - (endsInCr ? 1 : 0) > m_maxLineBytes) {
            ++m_overlong;
        } else {
            m_tail.append(block.first(first));
            m_accumulator.addLine(m_tail);
        }
        m_tail.clear();
        block = block.sliced(first + 1);
    }
    addLines(block);
    keepTail(chunk.sliced(last + 1));
}

PlaylistPtr M3uChunkedParser::finish()
{
    if (!m_tail.isEmpty()) {
        if (countedLength(m_tail.constData(), m_tail.size()) > m_maxLineBytes)
            ++m_overlong;
        else
            m_accumulator.addLine(m_tail);
        m_tail.clear();
    }
    m_skipping = false;
    return m_accumulator.build();
}

void M3uChunkedParser::addLines(QByteArrayView block)
{
    const char* const data = block.data();
    const char* const end = data + block.size();
    const char* start = data;
    while (start < end) {
        const auto* lf = static_cast<const char*>(std::memchr(start, '\n', size_t(end - start)));
        if (!lf) lf = end;
        const qsizetype length = lf - start;
        if (countedLength(start, length) > m_maxLineBytes)
            ++m_overlong;
        else
            m_accumulator.addLine(QByteArrayView(start, length));
        start = lf + 1;
    }
}

void M3uChunkedParser::keepTail(QByteArrayView bytes)
{
    if (bytes.isEmpty()) return;
    // One byte more than the bound may wait: it can be the CR of a CR LF.
    if (m_tail.size() + bytes.size() > m_maxLineBytes + 1) {
        ++m_overlong;
        m_tail = QByteArray(); // give the memory back
        m_skipping = true;
        return;
    }
    m_tail.append(bytes);
}
