#pragma once

#include <QMap>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

#include "app/loading/part_file_writer.h"
#include "core/downloads/download_transfer.h"

struct HttpDownloadOptions {
    // Until the request is on the wire (name lookup, connect, TLS).
    std::chrono::milliseconds connectLimit{20000};
    // Without a byte received or written, the response head included.
    std::chrono::milliseconds idleLimit{30000};
    // How the partial file is written; empty: the system's write.
    PartFileWriter::WriteCall write;
};

// GETs the URL with the provider client (its user agent unless the entry has one, at most 5
// redirects, never from https to http) and moves the body into the partial file `part`,
// continuing from its length with a Range request. The body is not decompressed: it is asked
// for with "accept-encoding: identity". The entry's headers are sent when their names are
// tokens and their values single lines, except those that would change the framing
// (host, content-length, transfer-encoding, connection, range, accept-encoding).
//
// A resumed answer is appended only when its Content-Range starts at the part's length and,
// when knownTotal is given, announces that total; otherwise the part is deleted and the
// download starts over once (as for a 416 that is not "already complete"). A body whose length
// was not announced is done only once a second request for what follows it confirms its end;
// when the server cannot tell, the download fails with unconfirmedEnd. Progress counts bytes on
// disk. Throws only DownloadAborted and DownloadError; the bytes written stay. The transfer runs
// on a thread of its own; progress and the end are told on the calling thread, in order.
QCoro::Task<HttpDownloadResult> downloadToPart(QString url, QMap<QString, QString> headers, QString part,
                                               DownloadProgress onProgress,
                                               std::shared_ptr<DownloadAbort> abort,
                                               std::optional<qint64> knownTotal = std::nullopt,
                                               bool allowRestart = true, HttpDownloadOptions options = {});

// downloadToPart as the download manager takes it.
DownloadTransfer httpDownloadTransfer(HttpDownloadOptions options = {});
