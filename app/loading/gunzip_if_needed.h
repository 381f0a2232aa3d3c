#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

// Bounds on inflating outside data. The ratio is the client's own for gzip Content-Encoding: past
// `ratioFreeBytes` of output, a stage may give at most `maxRatio` bytes per byte it consumed.
struct InflateLimits {
    qint64 maxOutput = qint64(4) << 30;
    double maxRatio = 40;
    qint64 ratioFreeBytes = qint64(10) << 20;
};

// Damaged gzip data.
class InflateDamaged : public std::runtime_error {
public:
    InflateDamaged() : std::runtime_error("Los datos comprimidos están dañados.") {}
};

// The byte stream of a body that may be gzip, whatever its headers say: the first two bytes
// decide. This is the one inflation path for outside data: a Content-Encoding, a raw ".gz" body
// and gzip inside gzip all pass through it, each stage under the same limits. Gzip bytes are
// inflated (every member of a concatenation; bytes after a member that start no new one are
// ignored); inflated bytes that start with the gzip magic again (a ".gz" file served
// gzip-encoded) are inflated once more. Output goes to `sink` in pieces of at most 64 KiB; `check`
// runs between pieces of every stage so a long inflation can be stopped.
class GunzipIfNeeded {
public:
    using Sink = std::function<void(std::string_view)>;

    // `tooLarge` is called (and must throw) when any stage passes a limit.
    GunzipIfNeeded(Sink sink, InflateLimits limits, std::function<void()> tooLarge,
                   std::function<void()> check);
    ~GunzipIfNeeded();
    GunzipIfNeeded(const GunzipIfNeeded&) = delete;
    GunzipIfNeeded& operator=(const GunzipIfNeeded&) = delete;

    // Throw InflateDamaged for damaged gzip data (finish: for a member cut short).
    void feed(std::string_view bytes);
    void finish();

    // Whether the first bytes were gzip (known once two bytes have been fed).
    bool inflating() const;

private:
    class Stage;
    Sink m_sink;
    InflateLimits m_limits;
    std::function<void()> m_tooLarge;
    std::function<void()> m_check;
    std::unique_ptr<Stage> m_stage;
};
