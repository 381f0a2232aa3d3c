#pragma once

#include "core/epg/epg_filter.h"
#include "core/epg/epg_guide.h"
#include "core/epg/epg_loader.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QThreadPool>
#include <QUrl>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>

// Limits of one guide download. Bytes are counted as they arrive, before any inflating.
struct EpgFetchLimits {
    std::chrono::milliseconds headTimeout{60000};   // for the response head
    std::chrono::milliseconds idleTimeout{60000};   // between two body chunks
    std::chrono::milliseconds totalTimeout{900000}; // the whole download, inflating and parsing
    qint64 maxBytes = qint64(1) << 30;
    qint64 maxInflatedBytes = qint64(16) << 30;
};

// The response head did not come in time.
class EpgTimeoutError : public std::runtime_error {
public:
    EpgTimeoutError() : std::runtime_error("La guía no respondió a tiempo.") {}
};

// The load was cancelled (a newer load, the program closing).
class EpgLoadCancelled : public std::runtime_error {
public:
    EpgLoadCancelled() : std::runtime_error("La descarga de la guía se canceló.") {}
};

// A download that failed on the network; its text comes from the network library.
class EpgNetworkError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Downloads a playlist's XMLTV guides, one URL after another, each on a worker thread of its
// own with its own network client: the body streams through gzip detection and the XMLTV
// reader, never held whole. The guides that succeeded are merged in URL order.
class HttpEpgLoader final : public EpgLoader {
public:
    explicit HttpEpgLoader(EpgFetchLimits limits = {});
    // Stops the downloads still running and waits for their workers.
    ~HttpEpgLoader() override;
    HttpEpgLoader(const HttpEpgLoader&) = delete;
    HttpEpgLoader& operator=(const HttpEpgLoader&) = delete;

    QCoro::Task<EpgGuidePtr> load(QList<QUrl> uris, EpgFilter filter) override;
    QCoro::Task<EpgGuidePtr> loadPacked(QList<QUrl> uris, PackedEpgFilter filter) override;

    // Ends every load running now: each fails with EpgLoadCancelled at once.
    void cancel();

    // One download, on the calling thread (a worker): runs a local event loop.
    static EpgGuide fetchAndParse(const QUrl& url, const PackedEpgFilter& filter,
                                  const EpgFetchLimits& limits, const std::atomic<bool>& cancelled);

private:
    struct Shared;
    EpgFetchLimits m_limits;
    std::shared_ptr<Shared> m_shared;
};
