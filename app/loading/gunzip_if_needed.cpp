/*
 * Turns a stream of byte pieces into plain bytes through a chain of at most two stages. Each stage
 * holds input until two bytes are in, then settles for good whether it inflates or passes through.
 * A stage that finds gzip creates the next one and feeds it its output, and the last stage in the
 * chain calls the sink. Pieces must be fed in order and followed by one finish, which runs down
 * the chain and detects cut data. Limits and stop requests leave as exceptions thrown by the
 * owner's callbacks.
 */
#include "gunzip_if_needed.h"

#include <zlib.h>

#include <string>
#include <utility>

namespace {

// Layers inflated at most: a body, and a ".gz" file inside it.
constexpr int gunzipStages = 2;

} // namespace

// One layer: passes bytes through, or inflates them when they start with the gzip magic. Its
// output goes to the next layer (inflated bytes may be gzip again) or to the sink.
class GunzipIfNeeded::Stage {
public:
    Stage(int depth, GunzipIfNeeded& owner) : m_depth(depth), m_owner(owner) {}
    ~Stage()
    {
        if (m_inflating) inflateEnd(&m_zlib);
    }

    void feed(std::string_view bytes)
    {
        if (bytes.empty() || m_trailing) return;
        if (!m_decided) {
            m_head.append(bytes);
            if (m_head.size() < 2) return;
            decide();
            const std::string head = std::move(m_head);
            m_head.clear();
            pass(head);
            return;
        }
        pass(bytes);
    }

    void finish()
    {
        if (!m_decided) {
            // Fewer than two bytes: passed on unchanged.
            m_decided = true;
            passOn(m_head);
        }
        // Data that ends inside a member is damaged. A lone 0x1F still in m_carry after a complete
        // member is dropped like other trailing bytes.
        if (m_gzip && (!m_memberEnded || m_inMember)) throw InflateDamaged();
        if (m_next) m_next->finish();
    }

    bool inflating() const { return m_gzip; }

private:
    static bool startsMember(std::string_view bytes)
    {
        return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
               static_cast<unsigned char>(bytes[1]) == 0x8B;
    }

    void decide()
    {
        m_decided = true;
        m_gzip = startsMember(m_head);
        if (!m_gzip) return;
        // Adding 16 to the window bits makes zlib accept only a gzip header and check its trailer.
        // m_inflating is set after this succeeds, so the destructor ends only a stream that was
        // set up.
        if (inflateInit2(&m_zlib, 16 + MAX_WBITS) != Z_OK) throw InflateDamaged();
        m_inflating = true;
        m_inMember = true;
        // Depth 0 creates a stage at depth 1, which creates none: a third gzip layer would reach
        // the sink still compressed.
        if (m_depth + 1 < gunzipStages) m_next = std::make_unique<Stage>(m_depth + 1, m_owner);
    }

    void pass(std::string_view bytes)
    {
        if (!m_gzip) {
            passOn(bytes);
            return;
        }
        if (!m_carry.empty()) {
            // The first byte of a member's magic came at the end of the last piece.
            const std::string joined = std::exchange(m_carry, {}) + std::string(bytes);
            pass(joined);
            return;
        }
        m_zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_zlib.avail_in = uInt(bytes.size());
        char out[64 * 1024];
        while (m_zlib.avail_in > 0 && !m_trailing) {
            if (!m_inMember) {
                // Another member of a concatenation, or bytes after the last one.
                const std::string_view rest(reinterpret_cast<const char*>(m_zlib.next_in), m_zlib.avail_in);
                if (rest.size() == 1 && static_cast<unsigned char>(rest[0]) == 0x1F) {
                    m_carry.assign(rest);
                    break;
                }
                if (!startsMember(rest)) {
                    m_trailing = true;
                    break;
                }
                // Reuses the allocated inflate state for the next member. The byte counts are not
                // reset, so the limits cover the whole concatenation.
                if (inflateReset(&m_zlib) != Z_OK) throw InflateDamaged();
                m_inMember = true;
            }
            m_zlib.next_out = reinterpret_cast<Bytef*>(out);
            m_zlib.avail_out = sizeof out;
            const uInt inBefore = m_zlib.avail_in;
            const int result = inflate(&m_zlib, Z_NO_FLUSH);
            // Z_BUF_ERROR only means that no progress was possible with the present buffers, so it
            // is not treated as damage.
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) throw InflateDamaged();
            m_consumed += qint64(inBefore - m_zlib.avail_in);
            const size_t produced = sizeof out - m_zlib.avail_out;
            if (produced) {
                m_produced += qint64(produced);
                // Checked before the piece is handed on, so output past a limit reaches neither
                // the next stage nor the sink.
                checkLimits();
                passOn(std::string_view(out, produced));
            }
            if (result == Z_STREAM_END) {
                m_inMember = false;
                m_memberEnded = true;
            } else if (result == Z_BUF_ERROR && produced == 0) {
                break;
            }
        }
    }

    void checkLimits()
    {
        const InflateLimits& limits = m_owner.m_limits;
        if (m_produced > limits.maxOutput) m_owner.m_tooLarge();
        // With the default limits, 300,000 bytes consumed allow 12,000,000 bytes of output. Below
        // 10 MiB of output the ratio is not looked at, as short, repetitive data can exceed it
        // honestly.
        if (m_produced > limits.ratioFreeBytes && double(m_produced) > limits.maxRatio * double(m_consumed))
            m_owner.m_tooLarge();
        m_owner.m_check();
    }

    void passOn(std::string_view bytes)
    {
        if (bytes.empty()) return;
        if (m_next) {
            m_next->feed(bytes);
            return;
        }
        // A gzip stage has already counted these bytes in checkLimits; counting here too would
        // double them.
        if (!m_gzip) {
            // Bytes passed through still count against the total.
            m_produced += qint64(bytes.size());
            if (m_produced > m_owner.m_limits.maxOutput) m_owner.m_tooLarge();
            m_owner.m_check();
        }
        // The view may point into the local buffer of pass, so it is valid only during this call.
        m_owner.m_sink(bytes);
    }

    int m_depth;
    GunzipIfNeeded& m_owner;
    std::string m_head;
    std::string m_carry;
    bool m_decided = false;
    bool m_gzip = false;
    bool m_inflating = false;
    bool m_inMember = false;
    bool m_memberEnded = false;
    bool m_trailing = false;
    // Must start zeroed: null allocator fields make zlib use its default ones.
    z_stream m_zlib{};
    qint64 m_consumed = 0;
    qint64 m_produced = 0;
    std::unique_ptr<Stage> m_next;
};

GunzipIfNeeded::GunzipIfNeeded(Sink sink, InflateLimits limits, std::function<void()> tooLarge,
                               std::function<void()> check)
    : m_sink(std::move(sink)), m_limits(limits), m_tooLarge(std::move(tooLarge)), m_check(std::move(check)),
      m_stage(std::make_unique<Stage>(0, *this))
{
}

// Defined here, where Stage is a complete type, as destroying the unique_ptr requires.
GunzipIfNeeded::~GunzipIfNeeded() = default;

void GunzipIfNeeded::feed(std::string_view bytes)
{
    m_stage->feed(bytes);
}

void GunzipIfNeeded::finish()
{
    m_stage->finish();
}

bool GunzipIfNeeded::inflating() const
{
    return m_stage->inflating();
}
