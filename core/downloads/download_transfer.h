#pragma once

#include <QMap>
#include <QString>
#include <QtGlobal>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/downloads/download_record.h"

// A transfer ended because its token was aborted: keepRecord is true for a pause (the record
// and its partial file stay), false for a cancel or delete.
class DownloadAborted : public std::runtime_error {
public:
    explicit DownloadAborted(bool keepRecord)
        : std::runtime_error(keepRecord ? "DownloadAborted(pause)" : "DownloadAborted(cancel)"),
          keepRecord_(keepRecord)
    {
    }
    bool keepRecord() const { return keepRecord_; }

private:
    bool keepRecord_;
};

// Every other way a transfer fails; httpStatus only for http.
class DownloadError : public std::runtime_error {
public:
    explicit DownloadError(DownloadFailure failure, std::optional<int> httpStatus = std::nullopt);
    DownloadFailure failure() const { return failure_; }
    std::optional<int> httpStatus() const { return httpStatus_; }
    // "DownloadError(<failure>, <status>)", for logs.
    QString text() const;

private:
    DownloadFailure failure_;
    std::optional<int> httpStatus_;
};

// The failure an operating-system error of the file side gives: a full disk (or quota) is
// noSpace, anything else fileSystem.
DownloadFailure failureOfFileError(int errorCode);

// The cancel token of one running transfer. abort may come at any time, more than once: the
// first call's flag stays, and every call closes the transfer's client at once, so a pending
// connect, read or write ends.
class DownloadAbort {
public:
    void abort(bool keepRecord);
    const std::optional<DownloadAborted>& aborted() const { return aborted_; }
    // How to close the running transfer's client; cleared (empty) when the transfer ends.
    void setClient(std::function<void()> close) { close_ = std::move(close); }

private:
    std::optional<DownloadAborted> aborted_;
    std::function<void()> close_;
};

struct HttpDownloadResult {
    qint64 bytes = 0;                   // the partial file's length at the end
    std::optional<QString> contentType; // the response's media type
};

// Bytes so far and the total when known.
using DownloadProgress = std::function<void(qint64, std::optional<qint64>)>;

// Moves one URL's body into a partial file, continuing from its length. knownTotal is the
// length an earlier attempt learnt: a resumed answer that announces another one is a changed
// file and starts over. Throws only DownloadAborted and DownloadError.
using DownloadTransfer = std::function<QCoro::Task<HttpDownloadResult>(
    QString url, QMap<QString, QString> headers, QString part, DownloadProgress onProgress,
    std::shared_ptr<DownloadAbort> abort, std::optional<qint64> knownTotal)>;
