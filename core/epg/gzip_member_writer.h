#pragma once

#include "core/epg/json_text_writer.h"

#include <cstddef>
#include <memory>

struct libdeflate_compressor;

// A gzip stream written as a run of members (RFC 1952 allows any number, and every gzip reader
// joins them), each holding at most this many bytes of text: a reader can inflate one member at
// a time with the fast whole-buffer inflater, into a window of fixed size.
inline constexpr size_t gzipMemberPlainBytes = size_t(1) << 20;

// Compresses what it is given into such members and passes them to a sink.
class GzipMemberWriter final : public ByteSink {
public:
    explicit GzipMemberWriter(ByteSink& out, int level = 6);
    ~GzipMemberWriter() override;
    GzipMemberWriter(const GzipMemberWriter&) = delete;
    GzipMemberWriter& operator=(const GzipMemberWriter&) = delete;

    void write(std::string_view bytes) override;
    // Writes the last member (an empty text still gives one); false when compressing failed.
    bool finish();

private:
    void writeMember();

    ByteSink& m_out;
    libdeflate_compressor* m_compressor = nullptr;
    std::unique_ptr<char[]> m_plain;
    size_t m_used = 0;
    std::unique_ptr<char[]> m_packed;
    size_t m_packedCapacity = 0;
    bool m_wroteMember = false;
    bool m_ok = false;
};
