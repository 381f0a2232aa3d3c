#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>

#include <chrono>
#include <optional>
#include <vector>

class QNetworkAccessManager;

// A GET whose body is gathered in the pieces it arrived in, cut off when it grows past
// `maxBody` and given up after `timeout` for the whole request. Nothing for any failure: no
// connection, a status other than 200, a time-out or a body too large.
QCoro::Task<std::optional<std::vector<QByteArray>>> cappedGet(QNetworkAccessManager* network, QNetworkRequest request,
                                                              std::chrono::milliseconds timeout, qint64 maxBody);

// The pieces as one buffer. Blocks: for worker threads.
QByteArray joinCappedPieces(std::vector<QByteArray> pieces);
