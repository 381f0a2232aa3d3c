#pragma once

#include <QByteArray>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

// Where a streamed text goes: a file, a compressor, a buffer.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void write(std::string_view bytes) = 0;
};

class ByteArraySink final : public ByteSink {
public:
    void write(std::string_view bytes) override
    {
        // Grown by doubling, by hand: appending to a large QByteArray may copy it every time.
        const qsizetype need = m_used + qsizetype(bytes.size());
        if (need > m_bytes.size()) m_bytes.resize(std::max(need, m_bytes.size() * 2));
        std::memcpy(m_bytes.data() + m_used, bytes.data(), bytes.size());
        m_used = need;
    }
    QByteArray& bytes()
    {
        m_bytes.resize(m_used);
        return m_bytes;
    }

private:
    QByteArray m_bytes;
    qsizetype m_used = 0;
};

// Writes JSON text in pieces, buffered, into a sink. Strings must be valid UTF-8 (or UTF-16,
// whose lone surrogates become U+FFFD). flush() (also run by the destructor) passes on what is
// buffered.
class JsonTextWriter {
public:
    explicit JsonTextWriter(ByteSink& sink) : m_sink(sink) { m_buffer.reserve(bufferSize + 64); }
    ~JsonTextWriter() { flush(); }
    JsonTextWriter(const JsonTextWriter&) = delete;
    JsonTextWriter& operator=(const JsonTextWriter&) = delete;

    void raw(std::string_view text)
    {
        m_buffer.append(text);
        spill();
    }
    void raw(char c)
    {
        m_buffer.push_back(c);
        spill();
    }
    void string(std::string_view utf8);
    void string(QStringView text);
    void integer(long long value);
    void null() { raw("null"); }
    void flush();

private:
    static constexpr size_t bufferSize = 64 * 1024;
    void spill()
    {
        if (m_buffer.size() >= bufferSize) flush();
    }

    ByteSink& m_sink;
    std::string m_buffer;
    std::string m_scratch;
};
