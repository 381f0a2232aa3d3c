#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QJsonObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// One member of a decoded object. Texts and keys are unescaped UTF-8; for a nested array or
// object `text` is its JSON text. Views stay valid only while the receiving function runs.
struct JsonMember {
    enum class Type : std::uint8_t { null, boolean, integer, real, text, array, object };

    std::string_view key;
    Type type = Type::null;
    bool boolean = false;
    std::int64_t integer = 0;
    double real = 0;
    std::string_view text;
};

// The top-level members of one object, in document order; nested values are validated but
// kept as JSON text.
class JsonObjectView {
public:
    std::span<const JsonMember> members() const { return members_; }
    // The last member with this key (as a JSON reader that keeps the later duplicate would).
    const JsonMember* find(std::string_view key) const;
    // An owned copy, for the few objects that must outlive the receiving function.
    QJsonObject toQJsonObject() const;

private:
    friend class JsonArrayScanner;
    std::vector<JsonMember> members_;
};

// Reads a panel's JSON reply chunk by chunk and hands over each object element of the top-level
// container as soon as its closing brace arrives, so a list of hundreds of thousands of objects
// is never held whole. Elements that are not objects are never handed over; an element that
// is not valid JSON, or that grows beyond the element limit, is counted and skipped.
class JsonArrayScanner {
public:
    using ObjectHandler = std::function<void(const JsonObjectView&)>;

    static constexpr qsizetype defaultElementLimit = 16 * 1024 * 1024;
    // Deepest nesting of arrays and objects inside an element; a deeper one is a bad element
    // (checking it would take a stack frame per level).
    static constexpr qint64 kMaxElementDepth = 512;

    explicit JsonArrayScanner(ObjectHandler onObject, qsizetype elementLimit = defaultElementLimit);
    ~JsonArrayScanner();
    JsonArrayScanner(const JsonArrayScanner&) = delete;
    JsonArrayScanner& operator=(const JsonArrayScanner&) = delete;

    // Feeds the next chunk of the body. A failure of the receiving function is not caught.
    void add(QByteArrayView chunk);

    // Elements skipped because they could not be decoded, were too large or too deep.
    qint64 failedCount() const { return failed_; }
    // Objects handed to the receiving function.
    qint64 objectCount() const { return objects_; }

private:
    void appendToElement(const char* data, qsizetype size);
    void emitElement(const char* tail, qsizetype tailSize);
    void resetElement();
    void abandonElement();
    void markBad();

    struct Decoder;

    ObjectHandler onObject_;
    qsizetype elementLimit_;
    std::unique_ptr<Decoder> decoder_;
    qint64 depth_ = 0;
    bool inString_ = false;
    bool escaped_ = false;
    bool seenFirstBracket_ = false;
    // An object element is open: it started in an earlier chunk when a chunk begins with it set.
    bool collecting_ = false;
    bool oversized_ = false; // too large or too deep: skipped and counted once it ends
    // Bytes of the open element carried over from earlier chunks (with room for the decoder's
    // padding after them).
    std::vector<char> element_;
    size_t elementSize_ = 0;
    qint64 failed_ = 0;
    qint64 objects_ = 0;
};
