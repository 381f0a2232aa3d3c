#pragma once

#include "core/lists/json_array_scanner.h"
#include "core/sources/xtream_api.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <atomic>
#include <chrono>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

// Time limits of panel API requests. Each wait is a limit of its own: connecting, then the
// response headers, then every pause between two chunks of the body.
struct XtreamFetchLimits {
    std::chrono::milliseconds connectTimeout{20000};
    std::chrono::milliseconds responseTimeout{60000};
    std::chrono::milliseconds idleTimeout{60000};
    std::chrono::milliseconds retryPause{1000};
};

// The fetch was stopped from outside (the program is closing).
struct XtreamFetchCancelled : std::runtime_error {
    XtreamFetchCancelled() : std::runtime_error("Xtream: petición cancelada") {}
};

// Reads panel API actions ("player_api.php?...&action=...") as streams of JSON objects, on the
// thread it was created in, over one HTTP client. Not thread-safe: one thread, one fetch at a
// time; only `cancel` may be queued to that thread from elsewhere.
class XtreamActionFetcher {
public:
    XtreamActionFetcher(XtreamApi api, XtreamFetchLimits limits,
                        const std::atomic<bool>* cancelled = nullptr);
    ~XtreamActionFetcher();
    XtreamActionFetcher(const XtreamActionFetcher&) = delete;
    XtreamActionFetcher& operator=(const XtreamActionFetcher&) = delete;

    // Passes every object of the action's JSON list to `onObject`; true when the panel answered
    // with a body in one of two attempts (a refusal, 4xx, is not asked again). Objects passed during a failed attempt stay passed:
    // the second attempt passes the whole list again. Timeouts, network errors, statuses other
    // than 200, empty bodies and bodies that are not JSON fail an attempt; a failure of
    // `onObject` ends the fetch with that failure.
    QCoro::Task<bool> fetch(QString action, JsonArrayScanner::ObjectHandler onObject);

    // Aborts the request in flight (call on the fetcher's thread, after setting the flag).
    void abortCurrent();

    // List elements that answered attempts skipped as undecodable, too large or too deep.
    qint64 skippedElements() const { return m_skipped; }
    // The last fetch was answered 404: there is no panel API at that address.
    bool lastNotFound() const { return m_lastNotFound; }

private:
    enum class Attempt { answered, failed, refused };
    QCoro::Task<Attempt> attempt(QString action, JsonArrayScanner::ObjectHandler onObject);
    void throwIfCancelled() const;

    XtreamApi m_api;
    XtreamFetchLimits m_limits;
    const std::atomic<bool>* m_cancelled;
    QNetworkAccessManager* m_client;
    QPointer<QNetworkReply> m_current;
    qint64 m_skipped = 0;
    bool m_lastNotFound = false;
};
