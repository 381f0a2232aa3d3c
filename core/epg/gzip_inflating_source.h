#pragma once

#include "core/epg/json_stream_reader.h"

#include <QtGlobal>

#include <memory>
#include <stdexcept>

class QIODevice;
struct libdeflate_decompressor;
struct z_stream_s;

// A gzip stream that cannot be read: damaged, cut short, not gzip, or inflating past its cap.
class GzipStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Inflates a gzip stream read from a device in pieces, never holding it whole: each member that
// fits a window (those of GzipMemberWriter) is inflated at once by libdeflate, and any other
// (one big member, as older writers made) by streaming zlib. Every member is checked (CRC and
// size), and trailing bytes that are not a member fail. Throws GzipStreamError.
//
// With `ahead`, the device is read and inflated on a thread of the source's own, a few pieces
// ahead of the caller, who then only parses: the device is not touched by the caller's thread
// while the source lives.
class GzipInflatingSource final : public JsonByteSource {
public:
    GzipInflatingSource(QIODevice& input, qint64 maxInflated, bool ahead = false);
    ~GzipInflatingSource() override;
    GzipInflatingSource(const GzipInflatingSource&) = delete;
    GzipInflatingSource& operator=(const GzipInflatingSource&) = delete;

    size_t read(char* out, size_t room) override;
    size_t minimumRoom() const override;

private:
    struct Ahead;

    size_t inflateNext(char* out, size_t room);
    bool topUp(size_t want);
    size_t inflateStreaming(char* out, size_t room);
    void count(size_t produced);

    QIODevice& m_input;
    qint64 m_maxInflated;
    qint64 m_inflated = 0;
    std::unique_ptr<char[]> m_in;
    size_t m_inCapacity = 0;
    size_t m_inPos = 0;
    size_t m_inEnd = 0;
    bool m_inputDone = false;
    size_t m_memberBound = 0;
    libdeflate_decompressor* m_decompressor = nullptr;
    std::unique_ptr<z_stream_s> m_zlib;
    bool m_zlibReady = false;
    bool m_streaming = false;
    bool m_aheadWanted = false;
    std::unique_ptr<Ahead> m_ahead;
};
