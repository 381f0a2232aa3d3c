#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string_view>

// The byte stream of a body that may be gzip, whatever its headers say: the first two bytes
// decide. Gzip bytes are inflated (every member of a concatenation); inflated bytes that start
// with the gzip magic again (a ".gz" file served gzip-encoded) are inflated once more. Output
// goes to `sink` in pieces; a check runs between pieces so a long inflation can be stopped.
class GunzipIfNeeded {
public:
    using Sink = std::function<void(std::string_view)>;

    // `maxOutput` bounds the bytes given to the sink; `tooLarge` is thrown past it.
    GunzipIfNeeded(Sink sink, qint64 maxOutput, std::function<void()> tooLarge, std::function<void()> check);
    ~GunzipIfNeeded();
    GunzipIfNeeded(const GunzipIfNeeded&) = delete;
    GunzipIfNeeded& operator=(const GunzipIfNeeded&) = delete;

    // Throws std::runtime_error for damaged gzip data.
    void feed(std::string_view bytes);
    void finish();

private:
    class Stage;
    Sink m_sink;
    std::function<void()> m_tooLarge;
    std::function<void()> m_check;
    std::unique_ptr<Stage> m_stage;
};
