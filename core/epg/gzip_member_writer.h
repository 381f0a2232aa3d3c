#pragma once

#include "core/epg/json_text_writer.h"

#include <cstddef>
#include <memory>

struct libdeflate_compressor;

// A gzip stream written as a run of members (RFC 1952 allows any number, and every gzip reader
// joins them), each holding at most this many bytes of text: a reader can inflate one member at
// a time with the fast whole-buffer inflater, into a window of fixed size.
inline constexpr size_t gzipMemberPlainBytes = size_t(1) << 20;

// The compressing threads a big cache file uses: the machine's cores, at most eight.
int gzipMemberWriterThreads();

// Compresses what it is given into such members and passes them to a sink, in order. With more
// than one thread, the members are compressed on that many threads of the writer's own while
// the caller goes on writing, a few members held at most; the bytes are the same as with one
// (each member is compressed on its own, the same way).
class GzipMemberWriter final : public ByteSink {
public:
    explicit GzipMemberWriter(ByteSink& out, int level = 6, int threads = 1);
    ~GzipMemberWriter() override;
    GzipMemberWriter(const GzipMemberWriter&) = delete;
    GzipMemberWriter& operator=(const GzipMemberWriter&) = delete;

    void write(std::string_view bytes) override;
    // Writes the last member (an empty text still gives one); false when compressing failed.
    bool finish();

private:
    struct Pool;
    struct Slot;

    Slot& freeSlot();
    void submit(bool last);
    void writeOldest();

    ByteSink& m_out;
    int m_level;
    int m_threads;
    libdeflate_compressor* m_compressor = nullptr;
    std::unique_ptr<Pool> m_pool;
    Slot* m_current = nullptr;
    bool m_wroteMember = false;
    bool m_ok = false;
};
