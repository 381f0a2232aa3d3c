#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Where a streamed JSON text comes from: a file being inflated, a buffer.
class JsonByteSource {
public:
    virtual ~JsonByteSource() = default;
    // Writes the next bytes (up to `room`, which is at least minimumRoom()) at `out`; 0 at the end.
    // May throw to stop the read.
    virtual size_t read(char* out, size_t room) = 0;
    virtual size_t minimumRoom() const { return size_t(64) << 10; }
};

// The bytes of one buffer, handed over whole.
class JsonMemorySource final : public JsonByteSource {
public:
    explicit JsonMemorySource(std::string_view bytes) : m_rest(bytes) {}
    size_t read(char* out, size_t room) override;

private:
    std::string_view m_rest;
};

// Text that is not JSON (malformed, bad UTF-8, nesting too deep).
class JsonSyntaxError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A pull reader of one JSON text arriving in pieces: the caller walks the values it wants and
// skips the rest, and only a window of the text is held. The whole text is checked as strictly
// as a full parser would (grammar, strict UTF-8, no raw control characters in strings), so a
// damaged text fails instead of giving a partial value. Throws JsonSyntaxError.
//
// Every value must be consumed once: read (string, number, boolean), skipped, or entered
// (beginObject/beginArray, then nextKey/nextElement until they give false).
class JsonStreamReader {
public:
    enum class Type { object, array, string, number, boolean, null };

    // A number as an integer of 64 bits: a fraction or an exponent is not an integer; an integer
    // beyond the signed 64-bit range is one, but out of range.
    struct Number {
        bool isInteger = false;
        bool outOfRange = false;
        std::int64_t value = 0;
    };

    static constexpr size_t maxDepth = 512;

    explicit JsonStreamReader(JsonByteSource& source);
    ~JsonStreamReader();
    JsonStreamReader(const JsonStreamReader&) = delete;
    JsonStreamReader& operator=(const JsonStreamReader&) = delete;

    // The type of the next value.
    Type peek();

    void beginObject();
    // The next member's key (valid until the next call that reads a key), or false at the
    // object's end, which is then consumed.
    bool nextKey(std::string_view& key);
    void beginArray();
    // True when the array has one more element, false at its end (consumed).
    bool nextElement();

    // The next value, which must be of that type. A string's text is valid until the next call.
    std::string_view readString();
    Number readNumber();
    bool readBoolean();
    void readNull();
    void skip();

    // After the top value: nothing but white space may follow.
    void finish();

private:
    [[noreturn]] void fail(const char* what) const;
    bool fill();
    void checkUtf8(bool atEnd);
    char nextSignificant();
    void expectLiteral(std::string_view word);
    size_t scanString(size_t from) const;
    size_t decodeEscape(size_t at);

    JsonByteSource& m_source;
    std::unique_ptr<char[]> m_buffer;
    size_t m_capacity = 0;
    const char* m_p = nullptr;
    const char* m_end = nullptr;
    const char* m_checked = nullptr; // bytes before this one are valid UTF-8
    bool m_atEnd = false;
    std::vector<bool> m_first; // per open container: nothing read in it yet
    std::string m_scratch;
    std::string m_key;
};
