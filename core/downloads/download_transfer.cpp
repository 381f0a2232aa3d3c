/*
 * Gives transfer failures their log text and carries an abort to the transfer's client.
 */
#include "download_transfer.h"

#include <cerrno>

namespace {
std::string downloadErrorText(DownloadFailure failure, std::optional<int> httpStatus)
{
    return QStringLiteral("DownloadError(%1, %2)")
        .arg(nameOf(failure), httpStatus ? QString::number(*httpStatus) : QStringLiteral("null"))
        .toStdString();
}
} // namespace

DownloadError::DownloadError(DownloadFailure failure, std::optional<int> httpStatus)
    : std::runtime_error(downloadErrorText(failure, httpStatus)), failure_(failure), httpStatus_(httpStatus)
{
}

QString DownloadError::text() const
{
    // Read back from what(), so the exception's text is built in one place.
    return QString::fromStdString(what());
}

DownloadFailure failureOfFileError(int errorCode)
{
    return errorCode == ENOSPC || errorCode == EDQUOT ? DownloadFailure::noSpace
                                                      : DownloadFailure::fileSystem;
}

void DownloadAbort::abort(bool keepRecord)
{
    // A pause followed by a cancel stays a pause.
    if (!aborted_) aborted_.emplace(keepRecord);
    // Before setClient there is nothing to close: only the flag stays, for the transfer to find
    // through aborted().
    if (close_) {
        // The close may end the transfer, which clears the client: call a copy.
        const std::function<void()> close = close_;
        close();
    }
}
