/*
 * Chooses the catalogue text for a download's status, its failure, its conversion and the reason
 * it is blocked. The switches have no default, so a compiler can warn when an enumerator is added.
 * Their last case breaks to the return after the switch, which also gives a text for a value
 * outside the enum.
 */
#include "download_labels.h"

#include <cmath>

namespace {

// A fraction as a whole percentage rounded down: 99.9 % shows 99.
qint64 percentOf(double fraction)
{
    // Nothing is clamped: 1.0 gives 100 and a larger fraction goes beyond it. The value has to be
    // finite, because casting NaN or infinity to an integer is undefined.
    return qint64(std::floor(fraction * 100.0));
}

} // namespace

QString DownloadRecordLabels::statusLabel(const DownloadRecord& record, const AppLocalizations& l10n)
{
    switch (record.status) {
    case DownloadStatus::queued: return l10n.downloadStatusQueued();
    case DownloadStatus::downloading:
        // A known progress of zero still shows as 0 %; only an unknown one gives the text without
        // a number. Conversion below treats zero differently.
        if (const std::optional<double> progress = record.progress())
            return l10n.downloadStatusProgress(percentOf(*progress));
        return l10n.downloadStatusDownloading();
    case DownloadStatus::interrupted: return l10n.downloadStatusInterrupted();
    case DownloadStatus::failed: return l10n.downloadStatusFailed();
    case DownloadStatus::converting: {
        // A progress that is not a finite number counts as unknown.
        const std::optional<double> progress = record.conversionProgress;
        // Zero counts as not yet started and gives the plain text. A small positive value such as
        // 0.004 does show a number, rounded down to 0.
        if (progress && std::isfinite(*progress) && *progress > 0)
            return l10n.downloadStatusConverting(percentOf(*progress));
        return l10n.downloadStatusConvertingPlain();
    }
    case DownloadStatus::done: break;
    }
    return l10n.downloadStatusDone();
}

std::optional<QString> DownloadRecordLabels::failureMessage(const DownloadRecord& record,
                                                            const AppLocalizations& l10n)
{
    // Only the failure field decides; the status isn't looked at, so a record that carries a
    // failure gets its message in any state.
    if (!record.failure) return std::nullopt;
    switch (*record.failure) {
    // Without a recorded HTTP status the text is filled with 0.
    case DownloadFailure::http: return l10n.downloadFailureHttp(record.httpStatus.value_or(0));
    case DownloadFailure::notVideo: return l10n.downloadFailureNotVideo();
    case DownloadFailure::noSpace: return l10n.downloadFailureNoSpace();
    case DownloadFailure::fileSystem: return l10n.downloadFailureFileSystem();
    case DownloadFailure::unconfirmedEnd: return l10n.downloadFailureUnconfirmedEnd();
    case DownloadFailure::network: break;
    }
    return l10n.downloadFailureNetwork();
}

std::optional<QString> DownloadRecordLabels::conversionMessage(const DownloadRecord& record,
                                                               const AppLocalizations& l10n)
{
    switch (record.conversion) {
    // The one state without a message. A conversion that turned out to be unneeded still gets a
    // text, since it had been asked for.
    case ConversionState::notRequested: return std::nullopt;
    case ConversionState::unneeded: return l10n.downloadConvertUnneeded();
    case ConversionState::copied: return l10n.downloadConvertCopied();
    case ConversionState::audioConverted: return l10n.downloadConvertAudio();
    case ConversionState::converted: return l10n.downloadConvertDone();
    case ConversionState::failed: return l10n.downloadConvertFailed();
    case ConversionState::noEncoder: return l10n.downloadConvertNoEncoder();
    case ConversionState::engineMissing: return l10n.downloadConvertEngineMissing();
    case ConversionState::stopped: return l10n.downloadConvertStopped();
    case ConversionState::cancelled: break;
    }
    return l10n.downloadConvertCancelled();
}

QString DownloadBlockLabels::message(DownloadBlock block, const AppLocalizations& l10n)
{
    switch (block) {
    case DownloadBlock::live: return l10n.downloadBlockedLive();
    case DownloadBlock::hls: return l10n.downloadBlockedHls();
    case DownloadBlock::transportStream: return l10n.downloadBlockedTransportStream();
    case DownloadBlock::audioOnly: break;
    }
    return l10n.downloadBlockedAudio();
}
