#pragma once

#include "core/epg/byte_key_map.h"
#include "core/epg/large_memory.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Guide texts live in large shared blocks of UTF-8, each text preceded by its length; a record
// refers to one by block and offset. Guides built from others (merge) share their blocks.
struct EpgTextBlock {
    large_memory::Bytes bytes;
    size_t size = 0;
};
using EpgTextBlocks = std::vector<std::shared_ptr<const EpgTextBlock>>;

// A reference to one text: 23 bits of block index, 40 bits of offset. The top bit is free for
// the owner's flag.
class EpgTextRef {
public:
    static constexpr std::uint64_t flagBit = std::uint64_t(1) << 63;
    static constexpr std::uint64_t absentBits = ~flagBit;

    constexpr EpgTextRef() = default;
    constexpr EpgTextRef(std::uint32_t block, std::uint64_t offset)
        : m_bits((std::uint64_t(block) << 40) | offset)
    {
    }
    static constexpr EpgTextRef absent() { return EpgTextRef(); }

    constexpr bool isAbsent() const { return (m_bits & absentBits) == absentBits; }
    constexpr std::uint32_t block() const { return std::uint32_t((m_bits & absentBits) >> 40); }
    constexpr std::uint64_t offset() const { return m_bits & ((std::uint64_t(1) << 40) - 1); }
    constexpr bool flag() const { return (m_bits & flagBit) != 0; }
    constexpr EpgTextRef withFlag(bool on) const
    {
        EpgTextRef ref = *this;
        ref.m_bits = on ? (m_bits | flagBit) : (m_bits & ~flagBit);
        return ref;
    }
    // The same text in a list of blocks that starts `shift` blocks later.
    constexpr EpgTextRef shifted(std::uint32_t shift) const
    {
        if (isAbsent() || shift == 0) return *this;
        EpgTextRef ref = *this;
        ref.m_bits += std::uint64_t(shift) << 40;
        return ref;
    }

    static constexpr std::uint32_t maxBlocks = (std::uint32_t(1) << 23) - 1;

private:
    std::uint64_t m_bits = absentBits;
};

// The bytes of a text; empty for an absent one.
inline std::string_view epgText(const EpgTextBlocks& blocks, EpgTextRef ref)
{
    if (ref.isAbsent()) return {};
    const char* p = blocks[ref.block()]->bytes.get() + ref.offset();
    std::uint64_t length = 0;
    int shift = 0;
    for (;;) {
        const auto b = static_cast<unsigned char>(*p++);
        length |= std::uint64_t(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
        shift += 7;
    }
    return {p, size_t(length)};
}

inline QString epgQString(const EpgTextBlocks& blocks, EpgTextRef ref)
{
    const std::string_view text = epgText(blocks, ref);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

inline std::optional<QString> epgOptionalQString(const EpgTextBlocks& blocks, EpgTextRef ref)
{
    if (ref.isAbsent()) return std::nullopt;
    return epgQString(blocks, ref);
}

// UTF-16 to UTF-8 with every lone surrogate written as U+FFFD, so stored texts are always valid.
void appendUtf8(QStringView text, std::string& out);

// Appends texts to blocks of its own; texts asked to be interned are stored once.
class EpgTextWriter {
public:
    // Blocks that come before this writer's own in the guide being built.
    explicit EpgTextWriter(std::uint32_t firstBlock = 0) : m_firstBlock(firstBlock) {}

    // The bytes must be valid UTF-8.
    EpgTextRef add(std::string_view utf8);
    EpgTextRef intern(std::string_view utf8);
    EpgTextRef add(QStringView text);
    EpgTextRef intern(QStringView text);

    // The finished blocks; the writer is empty afterwards.
    EpgTextBlocks takeBlocks();

    // Bytes held so far, for reports.
    size_t bytes() const;

private:
    void startBlock(size_t need);

    std::uint32_t m_firstBlock;
    std::vector<std::unique_ptr<EpgTextBlock>> m_blocks;
    char* m_next = nullptr;
    size_t m_room = 0;
    size_t m_lastBlockSize = 0;
    ByteKeyMap<EpgTextRef> m_interned;
    std::string m_scratch;
};
