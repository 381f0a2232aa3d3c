#pragma once

#include <QtGlobal>

#include <optional>

// Where one download stands. Enumerations are stored and compared by name.
enum class DownloadStatus { queued, downloading, interrupted, failed, converting, done };
enum class DownloadFailure { http, notVideo, noSpace, fileSystem, network };
enum class ConversionState {
    notRequested,
    unneeded,
    copied,
    audioConverted,
    converted,
    failed,
    noEncoder,
    engineMissing,
    cancelled,
};
// Why an entry cannot be downloaded.
enum class DownloadBlock { live, hls, transportStream, audioOnly };

// One download: its state, sizes and conversion outcome.
struct DownloadRecord {
    DownloadStatus status = DownloadStatus::queued;
    qint64 bytesDone = 0;
    std::optional<qint64> bytesTotal;          // none while unknown
    std::optional<DownloadFailure> failure;    // reason of the last failure
    std::optional<int> httpStatus;             // the status of an http failure
    ConversionState conversion = ConversionState::notRequested;
    std::optional<double> conversionProgress;  // 0 to 1 while converting; never stored

    // bytesDone over bytesTotal, clamped to 0..1; none without a total above zero.
    std::optional<double> progress() const;
};
