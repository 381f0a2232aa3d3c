#pragma once

#include <cstddef>
#include <exception>
#include <functional>
#include <memory>
#include <string_view>

// Hands a byte stream from the thread that makes it to a thread of its own that consumes it, so
// the two run side by side (a guide inflated while the text before it is parsed). The bytes
// travel in buffers of `bufferBytes`, at most `buffers` of them waiting: a producer faster than
// the consumer waits instead of filling memory. An exception the consumer throws ends the
// consumption and is thrown again to the producer, by the next write or by finish.
class ByteHandoff {
public:
    using Consumer = std::function<void(std::string_view)>;

    ByteHandoff(Consumer consumer, size_t bufferBytes = size_t(1) << 20, int buffers = 4);
    // Without finish (the producer failed): the consumer stops after the buffer it is on.
    ~ByteHandoff();
    ByteHandoff(const ByteHandoff&) = delete;
    ByteHandoff& operator=(const ByteHandoff&) = delete;

    void write(std::string_view bytes);
    // Hands over the rest and waits until the consumer has taken every byte.
    void finish();

private:
    struct Shared;

    void handOver();

    std::unique_ptr<Shared> m_shared;
};
