#pragma once

#include "core/m3u/m3u_accumulator.h"

#include <QByteArray>
#include <QByteArrayView>

#include <deque>
#include <memory>

// Cuts the bytes of a playlist, fed in chunks of any size split anywhere (even inside a
// character), into lines for an M3uAccumulator. Only the unfinished last line is carried
// between chunks, and it is bounded: a longer line is skipped and counted.
//
// A big list is read on two threads: it is cut into parts of about `partBytes` that end with an
// entry's URL line, and a helper thread reads every part this thread hands it (copied) while
// this one reads the others. Entries reach the list or the sink in the file's order, as they
// would on one thread. A category refiner that can give another for the helper (see
// CategoryRefiner::another) reads on both threads. A parse with a cap stays on one thread: the
// cap exists to spare memory, and the helper would build entries past it only to drop them.
class M3uChunkedParser {
public:
    static constexpr qsizetype kMaxLineBytes = 16 * 1024 * 1024;
    static constexpr qsizetype kPartBytes = 1024 * 1024;

    // partBytes: 0 reads everything on this thread.
    explicit M3uChunkedParser(std::optional<qint64> cap = std::nullopt, M3uAccumulator::Sink sink = {},
                              std::unique_ptr<CategoryRefiner> refiner = {},
                              qsizetype maxLineBytes = kMaxLineBytes, qsizetype partBytes = kPartBytes);
    ~M3uChunkedParser();
    M3uChunkedParser(const M3uChunkedParser&) = delete;
    M3uChunkedParser& operator=(const M3uChunkedParser&) = delete;

    // Feeds the next chunk of the file.
    void add(QByteArrayView chunk);
    // Parses what remains and gives the playlist.
    PlaylistPtr finish();

    // Entries handed on so far: in the list, or to the sink. On two threads, entries still
    // being read are not counted yet.
    qint64 kept() const;
    // Lines skipped for being longer than the bound.
    qint64 overlongLines() const { return m_overlong; }

private:
    struct Part;
    class Helper;

    void addLines(QByteArrayView block);
    void addLine(QByteArrayView line);
    void keepTail(QByteArrayView bytes);

    // Two threads: ends the part at an entry's end and picks the thread of the next one.
    void endPart();
    // Hands on this thread's entries so far, or keeps them behind the parts still being read.
    void closeLocalPart();
    // Hands on the parts at the front that are read, in order; with `wait`, all of them.
    void deliverParts(bool wait);
    void deliver(QList<ChannelPtr>&& entries);

    // The helper's refiner, when there is a refiner and the parse may use two threads.
    std::unique_ptr<CategoryRefiner> m_helperRefiner;
    // Reading on two threads (before the accumulator: it is made for it).
    const bool m_twoThreads;
    const qsizetype m_partBytes;

    M3uAccumulator m_accumulator;
    qsizetype m_maxLineBytes;
    QByteArray m_tail;
    bool m_skipping = false; // inside a line already counted as too long
    qint64 m_overlong = 0;

    M3uAccumulator::Sink m_sink; // on two threads; else the accumulator's

    std::unique_ptr<Helper> m_helper; // started at the end of the first part
    bool m_toHelper = false;          // the current part's lines go to the helper
    qsizetype m_partFill = 0;         // bytes of the current part
    QByteArray m_helperText;          // its lines, when they go to the helper
    std::deque<std::shared_ptr<Part>> m_parts; // not handed on yet, in the file's order
    quint64 m_localHeaderLines = 0;
    QMap<QString, QString> m_header;
    QList<ChannelPtr> m_channels;
    qint64 m_delivered = 0;
};
