#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// Where a playlist load stands, as the loading screen shows it.
enum class PlaylistLoadStage { connecting, downloading, processing, slow };

// One progress report of a playlist load. Immutable.
struct PlaylistLoadProgress {
    PlaylistLoadStage stage = PlaylistLoadStage::connecting;
    qint64 entries = 0;               // entries parsed so far
    qint64 bytes = 0;                 // body bytes received so far
    std::optional<qint64> totalBytes; // announced body length, when the response gives one
    double fraction = 0;              // 0 to 1, never goes back within one load

    bool operator==(const PlaylistLoadProgress&) const = default;
};

enum class LoadPhase { downloading, processing };

// Turns bytes received into an overall fraction that never goes back. Downloading fills the
// bar up to 0.92; the rest belongs to processing.
class LoadProgressMeter {
public:
    static constexpr double downloadShare = 0.92;

    // `total` counts only when it is at least 1 byte; without it the fraction approaches 0.92
    // as bytes arrive (40 MiB give about 0.58).
    double update(qint64 bytes, LoadPhase phase, std::optional<qint64> total);
    double last() const { return m_last; }

private:
    double m_last = 0;
};

// Bytes as megabytes with exactly one decimal: "12.5".
QString megabytesText(qint64 bytes);

// Free memory in megabytes, or nothing when the platform does not tell (the desktop does not:
// then no entry cap reaches the parser).
std::optional<qint64> availableMemoryMb();
