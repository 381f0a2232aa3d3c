#include "core/util/byte_handoff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

// Every byte reaches the consumer, in order, on a thread other than the producer's, whatever the
// piece and buffer sizes.
TEST(ByteHandoff, PassesEveryByteInOrderToItsOwnThread)
{
    std::string text;
    for (int i = 0; i < 200000; ++i) text += std::to_string(i) + ',';
    const struct {
        size_t piece;
        size_t buffer;
        int buffers;
    } cases[] = {{1, 7, 1}, {4096, 65536, 4}, {100003, 1000, 2}, {text.size(), 1 << 20, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.piece);
        std::string received;
        std::atomic<bool> elsewhere{true};
        const std::thread::id producer = std::this_thread::get_id();
        ByteHandoff handoff(
            [&](std::string_view bytes) {
                if (std::this_thread::get_id() == producer) elsewhere = false;
                EXPECT_LE(bytes.size(), c.buffer);
                received.append(bytes);
            },
            c.buffer, c.buffers);
        for (size_t at = 0; at < text.size(); at += c.piece)
            handoff.write(std::string_view(text).substr(at, c.piece));
        handoff.finish();
        EXPECT_EQ(received, text);
        EXPECT_TRUE(elsewhere);
    }
    // Nothing written: the consumer is never called.
    int calls = 0;
    ByteHandoff empty([&](std::string_view) { ++calls; });
    empty.finish();
    EXPECT_EQ(calls, 0);
}

// The consumer's failure stops the producer: at its next hand-over, or at finish.
TEST(ByteHandoff, TheConsumersFailureReachesTheProducer)
{
    {
        ByteHandoff handoff([](std::string_view) { throw std::runtime_error("bad text"); }, 16, 2);
        EXPECT_THROW(
            {
                for (int i = 0; i < 1000; ++i) handoff.write("0123456789abcdef");
            },
            std::runtime_error);
    }
    {
        ByteHandoff handoff([](std::string_view) { throw std::runtime_error("bad text"); }, 1024, 2);
        handoff.write("short");
        EXPECT_THROW(handoff.finish(), std::runtime_error);
    }
}

// A producer that gives up (cancelled, a limit passed) drops the handoff unfinished: the consumer
// stops after the buffer it is on, leaving the rest.
TEST(ByteHandoff, DroppedUnfinishedStopsTheConsumer)
{
    std::atomic<int> taken{0};
    std::atomic<bool> release{false};
    {
        ByteHandoff handoff(
            [&](std::string_view) {
                ++taken;
                while (!release) std::this_thread::yield();
            },
            4, 2);
        for (int i = 0; i < 3; ++i) handoff.write("abcd");
        release = true;
    }
    EXPECT_GE(taken.load(), 1);
    EXPECT_LE(taken.load(), 3);
}
