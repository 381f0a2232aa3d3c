/*
 * Packs texts one after another into growing blocks, each as a length prefix followed by its UTF-8
 * bytes, and hands out references of block number and offset. UTF-16 input is converted in a
 * reused scratch buffer first, and interning looks for an equal interned text before adding.
 * takeBlocks ends the run by passing the blocks on as shared, read-only ones.
 */
#include "epg_text_store.h"

#include "core/epg/utf8_code_point.h"

#include <cstring>
#include <stdexcept>

namespace {

// Blocks grow from small (guides of a few programmes are common) to this size.
constexpr size_t firstBlockSize = 4096;
constexpr size_t maxBlockSize = size_t(4) << 20;

} // namespace

void appendUtf8(QStringView text, std::string& out)
{
    const qsizetype n = text.size();
    const char16_t* s = text.utf16();
    out.reserve(out.size() + size_t(n));
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = s[i];
        if (c < 0x80) {
            out.push_back(char(c));
            continue;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            if (c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                // A surrogate pair joins into one code point: D83D DE00 gives 0x10000 + 0xF400 +
                // 0x200 = 0x1F600.
                c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
                ++i;
            } else {
                c = 0xFFFD;
            }
        }
        appendUtf8CodePoint(c, out);
    }
}

void EpgTextWriter::startBlock(size_t need)
{
    // The highest block number handed out is maxBlocks - 1, so no reference can equal the all-ones
    // pattern that means absent.
    if (m_firstBlock + m_blocks.size() >= EpgTextRef::maxBlocks)
        throw std::length_error("too many text blocks in one guide");
    auto block = std::make_unique<EpgTextBlock>();
    const size_t grown = m_blocks.empty() ? firstBlockSize : std::min(maxBlockSize, m_lastBlockSize * 2);
    const size_t size = std::max(need, grown);
    m_lastBlockSize = size;
    block->bytes = large_memory::allocateBytes(size);
    m_next = block->bytes.get();
    m_room = size;
    m_blocks.push_back(std::move(block));
}

EpgTextRef EpgTextWriter::add(std::string_view utf8)
{
    // The length takes 7 bits per byte, so 64 bits need at most 10 bytes; reserving them keeps a
    // text within one block.
    const size_t need = utf8.size() + 10;
    if (m_room < need) startBlock(need);
    EpgTextBlock& block = *m_blocks.back();
    const EpgTextRef ref(std::uint32_t(m_firstBlock + m_blocks.size() - 1), std::uint64_t(block.size));
    char* p = m_next;
    std::uint64_t length = utf8.size();
    // Low 7 bits first, with the top bit set while more follow: 300 is stored as AC 02.
    do {
        const auto low = static_cast<unsigned char>(length & 0x7F);
        length >>= 7;
        *p++ = char(length ? (low | 0x80) : low);
    } while (length);
    std::memcpy(p, utf8.data(), utf8.size());
    p += utf8.size();
    const size_t used = size_t(p - m_next);
    block.size += used;
    m_next = p;
    m_room -= used;
    return ref;
}

EpgTextRef EpgTextWriter::intern(std::string_view utf8)
{
    if (const EpgTextRef* known = m_interned.find(utf8)) return *known;
    const EpgTextRef ref = add(utf8);
    // The key is a view of the stored bytes, which never move.
    const char* stored = m_blocks.back()->bytes.get() + ref.offset();
    // Steps over the length prefix to the text itself: for AC 02 the loop passes AC and the
    // increment after it passes 02.
    while (static_cast<unsigned char>(*stored) & 0x80)
        ++stored;
    ++stored;
    m_interned.insertView(std::string_view(stored, utf8.size()), ref);
    return ref;
}

EpgTextRef EpgTextWriter::add(QStringView text)
{
    m_scratch.clear();
    appendUtf8(text, m_scratch);
    return add(std::string_view(m_scratch));
}

EpgTextRef EpgTextWriter::intern(QStringView text)
{
    m_scratch.clear();
    appendUtf8(text, m_scratch);
    return intern(std::string_view(m_scratch));
}

EpgTextBlocks EpgTextWriter::takeBlocks()
{
    EpgTextBlocks blocks;
    blocks.reserve(m_blocks.size());
    for (auto& block : m_blocks)
        blocks.push_back(std::shared_ptr<const EpgTextBlock>(std::move(block)));
    m_blocks.clear();
    m_next = nullptr;
    m_room = 0;
    // The keys view bytes in the blocks just given away, so they must not outlive this call.
    m_interned = ByteKeyMap<EpgTextRef>();
    return blocks;
}

size_t EpgTextWriter::bytes() const
{
    size_t total = 0;
    for (const auto& block : m_blocks)
        total += block->size;
    return total;
}
