#pragma once

#include "core/m3u/m3u_accumulator.h"

#include <QByteArray>
#include <QByteArrayView>

// Cuts the bytes of a playlist, fed in chunks of any size split anywhere (even inside a
// character), into lines for an M3uAccumulator. Only the unfinished last line is carried
// between chunks, and it is bounded: a longer line is skipped and counted.
class M3uChunkedParser {
public:
    static constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;

    explicit M3uChunkedParser(std::optional<qint64> cap = std::nullopt, M3uAccumulator::Sink sink = {},
                              std::unique_ptr<CategoryRefiner> refiner = {},
                              qsizetype maxLineBytes = kMaxLineBytes);

    // Feeds the next chunk of the file.
    void add(QByteArrayView chunk);
    // Parses what remains and gives the playlist.
    PlaylistPtr finish();

    const M3uAccumulator& accumulator() const { return m_accumulator; }
    // Lines skipped for being longer than the bound.
    qint64 overlongLines() const { return m_overlong; }

private:
    void addLines(QByteArrayView block);
    void keepTail(QByteArrayView bytes);

    M3uAccumulator m_accumulator;
    qsizetype m_maxLineBytes;
    QByteArray m_tail;
    bool m_skipping = false; // inside a line already counted as too long
    qint64 m_overlong = 0;
};
