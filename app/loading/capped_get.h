#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkRequest>

#include <chrono>
#include <optional>
#include <vector>

class QNetworkAccessManager;

// How a capped GET ended: the body's pieces as they arrived, or what stopped it.
struct CappedGetResult {
    std::vector<QByteArray> pieces;
    bool timedOut = false;
    bool tooLarge = false;
    std::optional<int> status; // the HTTP status, when the server answered one
    bool networkError = false;

    bool succeeded() const { return !timedOut && !tooLarge && status == 200 && !networkError; }
};

// A GET whose body is gathered in the pieces it arrived in, cut off when it grows past
// `maxBody` and given up after `timeout` for the whole request. The pieces are kept as Qt hands
// them over, to be joined on a worker: the UI thread neither copies nor touches a big body.
QCoro::Task<CappedGetResult> cappedFetch(QNetworkAccessManager* network, QNetworkRequest request,
                                         std::chrono::milliseconds timeout, qint64 maxBody);

// The same, with nothing for any failure: no connection, a status other than 200, a time-out or
// a body too large.
QCoro::Task<std::optional<std::vector<QByteArray>>> cappedGet(QNetworkAccessManager* network, QNetworkRequest request,
                                                              std::chrono::milliseconds timeout, qint64 maxBody);

// The pieces as one buffer. Blocks: for worker threads.
QByteArray joinCappedPieces(std::vector<QByteArray> pieces);
