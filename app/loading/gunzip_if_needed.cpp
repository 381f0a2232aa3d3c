#include "gunzip_if_needed.h"

#include <zlib.h>

#include <string>

namespace {

[[noreturn]] void damaged()
{
    throw std::runtime_error("La guía comprimida está dañada.");
}

} // namespace

// One layer: passes bytes through, or inflates them when they start with the gzip magic. Its
// output goes to the next layer (inflated bytes may be gzip again) or to the sink.
class GunzipIfNeeded::Stage {
public:
    Stage(int depth, const Sink* sink, qint64 maxOutput, const std::function<void()>* tooLarge,
          const std::function<void()>* check)
        : m_depth(depth), m_sink(sink), m_maxOutput(maxOutput), m_tooLarge(tooLarge), m_check(check)
    {
    }
    ~Stage()
    {
        if (m_inflating) inflateEnd(&m_zlib);
    }

    void feed(std::string_view bytes)
    {
        if (bytes.empty()) return;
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
            m_gzip = false;
            m_decided = true;
            passOn(m_head);
        }
        if (m_gzip && (!m_memberEnded || m_inMember)) damaged();
        if (m_next) m_next->finish();
    }

private:
    void decide()
    {
        m_decided = true;
        m_gzip =
            static_cast<unsigned char>(m_head[0]) == 0x1F && static_cast<unsigned char>(m_head[1]) == 0x8B;
        if (!m_gzip) return;
        if (inflateInit2(&m_zlib, 16 + MAX_WBITS) != Z_OK) damaged();
        m_inflating = true;
        m_inMember = true;
        if (m_depth == 0) m_next = std::make_unique<Stage>(1, m_sink, m_maxOutput, m_tooLarge, m_check);
    }

    void pass(std::string_view bytes)
    {
        if (!m_gzip) {
            passOn(bytes);
            return;
        }
        m_zlib.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        m_zlib.avail_in = uInt(bytes.size());
        char out[64 * 1024];
        while (m_zlib.avail_in > 0) {
            if (!m_inMember) {
                // Another member of a concatenation.
                if (inflateReset(&m_zlib) != Z_OK) damaged();
                m_inMember = true;
            }
            m_zlib.next_out = reinterpret_cast<Bytef*>(out);
            m_zlib.avail_out = sizeof out;
            const int result = inflate(&m_zlib, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) damaged();
            const size_t produced = sizeof out - m_zlib.avail_out;
            if (produced) passOn(std::string_view(out, produced));
            if (result == Z_STREAM_END) {
                m_inMember = false;
                m_memberEnded = true;
            } else if (result == Z_BUF_ERROR && produced == 0) {
                break;
            }
        }
    }

    void passOn(std::string_view bytes)
    {
        if (bytes.empty()) return;
        if (m_next) {
            m_next->feed(bytes);
            return;
        }
        m_output += qint64(bytes.size());
        if (m_output > m_maxOutput) (*m_tooLarge)();
        (*m_check)();
        (*m_sink)(bytes);
    }

    int m_depth;
    const Sink* m_sink;
    qint64 m_maxOutput;
    const std::function<void()>* m_tooLarge;
    const std::function<void()>* m_check;
    std::string m_head;
    bool m_decided = false;
    bool m_gzip = false;
    bool m_inflating = false;
    bool m_inMember = false;
    bool m_memberEnded = false;
    z_stream m_zlib{};
    qint64 m_output = 0;
    std::unique_ptr<Stage> m_next;
};

GunzipIfNeeded::GunzipIfNeeded(Sink sink, qint64 maxOutput, std::function<void()> tooLarge,
                               std::function<void()> check)
    : m_sink(std::move(sink)), m_tooLarge(std::move(tooLarge)), m_check(std::move(check)),
      m_stage(std::make_unique<Stage>(0, &m_sink, maxOutput, &m_tooLarge, &m_check))
{
}

GunzipIfNeeded::~GunzipIfNeeded() = default;

void GunzipIfNeeded::feed(std::string_view bytes)
{
    m_stage->feed(bytes);
}

void GunzipIfNeeded::finish()
{
    m_stage->finish();
}
